// SPDX-License-Identifier: MIT
// The console the creation logic draws on and reads from: the screen model
// with its range checks, the question that reads one number per typed line,
// and the ends of the run. Program texts are given in UTF-8 and shown as
// code-page characters, one per cell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/call_site.h"
#include "console/screen.h"

class Console {
 public:
  explicit Console(Backend& backend) : backend_(backend) { backend_.attach(screen_); }

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void clearScreen() { screen_.clearScreen(); }
  void setColor(int color, CallSite where = CallSite::current());
  void locate(int row, int column, CallSite where = CallSite::current());
  void printText(std::string_view utf8, PrintSeparator separator);
  void printNumber(float value, PrintSeparator separator);

  // What follows the prompt before the typed line.
  enum class Mark { None, QuestionMark };

  // Asks until a line holds an acceptable number and returns it. With
  // Mark::QuestionMark, "? " follows the prompt.
  float inputNumber(std::string_view promptUtf8, Mark mark = Mark::None,
                    CallSite where = CallSite::current());

  [[noreturn]] void endProgram();
  [[noreturn]] void fatalError(std::string_view messageUtf8,
                               CallSite where = CallSite::current());
  [[noreturn]] void abortProgram();

  // The characters of the texts given so far that the code page lacks, each
  // shown as "?". None in the program's own texts: a unit test runs every
  // screen and fails on one.
  std::size_t missingGlyphs() const { return missingGlyphs_; }

  // The module name and call-site address a fatal report shows.
  static constexpr std::string_view kModuleName = "CREATION";
  static std::string callSiteAddress(const CallSite& where);

 private:
  void writeUtf8(std::string_view utf8);
  std::string codePageText(std::string_view utf8);
  [[noreturn]] void breakKey(class LineEditor& editor);

  Backend& backend_;
  Screen screen_;
  std::size_t missingGlyphs_ = 0;
};
