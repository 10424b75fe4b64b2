// SPDX-License-Identifier: MIT
// The screen model's layout rules: the fit rule, print zones, held-back
// wrapping, scrolling of rows 1 to 24, colours and range checks.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/screen.h"

namespace {

// Compares rows by what they show. On a row of blanks find_last_not_of gives npos, and npos + 1
// wraps to 0, so the result is an empty string. The find is done in UTF-8, where a blank is still
// a single byte.
std::string trimmedRow(const Screen& s, int row) {
  std::string text = cp437::toUtf8(s.rowText(row));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

struct Place {
  int row;
  int column;
};

// A case places the cursor, prints one item and a separator, and checks
// where the item began and where the cursor ended.
struct ItemCase {
  const char* name;
  int startColumn;
  std::string text;  // ASCII; a number is given as its text with blanks
  PrintSeparator separator;
  // Checked by comparing the cell here with the first character of the text, so the text must not
  // be empty.
  Place itemStart;
  // Column 81 stands for a held-back wrap: column 80 is filled, but the cursor has not left the
  // row yet.
  Place cursorAfter;
};

class ItemLayout : public ::testing::TestWithParam<ItemCase> {};

// The item goes on row 10 of a cleared screen, so an item start on row 11 means that the fit rule
// moved it before its first character was written.
TEST_P(ItemLayout, ItemLandsAndCursorFollows) {
  const ItemCase& c = GetParam();
  Screen s;
  s.clearScreen();
  ASSERT_TRUE(s.locate(10, c.startColumn));
  s.printText(c.text, c.separator);
  const Cell& first = s.cell(c.itemStart.row, c.itemStart.column);
  EXPECT_EQ(first.ch, static_cast<std::uint8_t>(c.text[0])) << c.name;
  EXPECT_EQ(s.row(), c.cursorAfter.row) << c.name;
  EXPECT_EQ(s.column(), c.cursorAfter.column) << c.name;
}

const auto kSemi = PrintSeparator::Semicolon;
const auto kComma = PrintSeparator::Comma;
const auto kEnd = PrintSeparator::LineEnd;

// An item stays on the row if its start column + length - 1 is at most 80: 77 + 4 - 1 = 80 stays,
// 78 + 4 - 1 = 81 moves. An item longer than a row is moved too, unless it already starts at
// column 1. The 90 characters from column 20 thus put 80 on row 11 and 10 on row 12, leaving the
// cursor at column 11. The tests are named by index because gtest refuses blanks and punctuation
// in names.
INSTANTIATE_TEST_SUITE_P(
    FitRuleAndSeparators, ItemLayout,
    ::testing::Values(
        ItemCase{"80 chars with LineEnd: no empty row", 1, repeat('a', 80), kEnd, {10, 1}, {11, 1}},
        ItemCase{"80 chars with Semicolon: wrap held back", 1, repeat('a', 80), kSemi, {10, 1}, {10, 81}},
        ItemCase{"4-char item fits exactly at 77", 77, "x66 ", kSemi, {10, 77}, {10, 81}},
        ItemCase{"4-char item at 78 goes to next row", 78, "x66 ", kSemi, {11, 1}, {11, 5}},
        ItemCase{"30 chars at 60 starts next row", 60, repeat('b', 30), kSemi, {11, 1}, {11, 31}},
        ItemCase{"30 chars at 51 ends at 80", 51, repeat('b', 30), kSemi, {10, 51}, {10, 81}},
        ItemCase{"item filling 80 then Comma starts a new line", 77, "x66 ", kComma, {10, 77}, {11, 1}},
        ItemCase{"item filling 80 then LineEnd gives one line", 77, "x66 ", kEnd, {10, 77}, {11, 1}},
        ItemCase{"83 chars from column 1 wrap after 80", 1, repeat('c', 83), kEnd, {10, 1}, {12, 1}},
        ItemCase{"long text from mid-row starts at column 1", 20, repeat('d', 90), kSemi, {11, 1}, {12, 11}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. A comma goes to the next start,
// even from a column that is one: 14 gives 15, but 15 gives 29. From 57 on the next start would be
// 71, with 10 columns left, so the comma ends the line instead.
TEST(ScreenModel, CommaMovesToNextZoneOrNewLine) {
  struct {
    int from;
    Place to;
  } const cases[] = {{1, {10, 15}},  {8, {10, 15}},  {14, {10, 15}}, {15, {10, 29}},
                     {29, {10, 43}}, {43, {10, 57}}, {56, {10, 57}}, {57, {11, 1}},
                     {70, {11, 1}},  {80, {11, 1}}};
  for (const auto& c : cases) {
    Screen s;
    s.clearScreen();
    s.locate(10, c.from);
    s.printText("", PrintSeparator::Comma);
    EXPECT_EQ(s.row(), c.to.row) << "from column " << c.from;
    EXPECT_EQ(s.column(), c.to.column) << "from column " << c.from;
  }
  // From the held-back wrap position too.
  Screen s;
  s.clearScreen();
  // The 80 characters leave the cursor at column 81 of row 1. The comma and the pending wrap
  // together must give one new line, not two.
  s.printText(repeat('a', 80), PrintSeparator::Comma);
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.column(), 1);
}

TEST(ScreenModel, CommaBlanksOverwriteInCurrentColour) {
  Screen s;
  s.clearScreen();
  s.printText("XXXXXXXXXXXXXXXXXXXX", PrintSeparator::Semicolon);
  s.locate(1, 3);
  s.setColor(12);
  // "ab" fills columns 3 and 4, so the comma writes blanks over 5 to 14 and stops before the X in
  // 15. Moving the cursor without writing would leave the old X's visible.
  s.printText("ab", PrintSeparator::Comma);
  for (int c = 5; c <= 14; ++c) {
    EXPECT_EQ(s.cell(1, c).ch, ' ') << c;
    EXPECT_EQ(s.cell(1, c).attr, 12) << c;
  }
  EXPECT_EQ(s.cell(1, 15).ch, 'X');
  EXPECT_EQ(s.column(), 15);
}

TEST(ScreenModel, NumbersCarryTheirBlanksAndStartZones) {
  Screen s;
  s.clearScreen();
  s.printText("Total :", PrintSeparator::Comma);
  // A positive number is written with a blank on each side. From the zone start at 15, " 66 "
  // takes columns 15 to 18, with the digits in 16 and 17.
  s.printNumber(66, PrintSeparator::LineEnd);
  EXPECT_EQ(trimmedRow(s, 1), "Total :        66");
  EXPECT_EQ(s.cell(1, 18).ch, ' ');
  EXPECT_EQ(s.row(), 2);
  // The minus sign takes the place of the leading blank while the trailing one stays, so "x" lands
  // in column 4.
  s.printNumber(-3, PrintSeparator::Semicolon);
  s.printText("x", PrintSeparator::LineEnd);
  EXPECT_EQ(trimmedRow(s, 2), "-3 x");
}

TEST(ScreenModel, LabelNumberZoneLineLayout) {
  Screen s;
  s.clearScreen();
  // Columns count code page characters, one byte each, not UTF-8 bytes. The label takes 12 columns
  // and " 10 " takes 13 to 16, so the comma goes to 29. "Niveau :" and " 5 " then end at 39, and
  // the next comma goes to 43.
  s.printText(cp437::fromUtf8("Dextérité : "), PrintSeparator::Semicolon);
  s.printNumber(10, PrintSeparator::Comma);
  s.printText("Niveau :", PrintSeparator::Semicolon);
  s.printNumber(5, PrintSeparator::Comma);
  s.printText(cp437::fromUtf8("dé :"), PrintSeparator::Semicolon);
  s.printText("1D8", PrintSeparator::LineEnd);
  EXPECT_EQ(trimmedRow(s, 1), "Dextérité :  10             Niveau : 5    dé :1D8");
}

TEST(ScreenModel, WarningOf83CharactersContinuesOnNextRow) {
  Screen s;
  s.clearScreen();
  const std::string warning = cp437::fromUtf8(
      "!un attribut doit être compris entre 2 et 18 pour être pris en compte dans le total");
  // Holds for the converted text; in UTF-8 each "ê" takes two bytes and the length would be 85.
  ASSERT_EQ(warning.size(), 83u);
  s.printText(warning, PrintSeparator::LineEnd);
  // The last ten bytes are also the last ten columns, since the end of this row is plain ASCII.
  EXPECT_EQ(cp437::toUtf8(s.rowText(1)).substr(cp437::toUtf8(s.rowText(1)).size() - 10), "dans le to");
  EXPECT_EQ(trimmedRow(s, 2), "tal");
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.column(), 1);
}

// The scrolling window is rows 1 to 24. A line end on row 25 also scrolls it and puts the cursor
// on row 24, while row 25 keeps its text.
TEST(ScreenModel, LineEndsScrollOnlyFromRows24And25) {
  struct {
    int row;
    int rowAfter;
    bool scrolls;
  } const cases[] = {{23, 24, false}, {24, 24, true}, {25, 24, true}, {1, 2, false}};
  for (const auto& c : cases) {
    Screen s;
    s.clearScreen();
    s.locate(1, 1);
    s.printText("top", PrintSeparator::Semicolon);
    s.locate(25, 1);
    // The semicolon matters: a line end here would scroll "top" away before the call under test.
    s.printText("bottom", PrintSeparator::Semicolon);
    s.locate(c.row, 5);
    s.newLine();
    EXPECT_EQ(s.row(), c.rowAfter) << "from row " << c.row;
    EXPECT_EQ(s.column(), 1) << "from row " << c.row;
    EXPECT_EQ(s.scrollCount(), c.scrolls ? 1u : 0u) << "from row " << c.row;
    EXPECT_EQ(trimmedRow(s, 1), c.scrolls ? "" : "top") << "from row " << c.row;
    EXPECT_EQ(trimmedRow(s, 25), "bottom") << "row 25 never scrolls";
  }
}

TEST(ScreenModel, ScrollMovesWindowUpAndBlanksRow24InCurrentColour) {
  Screen s;
  s.clearScreen();
  for (int r = 1; r <= 24; ++r) {
    s.locate(r, 1);
    s.printText("row" + std::to_string(r), PrintSeparator::Semicolon);
  }
  // Set after the rows are filled, so that attribute 13 on row 24 can come only from the blanking
  // done by the scroll.
  s.setColor(13);
  s.locate(24, 10);
  s.newLine();
  EXPECT_EQ(trimmedRow(s, 1), "row2");
  EXPECT_EQ(trimmedRow(s, 23), "row24");
  EXPECT_EQ(trimmedRow(s, 24), "");
  EXPECT_EQ(s.cell(24, 1).attr, 13);
}

TEST(ScreenModel, CharacterAfterColumn80OnRow24ScrollsAndLandsAtRow24) {
  Screen s;
  s.clearScreen();
  s.locate(24, 1);
  s.writeText(repeat('z', 80));
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 81);
  EXPECT_EQ(s.scrollCount(), 0u);
  // The pending wrap is carried out before this character is written: the window scrolls, '!' goes
  // to column 1 of the new row 24, and the cursor ends at column 2.
  s.writeChar('!');
  EXPECT_EQ(s.scrollCount(), 1u);
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 2);
  EXPECT_EQ(s.cell(24, 1).ch, '!');
  EXPECT_EQ(trimmedRow(s, 23), repeat('z', 80));
}

// Colours 0 to 15 are the attribute itself. From 16 to 31 the low four bits are kept and bit 7 is
// set: 19 is 16 + 3, which gives 0x83. The background bits 4 to 6 stay zero.
TEST(ScreenModel, ColoursGiveAttributesOnBlack) {
  struct {
    int color;
    std::uint8_t attr;
  } const cases[] = {{7, 0x07}, {9, 0x09}, {15, 0x0F}, {19, 0x83}, {24, 0x88}, {3, 0x03}, {31, 0x8F}, {0, 0x00}};
  for (const auto& c : cases) {
    Screen s;
    ASSERT_TRUE(s.setColor(c.color));
    s.writeChar('a');
    EXPECT_EQ(s.cell(1, 1).attr, c.attr) << "colour " << c.color;
  }
}

TEST(ScreenModel, ClearScreenUsesCurrentColourAndHomesCursor) {
  Screen s;
  s.printText("old", PrintSeparator::Semicolon);
  s.setColor(13);
  s.locate(5, 5);
  s.clearScreen();
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 1);
  for (int r : {1, 12, 25}) {
    for (int c : {1, 40, 80}) {
      EXPECT_EQ(s.cell(r, c), (Cell{' ', 13}));
    }
  }
  // Clearing leaves the colour selected, so text written afterwards has the same attribute as the
  // blanks.
  s.printText("x", PrintSeparator::Semicolon);
  EXPECT_EQ(s.cell(1, 1), (Cell{'x', 13}));
}

