#include "scenario.h"

#include <cstddef>

#include "screen_snapshot.h"

namespace e2e {

::testing::AssertionResult waitForQuestion(TmuxSession& quelmar, std::string_view prompt) {
  std::vector<std::string> glyphs = splitGlyphs(prompt);
  return quelmar.waitFor(
      [glyphs](const Screen& screen) {
        const int start = screen.cursorColumn() - static_cast<int>(glyphs.size());
        if (!screen.cursorVisible() || start < 1 || screen.cursorColumn() > kColumns) return false;
        for (std::size_t k = 0; k < glyphs.size(); ++k)
          if (screen.cell(screen.cursorRow(), start + static_cast<int>(k)).glyph != glyphs[k])
            return false;
        return true;
      },
      "the question \"" + std::string(prompt) + "\"");
}

Answers operator+(Answers first, const Answers& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

::testing::AssertionResult play(TmuxSession& quelmar, const Answers& answers) {
  for (const auto& [prompt, line] : answers) {
    ::testing::AssertionResult asked = waitForQuestion(quelmar, prompt);
    if (!asked) return asked << " (before typing \"" << line << "\")";
    quelmar.typeLine(line);
  }
  return ::testing::AssertionSuccess();
}

Answers purchase(const std::vector<std::string>& values) {
  Answers answers;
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
  return toLevelMenu(values, race, adjust) + Answers{{std::string(kLevelQuestion), "2"}};
}

TmuxSession fromFile(const std::string& contents) {
  return TmuxSession::shell(shellQuote(quelmarBinary()) + " < answers.txt",
                            {.files = {{"answers.txt", contents}}});
}

const std::regex& pastEndReport() {
  static const std::regex report(
      "Entrée hors des limites du fichier dans module .{8} à l'adresse "
      "[0-9A-F]{4}:[0-9A-F]{4}");
  return report;
}

}  // namespace e2e
