// SPDX-License-Identifier: MIT
// The question that reads one number per line, and the ends of the run, on
// the screen model through a scripted backend.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/run_end.h"
#include "tests/unit/fake_backend.h"

namespace {

// The row's text in UTF-8 without its trailing blanks. On a blank row find_last_not_of gives npos,
// and npos + 1 wraps to 0, so the result is "", which the tests below expect for untouched rows.
std::string rowOf(const Console& console, int row) {
  std::string text = cp437::toUtf8(console.screen().rowText(row));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A backend that says a user is at the terminal. Its pause() counts the call instead of waiting,
// so a test can check that the closing key was asked for and still run unattended.
class InteractiveBackend : public FakeBackend {
 public:
  bool interactive() const override { return true; }
  void pause() override { ++pauses; }
  int pauses = 0;
};

// The backend is declared before the console because the console is built on it and members are
// initialised in that order.
struct ConsoleInput : ::testing::Test {
  FakeBackend backend;
  Console console{backend};
};

TEST_F(ConsoleInput, AcceptedLineReturnsItsNumberAndEndsTheLine) {
  console.locate(3, 1);
  backend.typeLine(" 12 ");
  EXPECT_EQ(console.inputNumber("Choix :"), 12.0f);
  EXPECT_EQ(rowOf(console, 3), "Choix : 12");
  EXPECT_EQ(console.screen().row(), 4);
  EXPECT_EQ(console.screen().column(), 1);
}

TEST_F(ConsoleInput, RejectedLinesAreReportedAndAskedAgain) {
  struct {
    const char* typed;
    // Row 11 already holds "keep" when the question is asked on row 10. The report must skip that
    // row without erasing it, so the messages start on row 12. "1E39" is above the largest float
    // and gets two messages, which moves the second question from row 13 to row 14.
    std::vector<const char*> rows;  // rows 10 to 14 after the second answer
  } const cases[] = {
      {"abc", {"Choix :abc", "keep", "Recommencer depuis le début", "Choix :7", ""}},
      {"1E39", {"Choix :1E39", "keep", "Dépassement de capacité", "Recommencer depuis le début", "Choix :7"}},
      {"2.5%", {"Choix :2.5%", "keep", "Types incompatibles", "Recommencer depuis le début", "Choix :7"}},
  };
  for (const auto& c : cases) {
    FakeBackend b;
    Console con(b);
    con.locate(11, 1);
    con.printText("keep", PrintSeparator::Semicolon);
    con.locate(10, 1);
    b.typeLine(c.typed);
    b.typeLine("7");
    EXPECT_EQ(con.inputNumber("Choix :"), 7.0f) << c.typed;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rowOf(con, 10 + i), c.rows[i]) << c.typed << " row " << 10 + i;
  }
}

TEST_F(ConsoleInput, RejectionAtTheBottomScrollsTheRowsUp) {
  console.locate(24, 1);
  backend.typeLine("x");
  backend.typeLine("3");
  EXPECT_EQ(console.inputNumber("choix :"), 3.0f);
  // Four line ends scroll the first answer from row 24 to row 20: its own Enter, the skipped row,
  // the message, and the Enter of the second answer. The cursor stays on row 24 throughout.
  EXPECT_EQ(rowOf(console, 20), "choix :x");
  EXPECT_EQ(rowOf(console, 21), "");
  EXPECT_EQ(rowOf(console, 22), "Recommencer depuis le début");
  EXPECT_EQ(rowOf(console, 23), "choix :3");
  EXPECT_EQ(console.screen().row(), 24);
}

TEST_F(ConsoleInput, QuestionMarkFollowsThePrompt) {
  console.locate(22, 1);
  backend.typeLine("2");
  EXPECT_EQ(console.inputNumber("", Console::Mark::QuestionMark), 2.0f);
  EXPECT_EQ(rowOf(console, 22), "? 2");
}

TEST_F(ConsoleInput, PromptEndingInColumn80PutsTheAnswerOnTheNextRow) {
  // The ten characters of "Endurance " fill columns 71 to 80, so the answer starts at column 1 of
  // row 6 and its Enter leads to row 7.
  console.locate(5, 71);
  backend.typeLine("4");
  EXPECT_EQ(console.inputNumber("Endurance "), 4.0f);
  EXPECT_EQ(console.screen().cell(6, 1).ch, '4');
  EXPECT_EQ(console.screen().row(), 7);
}

TEST_F(ConsoleInput, LineEndingInColumn80LeavesOneEmptyRow) {
  console.locate(5, 1);
  // The prompt's 7 characters and the 73 typed ones make exactly 80.
  backend.typeLine("1" + std::string(72, ' '));
  console.inputNumber("Choix :");
  // The cursor stood at column 1 of row 6 when Enter came.
  EXPECT_EQ(console.screen().row(), 7);
  EXPECT_EQ(console.screen().column(), 1);
}

TEST_F(ConsoleInput, WaitingCharactersAreTypedInGroupsOf16) {
  backend.keysWaiting = true;
  backend.typeLine("12345678901234567890");
  console.inputNumber("");
  // One screen update before the first key, one after the group of 16, one
  // after the group of 4 (Enter waits its turn).
  EXPECT_EQ(backend.presents(), 3);

  FakeBackend oneByOne;
  Console other(oneByOne);
  oneByOne.typeLine("12345678901234567890");
  other.inputNumber("");
  // With no keys reported waiting, each of the 20 digits gets its own update, plus the one before
  // the first key: 21.
  EXPECT_EQ(oneByOne.presents(), 21);
}

TEST_F(ConsoleInput, BreakKeyWritesRuptureAfterTheLastCharacter) {
  console.locate(8, 1);
  for (char c : std::string("123")) backend.queue(Key::ch(static_cast<std::uint8_t>(c)));
  // The cursor goes back onto the "2", so the report would overwrite "23" if it were written at
  // the cursor instead of after the last character.
  backend.queue(Key::of(KeyCode::Left));
  backend.queue(Key::of(KeyCode::Left));
  backend.queue(Key::ch(Control::CtrlC));
  backend.typeLine("5");  // typed ahead: discarded
  EXPECT_THROW(console.inputNumber("Force "), RunEnded);
  EXPECT_EQ(rowOf(console, 8), "Force 123*Rupture*");
  EXPECT_EQ(rowOf(console, 9), "") << "no closing message when not interactive";
  EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(ConsoleInput, AbortOnTheTerminalAsksForAKey) {
  InteractiveBackend b;
  Console con(b);
  con.locate(8, 1);
  b.queue(Key::ch('1'));
  b.queue(Key::ch('2'));
  b.queue(Key::ch(Control::CtrlC));
  EXPECT_THROW(con.inputNumber("Force "), RunEnded);
  EXPECT_EQ(rowOf(con, 8), "Force 12*Rupture*");
  EXPECT_EQ(rowOf(con, 9), "Appuyez sur une touche pour retourner au système");
  EXPECT_EQ(b.pauses, 1);
  EXPECT_EQ(con.screen().row(), 10);
  EXPECT_EQ(con.screen().column(), 1);
}

TEST_F(ConsoleInput, InputEndingMidLineIsAFatalReport) {
  console.locate(4, 1);
  // No Enter is queued, so the input runs out in the middle of the line. Home puts the cursor back
  // on the "1", yet the report must leave "14" whole and go to the next row.
  backend.queue(Key::ch('1'));
  backend.queue(Key::ch('4'));
  backend.queue(Key::of(KeyCode::Home));
  EXPECT_THROW(console.inputNumber("Volonté "), RunEnded);
  EXPECT_EQ(rowOf(console, 4), "Volonté 14");
  const std::string report = rowOf(console, 5);
  const std::string head = "Entrée hors des limites du fichier dans module CREATION à l'adresse ";
  ASSERT_EQ(report.substr(0, head.size()), head);
  const std::string address = report.substr(head.size());
  ASSERT_EQ(address.size(), 9u);
  EXPECT_EQ(address[4], ':');
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_TRUE(std::isxdigit(address[i]) && !std::islower(address[i])) << address;
  EXPECT_EQ(console.screen().row(), 6);
}

TEST_F(ConsoleInput, RangeErrorsAreFatalAndNameTheirCallSite) {
  auto reportOf = [](auto call) {
    FakeBackend b;
    Console con(b);
    con.locate(2, 1);
    EXPECT_THROW(call(con), RunEnded);
    return rowOf(con, 3);
  };
  // These three calls must stay on separate lines: the address holds the file's digest and the
  // line, so two calls on one line would give equal reports.
  const std::string colour = reportOf([](Console& c) { c.setColor(32); });
  const std::string row = reportOf([](Console& c) { c.locate(26, 1); });
  const std::string column = reportOf([](Console& c) { c.locate(1, 81); });
  for (const auto& r : {colour, row, column}) {
    EXPECT_EQ(r.rfind("Appel de fonction interdit dans module CREATION à l'adresse ", 0), 0u) << r;
  }
  EXPECT_NE(colour, row) << "two call sites, two addresses";
  EXPECT_NE(row, column);
}

TEST_F(ConsoleInput, LocateToRow25FailsWhileTheLegendShows) {
  // The same call succeeds before the legend is shown, which proves that the legend, not the row
  // number, makes the second one fail.
  console.locate(25, 1);
  console.screen().toggleLegend();
  EXPECT_THROW(console.locate(25, 1), RunEnded);
}

TEST_F(ConsoleInput, EndProgramShowsTheScreenAndEnds) {
  console.printText("fin", PrintSeparator::LineEnd);
  EXPECT_THROW(console.endProgram(), RunEnded);
  EXPECT_EQ(backend.presents(), 1);
  EXPECT_EQ(rowOf(console, 1), "fin");
}

}  // namespace