TEST(ScreenModel, RangeChecksRefuseAndLeaveStateAlone) {
  Screen s;
  EXPECT_TRUE(s.locate(25, 1));
  EXPECT_TRUE(s.locate(1, 80));
  // The first element names the pair type that the other braces take. Column 81 is refused here
  // although writing up to column 80 can leave the cursor there.
  for (auto [row, column] : {std::pair{26, 1}, {0, 1}, {1, 0}, {1, 81}, {-1, -1}}) {
    // Put back before each refused call, so that a call which moved the cursor cannot affect the
    // next check.
    s.locate(3, 4);
    EXPECT_FALSE(s.locate(row, column)) << row << "," << column;
    EXPECT_EQ(s.row(), 3);
    EXPECT_EQ(s.column(), 4);
  }
  EXPECT_TRUE(s.setColor(31));
  EXPECT_FALSE(s.setColor(32));
  EXPECT_FALSE(s.setColor(-1));
  EXPECT_EQ(s.color(), 31);
}

// Number n starts at column 8 * (n - 1) + 1, so 10 takes columns 73 and 74. While the legend is
// on, row 25 is closed to locate, and clearing the screen draws the legend again in the current
// colour. Switching it off blanks the row and opens it again.
TEST(ScreenModel, LegendOnRow25SurvivesClearAndBlocksLocate) {
  Screen s;
  s.clearScreen();
  s.setColor(14);
  s.toggleLegend();
  const std::string legend =
      "1       2       3       4       5       6       7       8       9       10";
  EXPECT_EQ(trimmedRow(s, 25), legend);
  EXPECT_EQ(s.cell(25, 73).ch, '1');
  EXPECT_EQ(s.cell(25, 74).ch, '0');
  EXPECT_EQ(s.cell(25, 1).attr, 14);
  EXPECT_EQ(s.row(), 1) << "the cursor is not touched";
  EXPECT_FALSE(s.locate(25, 1));
  EXPECT_TRUE(s.locate(24, 1));
  s.setColor(10);
  s.clearScreen();
  EXPECT_EQ(trimmedRow(s, 25), legend);
  EXPECT_EQ(s.cell(25, 1).attr, 10);
  s.toggleLegend();
  EXPECT_EQ(trimmedRow(s, 25), "");
  EXPECT_TRUE(s.locate(25, 1));
}

