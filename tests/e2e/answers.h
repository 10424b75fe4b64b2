// SPDX-License-Identifier: MIT
// The questions of a run and the answers typed to them, as every
// end-to-end test plays them, in a tmux pane or in a wine console: the
// words of the questions, whether a screen waits at one, and the answers of
// the purchase and of a whole pass up to the level menu or the final menu.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pane_snapshot.h"

namespace e2e {

// The six questions of the purchase, in the order they are asked.
inline constexpr const char* kAttributePrompts[] = {"Dextérité ",  "Force ",   "Endurance ",
                                                    "Perception ", "Volonté ", "Charisme "};
// The questions that follow the purchase in a pass.
inline constexpr std::string_view kRaceQuestion = "choix :";
inline constexpr std::string_view kAdjustQuestion =
    "(1) avec modification des attribut  (2) sans ";
inline constexpr std::string_view kLevelQuestion = "Choix :";
inline constexpr std::string_view kFinalQuestion = "? ";

// Whether the screen waits at the question: the cursor shown right after
// the prompt.
bool waitsAtQuestion(const PaneSnapshot& screen, std::string_view prompt);

// A question and the line typed to answer it.
using Answer = std::pair<std::string, std::string>;
using Answers = std::vector<Answer>;

// The answers of the first list, then those of the second.
Answers operator+(Answers first, const Answers& second);

// The purchase questions answered with these values, from the first.
Answers purchase(const std::vector<std::string>& values);

// Six attributes of 10.
inline const std::vector<std::string> kTens(6, "10");

// A whole pass up to the level menu: six attributes, a race, an adjustment.
Answers toLevelMenu(const std::vector<std::string>& values, const std::string& race,
                    const std::string& adjust);

// A whole pass up to the final menu below the sheet.
Answers toFinalMenu(const std::vector<std::string>& values, const std::string& race,
                    const std::string& adjust);

}  // namespace e2e
