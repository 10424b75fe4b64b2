// The run of the program as the end-to-end tests play it: the words of its
// questions, waiting at a question, the answers typed to a list of questions
// (the six attributes of the purchase, a whole pass up to the level menu or
// the final menu), and a run whose standard input is read from a file, with
// the report it ends on when the file ends too soon.
#pragma once

#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tmux_session.h"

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

// Waits until the program waits at a question: the cursor shown right after
// the prompt.
::testing::AssertionResult waitForQuestion(TmuxSession& quelmar, std::string_view prompt);

// A question and the line typed to answer it.
using Answer = std::pair<std::string, std::string>;
using Answers = std::vector<Answer>;

// The answers of the first list, then those of the second.
Answers operator+(Answers first, const Answers& second);

// Waits for each question in turn and types its line.
::testing::AssertionResult play(TmuxSession& quelmar, const Answers& answers);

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

// The program with its standard input read from a file of these bytes.
TmuxSession fromFile(const std::string& contents);

// The row of the fatal report of an input that ends inside a question,
// whatever module name and address it gives.
const std::regex& pastEndReport();

}  // namespace e2e
