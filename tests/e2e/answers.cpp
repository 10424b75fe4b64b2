// SPDX-License-Identifier: MIT
#include "answers.h"

#include <cstddef>

namespace e2e {

bool waitsAtQuestion(const PaneSnapshot& screen, std::string_view prompt) {
  const std::vector<std::string> glyphs = splitGlyphs(prompt);
  // Columns count from 1: "choix :" is 7 glyphs, so with the cursor on column 8 it must start at
  // column 1. Glyphs are counted, not bytes, since "é" takes two in UTF-8.
  const int start = screen.cursorColumn() - static_cast<int>(glyphs.size());
  // A start below 1 means the prompt cannot fit left of the cursor on this row.
  if (!screen.cursorVisible() || start < 1 || screen.cursorColumn() > kColumns) return false;
  for (std::size_t k = 0; k < glyphs.size(); ++k)
    if (screen.cell(screen.cursorRow(), start + static_cast<int>(k)).glyph != glyphs[k])
      return false;
  return true;
}

Answers operator+(Answers first, const Answers& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Answers purchase(const std::vector<std::string>& values) {
  Answers answers;
  // Takes at most six values, one per prompt; fewer answer only the first questions.
  for (std::size_t i = 0; i < values.size(); ++i)
    answers.emplace_back(kAttributePrompts[i], values[i]);
  return answers;
}

Answers toLevelMenu(const std::vector<std::string>& values, const std::string& race,
                    const std::string& adjust) {
  return purchase(values) +
         Answers{{std::string(kRaceQuestion), race}, {std::string(kAdjustQuestion), adjust}};
}

Answers toFinalMenu(const std::vector<std::string>& values, const std::string& race,
                    const std::string& adjust) {
  // At the level menu, 2 goes on to the sheet, while 1 would start a new pass.
  return toLevelMenu(values, race, adjust) + Answers{{std::string(kLevelQuestion), "2"}};
}

}  // namespace e2e
