// SPDX-License-Identifier: MIT
// The screen as plain lines written as the run goes, for a terminal that
// cannot place its cursor.
#include "plain/line_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "creation/program_flow.h"
#include "plain/transcript.h"

namespace {

void print(Screen& s, std::string_view utf8, PrintSeparator sep = PrintSeparator::LineEnd) {
  s.printText(cp437::fromUtf8(utf8), sep);
}

// "i7": built by appending, since g++ 12 at -O3 reports a false overlap
// for a one-letter literal plus a temporary string.
std::string numbered(std::string_view word, int n) {
  std::string text(word);
  text += std::to_string(n);
  return text;
}

// A question as the line editor answers it: the prompt, the typed text
// echoed on the screen, the line end.
struct Question {
  std::string prompt;
  std::string typed;
};

// Each line with its trailing blanks trimmed: a prompt's blank is kept
// before the typed text, and an empty answer leaves it at the line's end.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// Plays the same screens to the line output, with the terminal echoing each
// typed line or not, and to the plain transcript. Between the questions,
// `between[i]` draws on the screen.
struct Played {
  std::string lineOutput;
  std::string transcript;
};

Played play(const std::vector<std::function<void(Screen&)>>& between,
         const std::vector<Question>& questions, bool echoed) {
  Screen lines;
  Screen plain;
  LineOutput out;
  Transcript transcript;
  out.attach(lines);
  transcript.attach(plain);
  Played run;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    for (Screen* s : {&lines, &plain}) {
      if (i < between.size()) between[i](*s);
      print(*s, questions[i].prompt, PrintSeparator::Semicolon);
    }
    run.lineOutput += out.take(lines);
    run.transcript += transcript.render(plain);
    if (echoed) {
      // The line and its end come in after the question; the terminal
      // shows them.
      out.typedAfterQuestion();
      out.lineEndTyped();
      run.lineOutput += questions[i].typed + "\n";
    }
    for (Screen* s : {&lines, &plain}) s->writeText(cp437::fromUtf8(questions[i].typed));
    // The look before the Enter is handled writes nothing.
    if (echoed) {
      EXPECT_EQ(out.take(lines), "");
    }
    for (Screen* s : {&lines, &plain}) s->newLine();
  }
  for (std::size_t i = questions.size(); i < between.size(); ++i) {
    between[i](lines);
    between[i](plain);
  }
  run.lineOutput += out.finish(lines);
  run.transcript += transcript.finish(plain);
  return run;
}

TEST(LineOutput, TheQuestionShowsUpToItsPromptBeforeTheRead) {
  Screen s;
  LineOutput out;
  out.attach(s);
  s.clearScreen();
  print(s, "Création de personnage");
  s.newLine();
  print(s, "Dextérité ", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), "Création de personnage\n\nDextérité ");
  EXPECT_EQ(out.take(s), "") << "nothing is written twice";

  // Typed and echoed by the terminal: the row is not written again, neither
  // while the line is taken key by key nor once its Enter is handled.
  out.typedAfterQuestion();
  out.lineEndTyped();
  s.writeText("1");
  EXPECT_EQ(out.take(s), "");
  s.writeText("2");
  EXPECT_EQ(out.take(s), "") << "the Enter still waits";
  s.newLine();
  print(s, "Force ", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), "Force ");

  // Not echoed (the answers come from a file): the rest of the row follows
  // the prompt once the row is final.
  s.writeText("9");
  s.newLine();
  print(s, "Total :", PrintSeparator::Comma);
  s.printNumber(40, PrintSeparator::LineEnd);
  print(s, "Endurance ", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), "9\nTotal :        40\nEndurance ");

  // The break key: the editor's text after the prompt ends the row.
  print(s, "*Rupture*", PrintSeparator::Semicolon);
  s.newLine();
  print(s, "Appuyez sur une touche", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), "*Rupture*\nAppuyez sur une touche");
  s.newLine();
  EXPECT_EQ(out.finish(s), "\n");
}

