// SPDX-License-Identifier: MIT
// The table of the modes the program sets around the run: each code of it
// is in the list its header shows, each family gets the undo of every mode
// its renderer changes, and the codes of a run are the table's, set in its
// reverse order and given back in its order.
#include "vt/terminal_modes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// A code as the header writes it: "\x1b[?1036s" is "ESC [ ? 1036 s", a
// space "SP".
std::string spelled(std::string_view code) {
  std::string out;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (!out.empty()) out += ' ';
    const char c = code[i];
    if (c == '\x1b') {
      out += "ESC";
    } else if (c == ' ') {
      out += "SP";
    } else if (c >= '0' && c <= '9') {
      while (i < code.size() && code[i] >= '0' && code[i] <= '9') out += code[i++];
      --i;
    } else {
      out += c;
    }
  }
  return out;
}

// The codes of one row's field, each starting at its ESC.
std::vector<std::string_view> codesOf(std::string_view field) {
  std::vector<std::string_view> out;
  while (!field.empty()) {
    const std::size_t next = field.find('\x1b', 1);
    out.push_back(field.substr(0, next));
    field.remove_prefix(next == std::string_view::npos ? field.size() : next);
  }
  return out;
}

std::string headerComment() {
  std::ifstream in(QUELMAR_TERMINAL_MODES_H);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  return text.substr(0, text.find("#pragma once"));
}

TEST(TerminalModes, EveryCodeIsInTheHeadersList) {
  const std::string comment = headerComment();
  ASSERT_NE(comment.find("given back"), std::string::npos) << "the header was not read";
  // The comment's lines joined, so that a code may wrap.
  std::string joined;
  std::istringstream lines(comment);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t text = line.find_first_not_of("/ ");
    if (text == std::string::npos) continue;
    // Two appends, not " " + text: g++ 12 at -O3 warns falsely of an overlap.
    joined += ' ';
    joined += line.substr(text);
  }
  for (const TerminalMode& row : kTerminalModes) {
    SCOPED_TRACE(std::string(row.what));
    EXPECT_NE(joined.find(std::string(row.what)), std::string::npos) << "the mode is not listed";
    for (const std::string_view field : {row.start, row.again, row.undo}) {
      for (const std::string_view code : codesOf(field)) {
        EXPECT_NE(joined.find(spelled(code)), std::string::npos) << spelled(code);
      }
    }
  }
}

// What the renderer changes on a family (its cursor hidden, its shape, its
// colours), the family gets back at the end; no family gets back what it
// never took.
TEST(TerminalModes, EachFamilyGetsBackWhatItsRendererChanges) {
  for (const std::string_view term : {"xterm", "rxvt", "linux", "vt220", "vt100"}) {
    SCOPED_TRACE(std::string(term));
    const TerminalFamily& family = terminalFamily(term);
    const std::string undo = drawingUndo(family);
    EXPECT_EQ(undo.find("\x1b[?25h") != std::string::npos, family.hideCursor);
    EXPECT_EQ(undo.find("\x1b[0 q") != std::string::npos, family.shapes.underline == "\x1b[3 q");
    EXPECT_EQ(undo.find("\x1b[?0c") != std::string::npos, family.shapes.underline == "\x1b[?2c");
    EXPECT_EQ(undo.find("\x1b[0m"), 0u);
    EXPECT_NE(undo.find("\x1b[?7h"), std::string::npos);
    EXPECT_EQ(drawingModes(family).start, "\x1b[?7l");
  }
}

// Set in the table's reverse order, given back in its order; xterm's Alt
// mode is saved at the start only, so that a return from a stop (or a
// SIGCONT the program did not stop for) does not save the program's own
// setting over the player's.
TEST(TerminalModes, AnXtermRunSetsAndGivesBackInOrder) {
  const RunMode mode = runMode({.inputIsTerminal = true,
                                .outputIsTerminal = true,
                                .term = "xterm-256color",
                                .noColor = std::nullopt,
                                .options = {}});
  // Before the answers: the questions, no PC colour.
  palette::PlayerColours player;
  const ModeCodes codes = modeCodes(mode, player);
  EXPECT_EQ(codes.start, "\x1b[?7l\x1b[?1036s\x1b[?1036h" + palette::questions(mode.palette));
  EXPECT_EQ(codes.again, "\x1b[?7l\x1b[?1036h");
  EXPECT_EQ(undoCodes(mode, player), "\x1b[?1036r\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h");
  // Once answered, the colours set are set again after a stop, and given
  // back first.
  ASSERT_TRUE(player.take("4;1;rgb:1111/2222/3333"));
  ASSERT_TRUE(player.take("P1$r2 q"));
  player.answered();
  EXPECT_EQ(modeCodes(mode, player).again,
            "\x1b[?7l\x1b[?1036h" + player.pcColours(mode.palette, true));
  // The cursor's style as the terminal reported it, not ESC [ 0 SP q.
  EXPECT_EQ(undoCodes(mode, player), player.restoreCodes(mode.palette, true) +
                                         "\x1b[?1036r\x1b[0m\x1b[?7h\x1b[2 q\x1b[?25h");
}

}  // namespace
