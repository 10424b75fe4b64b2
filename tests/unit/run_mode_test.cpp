// SPDX-License-Identifier: MIT
// The run's mode from what the start sees: for every combination of standard
// input and output (a terminal or not), a TERM that can place the cursor or
// not, and the line mode asked for or not, the screen output, the key reader,
// the terminal whose modes change and how, and whether the abnormal end
// waits for a key. Then the family and the colours from TERM and NO_COLOR.
#include "vt/run_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using Output = RunMode::Output;
using Keys = RunMode::Keys;
using On = RunMode::ModesOn;
using Change = RunMode::ModesChange;

constexpr bool kTty = true;
constexpr bool kFile = false;
constexpr bool kLines = true;
constexpr bool kAsTerm = false;
constexpr std::optional<std::string_view> kUnset;

struct ModeCase {
  bool input;
  bool output;
  std::optional<std::string_view> term;
  bool lines;  // the line mode asked for
  Output sent;
  Keys keys;
  On modesOn;
  Change change;
  bool interactive;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) {
  // The TERM value streamed on its own, not "\"" + string: g++ 12 at -O3
  // reports a false overlap for a one-letter literal plus a temporary string.
  os << "input " << (c.input ? "tty" : "file") << ", output "
     << (c.output ? "tty" : "file") << ", TERM ";
  if (c.term) os << '"' << *c.term << '"';
  else os << "unset";
  return os << (c.lines ? ", line mode asked" : "");
}

// One row for each combination. A terminal that cannot place its cursor
// (TERM unset, empty, dumb) and the line mode asked for both give plain
// lines; an output that is not a terminal always gets the transcript.
const ModeCase kModes[] = {
    // input  output  TERM      lines    screen              keys             modes on    change          interactive
    {kFile, kFile, kUnset,   kAsTerm, Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kFile, kFile, "",       kAsTerm, Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kFile, kFile, "dumb",   kAsTerm, Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kFile, kFile, "xterm",  kAsTerm, Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kFile, kFile, kUnset,   kLines,  Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kFile, kFile, "",       kLines,  Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kFile, kFile, "dumb",   kLines,  Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kFile, kFile, "xterm",  kLines,  Output::Transcript, Keys::Redirected, On::Nowhere, Change::Keep,   false},
    {kTty,  kFile, kUnset,   kAsTerm, Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kTty,  kFile, "",       kAsTerm, Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kTty,  kFile, "dumb",   kAsTerm, Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kTty,  kFile, "xterm",  kAsTerm, Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kTty,  kFile, kUnset,   kLines,  Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kTty,  kFile, "",       kLines,  Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kTty,  kFile, "dumb",   kLines,  Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kTty,  kFile, "xterm",  kLines,  Output::Transcript, Keys::Decoder,    On::Input,   Change::Raw,    false},
    {kFile, kTty,  kUnset,   kAsTerm, Output::Lines,      Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kFile, kTty,  "",       kAsTerm, Output::Lines,      Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kFile, kTty,  "dumb",   kAsTerm, Output::Lines,      Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kFile, kTty,  "xterm",  kAsTerm, Output::Escapes,    Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kFile, kTty,  kUnset,   kLines,  Output::Lines,      Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kFile, kTty,  "",       kLines,  Output::Lines,      Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kFile, kTty,  "dumb",   kLines,  Output::Lines,      Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kFile, kTty,  "xterm",  kLines,  Output::Lines,      Keys::Redirected, On::Output,  Change::NoEcho, false},
    {kTty,  kTty,  kUnset,   kAsTerm, Output::Lines,      Keys::Lines,      On::Input,   Change::Lines,  true},
    {kTty,  kTty,  "",       kAsTerm, Output::Lines,      Keys::Lines,      On::Input,   Change::Lines,  true},
    {kTty,  kTty,  "dumb",   kAsTerm, Output::Lines,      Keys::Lines,      On::Input,   Change::Lines,  true},
    {kTty,  kTty,  "xterm",  kAsTerm, Output::Escapes,    Keys::Decoder,    On::Input,   Change::Raw,    true},
    {kTty,  kTty,  kUnset,   kLines,  Output::Lines,      Keys::Lines,      On::Input,   Change::Lines,  true},
    {kTty,  kTty,  "",       kLines,  Output::Lines,      Keys::Lines,      On::Input,   Change::Lines,  true},
    {kTty,  kTty,  "dumb",   kLines,  Output::Lines,      Keys::Lines,      On::Input,   Change::Lines,  true},
    {kTty,  kTty,  "xterm",  kLines,  Output::Lines,      Keys::Lines,      On::Input,   Change::Lines,  true},
};

TEST(RunModeTest, EachStartGetsItsScreenKeysAndModes) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(testing::PrintToString(c));
    const RunMode mode = runMode({.inputIsTerminal = c.input,
                                  .outputIsTerminal = c.output,
                                  .term = c.term,
                                  .noColor = kUnset,
                                  .options = {.lines = c.lines}});
    EXPECT_EQ(mode.output, c.sent);
    EXPECT_EQ(mode.keys, c.keys);
    EXPECT_EQ(mode.modesOn, c.modesOn);
    EXPECT_EQ(mode.modesChange, c.change);
    EXPECT_EQ(mode.interactive, c.interactive);
    // What follows from the reader: type-ahead to drop, keys typed before
    // the start to take.
    EXPECT_EQ(mode.keyboard(), c.input);
    EXPECT_EQ(mode.takesEarlyKeys(), c.keys == Keys::Decoder);
  }
}

// The family follows TERM whatever the screen output (its codes also undo
// the program's modes); colours are wanted unless NO_COLOR is set to a text.
TEST(RunModeTest, FamilyAndColoursFollowTermAndNoColor) {
  struct Case {
    std::optional<std::string_view> term;
    std::optional<std::string_view> noColor;
    std::string_view family;
    bool colors;
  };
  const Case cases[] = {
      {"xterm-256color", kUnset, "xterm", true},
      {"xterm-256color", "", "xterm", true},
      {"xterm-256color", "1", "xterm", false},
      {"linux", kUnset, "linux", true},
      {"rxvt-unicode-256color", kUnset, "rxvt", true},
      {"linux", "yes", "linux", false},
      {"vt220", kUnset, "vt220", true},
      {"vt100", "0", "vt100", false},
      {"dumb", kUnset, "xterm", true},
      {kUnset, kUnset, "xterm", true},
      {"", "", "xterm", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term.value_or("(unset)")) + " / NO_COLOR " +
                 std::string(c.noColor.value_or("(unset)")));
    const RunMode mode = runMode({.inputIsTerminal = true,
                                  .outputIsTerminal = true,
                                  .term = c.term,
                                  .noColor = c.noColor,
                                  .options = {}});
    ASSERT_NE(mode.family, nullptr);
    EXPECT_EQ(mode.family->name, c.family);
    EXPECT_EQ(mode.colors, c.colors);
  }
}

}  // namespace