// The whole record of a run, scrolls and clears included, is the one the
// plain transcript gives, whether the terminal echoes the typed lines or
// the answers come from elsewhere.
TEST(LineOutput, GivesTheTranscriptsLinesAsTheRunGoes) {
  auto rows = [](int count, std::string_view word) {
    return [=](Screen& s) {
      for (int r = 0; r < count; ++r) print(s, std::string(word) + " " + std::to_string(r));
    };
  };
  auto sheet = [](Screen& s) {  // the same rows after each clear
    s.clearScreen();
    for (int r = 0; r < 20; ++r) print(s, "Ligne " + std::to_string(r));
    s.locate(21, 3);
    print(s, "quit   debut");
    s.locate(21, 1);
    print(s, "1");
  };
  const std::vector<std::vector<std::function<void(Screen&)>>> scripts = {
      {[](Screen& s) { s.clearScreen(); }, rows(3, "a"), rows(0, "")},
      // Past the bottom of the text window: rows scroll off.
      {[](Screen& s) { s.clearScreen(); }, rows(30, "b"), rows(5, "c"), rows(40, "d")},
      // A clear between two reads, with rows on both sides of it.
      {rows(2, "e"), [](Screen& s) { print(s, "f"); s.clearScreen(); print(s, "g"); }},
      // Scrolls, a clear, and scrolls again, all between two reads.
      {rows(10, "h"),
       [](Screen& s) {
         for (int r = 0; r < 30; ++r) print(s, numbered("i", r));
         s.clearScreen();
         for (int r = 0; r < 30; ++r) print(s, numbered("j", r));
       }},
      // The same screen twice, each after a clear.
      {sheet, sheet, sheet},
      // Blank rows written, then a clear that queues fewer rows than were
      // written (an empty answer to an empty prompt leaves a blank row).
      {[](Screen& s) { print(s, "k"); s.newLine(); },
       [](Screen& s) { print(s, "", PrintSeparator::Semicolon); },
       [](Screen& s) { s.clearScreen(); s.newLine(); print(s, "l"); }},
      // After the last question: rows and a scroll, written at the end.
      {rows(1, "m"), rows(23, "n"), rows(3, "o")},
  };
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    std::vector<Question> questions;
    for (std::size_t q = 0; q + 1 < scripts[i].size() || q < 2; ++q)
      questions.push_back({"Question " + std::to_string(q) + " ", std::to_string(10 + q)});
    if (i == 5) questions[1] = {"", ""};
    for (bool echoed : {false, true}) {
      SCOPED_TRACE("script " + std::to_string(i) + (echoed ? " echoed" : " not echoed"));
      const Played run = play(scripts[i], questions, echoed);
      EXPECT_EQ(lines(run.lineOutput), lines(run.transcript));
    }
  }
}

// The program goes back up over rows already written and writes there: the
// row, final again once the cursor has left it, is written again.
TEST(LineOutput, RowsWrittenAgainAfterTheCursorWentBackUp) {
  Screen s;
  LineOutput out;
  out.attach(s);
  for (int r = 1; r <= 4; ++r) print(s, "row " + std::to_string(r));
  print(s, "? ", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), "row 1\nrow 2\nrow 3\nrow 4\n? ");
  out.typedAfterQuestion();
  out.lineEndTyped();
  s.writeText("1");
  s.newLine();
  s.locate(3, 1);
  print(s, "new 3");
  print(s, "? ", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), "new 3\n? ");
}