// The watcher hears of every character written, blanks and the legend's
// digits included; a copy of the screen is watched by no one.
TEST(ScreenModel, TheWatcherIsToldOfEachCharacterWritten) {
  // Declared before the screen and so destroyed after it, which keeps the pointer passed to watch
  // valid for as long as the screen lives.
  struct Recorder final : ScreenWatcher {
    std::string chars;
    void written(std::uint8_t ch) override { chars += static_cast<char>(ch); }
  } recorder;
  Screen s;
  s.watch(&recorder);
  s.writeText(cp437::fromUtf8("é a"));
  EXPECT_EQ(recorder.chars, cp437::fromUtf8("é a"));
  s.toggleLegend();
  // The watcher gets the ten numbers digit by digit, without the blanks that separate them on the
  // row.
  EXPECT_EQ(recorder.chars, cp437::fromUtf8("é a") + "12345678910");
  Screen copy = s;
  copy.writeText("x");
  EXPECT_EQ(recorder.chars.back(), '0') << "the copy's writes reached the watcher";
}

// The last row that shows anything but blanks.
TEST(ScreenModel, LastShownRow) {
  Screen s;
  // Rows count from 1, so 0 means that no row shows anything.
  EXPECT_EQ(s.lastShownRow(), 0);
  s.locate(7, 80);
  s.printText("x", PrintSeparator::Semicolon);
  EXPECT_EQ(s.lastShownRow(), 7);
  s.locate(25, 1);
  s.printText(" ", PrintSeparator::Semicolon);
  EXPECT_EQ(s.lastShownRow(), 7) << "a blank shows nothing";
  s.toggleLegend();
  EXPECT_EQ(s.lastShownRow(), 25);
}

}  // namespace
