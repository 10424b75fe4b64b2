// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "console/number_reader.h"
#include "console/run_end.h"

namespace {
// These messages are UTF-8, so they reach the screen through writeUtf8. Handed to
// screen_.writeText unconverted, an accented letter would arrive as two bytes.
constexpr std::string_view kIllegalCall = "Appel de fonction interdit";
constexpr std::string_view kRetry = "Recommencer depuis le début";
constexpr std::string_view kOverflow = "Dépassement de capacité";
constexpr std::string_view kTypeMismatch = "Types incompatibles";
constexpr std::string_view kInputPastEnd = "Entrée hors des limites du fichier";
constexpr std::string_view kBreak = "*Rupture*";
constexpr std::string_view kPressAKey = "Appuyez sur une touche pour retourner au système";
}  // namespace

std::string Console::codePageText(std::string_view utf8) {
  return cp437::fromUtf8(utf8, &missingGlyphs_);
}

void Console::writeUtf8(std::string_view utf8) { screen_.writeText(codePageText(utf8)); }

void Console::setColor(int color, CallSite where) {
  if (!screen_.setColor(color)) fatalError(kIllegalCall, where);
}

void Console::locate(int row, int column, CallSite where) {
  if (!screen_.locate(row, column)) fatalError(kIllegalCall, where);
}

void Console::printText(std::string_view utf8, PrintSeparator separator) {
  screen_.printText(codePageText(utf8), separator);
}

void Console::printNumber(float value, PrintSeparator separator) {
  screen_.printNumber(value, separator);
}

// Segment: a digest of the calling source file; offset: the line of the call.
std::string Console::callSiteAddress(const CallSite& where) {
  std::string_view file = where.file;
  if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  unsigned segment = 0;
  for (char c : file) segment = (segment * 31 + static_cast<unsigned char>(c)) & 0xFFFF;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, where.line & 0xFFFF);
  return text;
}

float Console::inputNumber(std::string_view promptUtf8, Mark mark, CallSite where) {
  // Converted once, outside the loop, so that a retry doesn't count the same missing glyphs again.
  const std::string prompt = codePageText(promptUtf8);
  for (;;) {
    screen_.writeText(prompt);
    if (mark == Mark::QuestionMark) screen_.writeText("? ");
    // Each attempt needs a new editor, made after the prompt is written: its constructor takes the
    // cursor's place as the start of the line.
    LineEditor editor(screen_);
    for (;;) {
      screen_.setCursorShape(editor.cursorShape());
      backend_.present(screen_);
      // A held-back key was read before those still waiting in the backend, so it must be handled
      // first to keep the typing order.
      std::optional<Key> key = editor.takeHeldBack();
      if (!key) key = backend_.waitKey();
      screen_.setCursorShape(CursorShape::Hidden);
      if (!key) {
        // The cursor may stand inside the typed text; from the end of the line, the report's
        // newLine cannot land in the middle of it.
        editor.moveToLineEnd();
        fatalError(kInputPastEnd, where);
      }
      const EditResult result = editor.handle(*key, [this] { return backend_.readyKey(); });
      if (result == EditResult::Break) breakKey(editor);
      if (result == EditResult::Enter) break;
    }
    screen_.newLine();
    const NumberReading reading = readNumber(editor.line().text);
    if (reading.accepted) return reading.value;
    // A refused line without a message of its own goes straight to the retry text.
    screen_.newLine();
    if (reading.message != ReadMessage::None) {
      writeUtf8(reading.message == ReadMessage::Overflow ? kOverflow : kTypeMismatch);
      screen_.newLine();
    }
    writeUtf8(kRetry);
    screen_.newLine();
  }
}

void Console::breakKey(LineEditor& editor) {
  // Keys typed after the break are dropped; the break text then follows the typed line on the same
  // row.
  backend_.discardTypeAhead();
  editor.moveToLineEnd();
  writeUtf8(kBreak);
  abortProgram();
}

void Console::endProgram() {
  backend_.present(screen_);
  throw RunEnded{};
}

void Console::fatalError(std::string_view messageUtf8, CallSite where) {
  screen_.newLine();
  writeUtf8(messageUtf8);
  writeUtf8(" dans ");
  writeUtf8("module ");
  writeUtf8(kModuleName);
  writeUtf8(" à l'adresse ");
  writeUtf8(callSiteAddress(where));
  screen_.newLine();
  abortProgram();
}

void Console::abortProgram() {
  if (backend_.interactive()) {
    screen_.newLine();
    writeUtf8(kPressAKey);
    backend_.present(screen_);
    backend_.pause();
    // Emptied after the pause, so that a key hit before or during it doesn't dismiss the message
    // unread. The key itself is ignored, and the end of input serves as well.
    backend_.discardTypeAhead();
    backend_.waitAnyKey();
    screen_.newLine();
  }
  backend_.present(screen_);
  throw RunEnded{};
}