// The terminal's echo of a line typed after its question stands for every
// row the line covers on the screen, however long: none is written again.
// Without the echoed line end (the line ended by the end of the input), the
// rest of the last row follows the echo.
TEST(LineOutput, TheTerminalsEchoStandsForTheTypedLine) {
  struct Case {
    const char* name;
    int rowsBefore;      // rows printed before the question: it asks on the next
    int typed;           // characters typed
    bool lineEndEchoed;
    std::string expected;  // what follows the question once the line is handled
  };
  const std::string next = "Force ";
  const std::vector<Case> cases = {
      {"short", 4, 2, true, next},
      {"empty", 4, 0, true, next},
      {"over two rows", 4, 90, true, next},
      {"over four rows", 4, 255, true, next},
      // The question on the last row of the text window: the typed line
      // scrolls it up as it wraps.
      {"over rows at the bottom", 23, 200, true, next},
      // Up to column 80 exactly: the row below, where nothing was typed,
      // stays as the blank row it is.
      {"to column 80", 4, 70, true, "\n" + next},
      {"no line end", 4, 2, false, "\n" + next},
      {"no line end over two rows", 4, 90, false, "\n" + next},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    LineOutput out;
    out.attach(s);
    std::string expected;
    for (int r = 0; r < c.rowsBefore; ++r) {
      print(s, numbered("row ", r));
      expected += numbered("row ", r) + "\n";
    }
    print(s, "Dextérité ", PrintSeparator::Semicolon);
    expected += "Dextérité ";
    EXPECT_EQ(out.take(s), expected);
    out.typedAfterQuestion();
    if (c.lineEndEchoed) out.lineEndTyped();
    // As the line editor types: never left at column 81.
    for (int i = 0; i < c.typed; ++i) {
      s.writeChar('7');
      if (s.column() == kPendingWrapColumn) {
        s.writeChar(' ');
        s.moveCursor(s.row(), 1);
      }
    }
    EXPECT_EQ(out.take(s), "") << "the Enter still waits";
    s.newLine();
    print(s, "Force ", PrintSeparator::Semicolon);
    EXPECT_EQ(out.take(s), c.expected);
    // The rows are as the screen has them from here on.
    print(s, "", PrintSeparator::LineEnd);
    print(s, "fin");
    EXPECT_EQ(out.finish(s), "\nfin\n");
  }
}

// Back from a stop, after the shell's text: the question once more, on a
// line of its own; not while the terminal's echo of a line stands.
TEST(LineOutput, TheQuestionAgainOnALineOfItsOwn) {
  Screen s;
  LineOutput out;
  out.attach(s);
  print(s, kVersionText);
  print(s, "Dextérité ", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), std::string(kVersionText) + "\nDextérité ");
  out.askAgain();
  EXPECT_EQ(out.take(s), "\nDextérité ");
  EXPECT_EQ(out.take(s), "") << "once";
  out.typedAfterQuestion();
  out.lineEndTyped();
  out.askAgain();
  s.writeText("10");
  EXPECT_EQ(out.take(s), "");
  s.newLine();
  print(s, "Force ", PrintSeparator::Semicolon);
  EXPECT_EQ(out.take(s), "Force ");
}

// The plain outputs' watcher keeps the rows that leave the screen: none
// from a blank screen, a cleared screen's rows down to its last shown one,
// the top row as the window scrolls.
TEST(LeftRows, KeepsTheRowsThatLeaveTheScreen) {
  Screen s;
  LeftRows left;
  s.watch(&left);
  s.clearScreen();
  EXPECT_TRUE(left.take().empty()) << "a blank screen leaves nothing";
  s.printText("first", PrintSeparator::LineEnd);
  s.printText("second", PrintSeparator::LineEnd);
  s.clearScreen();
  auto rows = left.take();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(0, 6), "second");
  s.locate(24, 1);
  s.printText("scrolled", PrintSeparator::Semicolon);
  s.locate(1, 1);
  s.printText("gone", PrintSeparator::Semicolon);
  s.locate(24, 9);
  s.newLine();
  rows = left.take();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(0, 4), "gone");
  EXPECT_TRUE(left.take().empty()) << "taken rows are not given again";
}

}  // namespace
