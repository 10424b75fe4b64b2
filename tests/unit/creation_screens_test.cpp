// SPDX-License-Identifier: MIT
// The creation steps and the character sheet, driven through a console on a
// scripted backend and checked on the screen cell by cell.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "creation/attribute_levels.h"
#include "creation/attribute_purchase.h"
#include "creation/character_sheet.h"
#include "creation/derived_tables.h"
#include "creation/races.h"
#include "fake_backend.h"

namespace {

// A screen row as code-page text, blanks up to column 80.
std::string screenRow(std::string_view utf8) {
  // The code page has one byte per character, so resize() counts columns. It would cut a longer
  // text at column 80 as well as fill a shorter one.
  std::string row = cp437::fromUtf8(utf8);
  row.resize(kScreenColumns, ' ');
  return row;
}

// A screen row built from pieces placed at their columns.
std::string rowOf(std::vector<std::pair<int, std::string_view>> pieces) {
  // Columns count from 1, as on the screen. Each piece replaces as many blanks as it has
  // characters, so the row stays 80 long as long as every piece fits before its end. Gaps between
  // pieces stay blank, which is how the print zones are written below.
  std::string row(kScreenColumns, ' ');
  for (const auto& [column, utf8] : pieces) {
    const std::string text = cp437::fromUtf8(utf8);
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  }
  return row;
}

// One line of a block for expectRows(): its text without the trailing blanks, and the colour
// number as setColor() takes it, which expectRow() turns into a cell attribute.
struct ExpectedRow {
  std::string_view utf8;
  int color;
};

class CreationScreen : public testing::Test {
 protected:
  void SetUp() override { console.clearScreen(); }

  // Queues whole lines before the step that reads them runs. The steps take them in order, so a
  // test must give exactly the answers its steps ask for; keysLeft() at the end shows whether any
  // went unread.
  void answer(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) backend.typeLine(line);
  }

  const Screen& screen() const { return console.screen(); }

  // The row's text, and the colour of every cell up to its last non-blank
  // one (the trailing blank of a number takes the colour too, but cannot be
  // told from the blanks of the cleared screen).
  void expectRow(int row, const std::string& expected, int color) {
    // Both sides are turned into UTF-8 so that a failure prints readable accents.
    EXPECT_EQ(cp437::toUtf8(screen().rowText(row)), cp437::toUtf8(expected)) << "row " << row;
    // For an expected row of blanks this is npos + 1, which is 0, so no colour is checked.
    // Otherwise blanks between words are checked too, since they were printed in the same colour.
    const std::size_t inked = expected.find_last_not_of(' ') + 1;
    for (std::size_t column = 1; column <= inked; ++column) {
      const std::uint8_t attr = screen().cell(row, static_cast<int>(column)).attr;
      if (attr != Screen::attributeOf(color)) {
        ADD_FAILURE() << "row " << row << " column " << column << ": attribute " << int{attr}
                      << ", expected colour " << color;
        // One wrong colour usually runs along the row, so only its first cell is reported.
        break;
      }
    }
  }

  void expectRows(int firstRow, const std::vector<ExpectedRow>& rows) {
    int row = firstRow;
    for (const ExpectedRow& expected : rows) expectRow(row++, screenRow(expected.utf8), expected.color);
  }

  void expectBlankFrom(int firstRow) {
    for (int row = firstRow; row <= kScreenRows; ++row) {
      EXPECT_EQ(screen().rowText(row), std::string(kScreenColumns, ' ')) << "row " << row;
    }
  }

  void expectCursor(int row, int column) {
    EXPECT_EQ(screen().row(), row);
    EXPECT_EQ(screen().column(), column);
  }

  FakeBackend backend;
  Console console{backend};
  CharacterRecord record;
};

// The order of the array is the order in which the purchase asks: dexterity, strength, toughness,
// perception, willpower, charisma. attributesOf() and adjustedOf() read back in the same order, so
// whole sets compare with one EXPECT_EQ.
void setAttributes(CharacterRecord& record, const std::array<float, 6>& values) {
  record.dexterity = values[0];
  record.strength = values[1];
  record.toughness = values[2];
  record.perception = values[3];
  record.willpower = values[4];
  record.charisma = values[5];
}

std::array<float, 6> attributesOf(const CharacterRecord& record) {
  return {record.dexterity,  record.strength,  record.toughness,
          record.perception, record.willpower, record.charisma};
}

std::array<float, 6> adjustedOf(const CharacterRecord& record) {
  return {record.adjustedDexterity,  record.adjustedStrength,  record.adjustedToughness,
          record.adjustedPerception, record.adjustedWillpower, record.adjustedCharisma};
}

// --- attribute purchase

using PurchaseScreen = CreationScreen;

TEST_F(PurchaseScreen, FiftyFivePointsSpentShowTheTotalInTheSecondZoneInLightRed) {
  answer({"15", "14", "13", "11", "10", "10"});
  purchaseAttributes(console, record);

  // The budget is 66, so 11 left means 55 spent.
  EXPECT_EQ(record.pointPool, 11);
  EXPECT_EQ(attributesOf(record), (std::array<float, 6>{15, 14, 13, 11, 10, 10}));
  const std::string_view warning =
      "!un attribut doit être compris entre 2 et 18 pour être pris en compte dans le total";
  // The warning has 83 characters, three more than a row, so its "tal" wraps to row 2 and pushes
  // the answers down by one. Cutting three bytes off the end is right only because those letters
  // are ASCII; the accented ones before them take two bytes in UTF-8.
  expectRows(1, {
                    {warning.substr(0, warning.size() - 3), 9},
                    {"tal", 9},
                    {"Dextérité 15", 9},
                    {"Force 14", 9},
                    {"Endurance 13", 9},
                    {"Perception 11", 9},
                    {"Volonté 10", 9},
                    {"Charisme 10", 9},
                });
  expectRow(9, rowOf({{1, "Total :"}, {15, " 11 "}}), 12);
  // expectRow() stops at the last digit, column 17. This loop also covers column 18, the blank
  // printed after the number, and the blanks from column 8 that carry the output to the second
  // zone.
  for (int column = 8; column <= 18; ++column) {
    EXPECT_EQ(screen().cell(9, column).attr, Screen::attributeOf(12)) << "column " << column;
  }
  expectCursor(10, 1);
  EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(PurchaseScreen, EveryAnswerIsKeptAndOnlyValuesWithARowAreCharged) {
  struct Case {
    std::array<std::string_view, 6> typed;
    std::array<float, 6> stored;
    float pool;
    std::string_view total;  // the number as printed from column 15
  };
  // The totals follow from a budget of 66. A 10 costs 5, so six leave 66 - 30 = 36; a 12 costs 8
  // and an 18 costs 23, which may take the pool below zero (66 - 138 = -72); a 5 is free and a 2
  // gives 3 back (66 + 18 = 84). Values such as 19, 1, 7.5 or 9.5 are stored but cost nothing, so
  // the sixth case pays only for its 10 and keeps 61.
  const Case cases[] = {
      {{"10", "10", "10", "10", "10", "10"}, {10, 10, 10, 10, 10, 10}, 36, " 36 "},
      {{"12", "12", "12", "12", "12", "12"}, {12, 12, 12, 12, 12, 12}, 18, " 18 "},
      {{"5", "5", "5", "5", "5", "5"}, {5, 5, 5, 5, 5, 5}, 66, " 66 "},
      {{"18", "18", "18", "18", "18", "18"}, {18, 18, 18, 18, 18, 18}, -72, "-72 "},
      {{"2", "2", "2", "2", "2", "2"}, {2, 2, 2, 2, 2, 2}, 84, " 84 "},
      {{"19", "1", "0", "-4", "7.5", "10"}, {19, 1, 0, -4, 7.5f, 10}, 61, " 61 "},
      {{"10.0", "10", "11", "17", "2", "9.5"}, {10, 10, 11, 17, 2, 9.5f}, 32, " 32 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first answer " << c.typed[0] << ", pool " << c.pool);
    // The fixture lasts for the whole loop, so without this the next pass would print below the
    // last one and its total would not be on row 9. The record is reused on purpose: every pass
    // must begin with the full budget.
    console.clearScreen();
    for (std::string_view line : c.typed) backend.typeLine(line);
    purchaseAttributes(console, record);
    EXPECT_EQ(attributesOf(record), c.stored);
    EXPECT_EQ(record.pointPool, c.pool);
    expectRow(9, rowOf({{1, "Total :"}, {15, c.total}}), 12);
  }
}

TEST_F(PurchaseScreen, NewPassStartsFromTheFullBudgetBelowTheLastOne) {
  answer({"18", "18", "18", "18", "18", "18"});
  purchaseAttributes(console, record);
  ASSERT_EQ(record.pointPool, -72);
  answer({"10", "10", "10", "10", "10", "10"});
  purchaseAttributes(console, record);
  // Had the second pass gone on from the first, the pool would be -72 - 30 = -102.
  EXPECT_EQ(record.pointPool, 36);
  // No clearing: the second warning follows the first total.
  expectRow(10, screenRow("!un attribut doit être compris entre 2 et 18 pour être pris en compte "
                          "dans le to"),
            9);
  expectRow(18, rowOf({{1, "Total :"}, {15, " 36 "}}), 12);
}

// --- race menu and adjustment

using RaceScreen = CreationScreen;

// The menu, the question and the adjustment question, their rows and
// colours, are the golden screens' (purchase_total_race_menu.screen,
// creation_level_lines_menu.screen); here what they leave behind.
TEST_F(RaceScreen, BothAnswersAreKeptAndTheQuestionsColourStays) {
  setAttributes(record, {10, 10, 10, 10, 10, 10});
  answer({"2", "2"});
  EXPECT_EQ(chooseRace(console, record), Road::Onward);
  askAdjustment(console, record);
  // The last "2" is the typed answer, echoed after the question.
  expectRow(13, screenRow("(1) avec modification des attribut  (2) sans 2"), 15);
  expectCursor(14, 1);
  EXPECT_EQ(screen().color(), 15) << "the level lines keep the question's colour";
  EXPECT_EQ(record.menuChoice, 2);
  EXPECT_EQ(record.adjustChoice, 2);
}

TEST_F(RaceScreen, RaceAndAdjustmentAnswers) {
  struct Case {
    std::array<float, 6> typed;
    std::string_view race;
    std::string_view adjust;
    std::array<float, 6> attributes;  // after the question
    std::array<float, 6> adjusted;
    float movementModifier, flightModifier, woundBonus, physicalDefenseBonus;
    std::string_view karmaDice;
    float karmaCost, startingKarma, maximumKarma;
  };
  const std::array<float, 6> tens = {10, 10, 10, 10, 10, 10};
  // Race 4 changes the attributes by -2, +6, +4, -1, 0, -1, so tens become 8, 16, 14, 9, 10, 9.
  // Nothing stops a result at a lower bound: dexterity 2 becomes 0. The answers are compared as
  // numbers, so "4.0" is race 4, while "1.5" and "0" both decline, just as "2" does.
  const Case cases[] = {
      {tens, "4", "1", {8, 16, 14, 9, 10, 9}, {8, 16, 14, 9, 10, 9}, -3, 0, 3, 0, "1D4", 10, 5, 20},
      {tens, "4.0", "1", {8, 16, 14, 9, 10, 9}, {8, 16, 14, 9, 10, 9}, -3, 0, 3, 0, "1D4", 10, 5, 20},
      {tens, "6", "1", {11, 6, 7, 11, 10, 12}, {11, 6, 7, 11, 10, 12}, -8, 2, 0, 2, "1D10", 5, 15, 60},
      {tens, "0", "1", tens, tens, 0, 0, 0, 0, "1D0", 0, 0, 0},
      // Declining keeps the typed attributes, not the race's other values.
      {tens, "7", "2", tens, {10, 14, 12, 9, 11, 10}, 0, 0, 0, 0, "1D4", 10, 6, 20},
      {tens, "1", "1.5", tens, {12, 10, 8, 11, 11, 11}, 1, 0, 0, 0, "1D6", 10, 5, 25},
      {tens, "4", "0", tens, {8, 16, 14, 9, 10, 9}, -3, 0, 3, 0, "1D4", 10, 5, 20},
      {{2, 18, 10, 10, 10, 10}, "4", "1", {0, 24, 14, 9, 10, 9}, {0, 24, 14, 9, 10, 9}, -3, 0, 3, 0,
       "1D4", 10, 5, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "race " << c.race << ", answer " << c.adjust);
    // A new record for each case keeps one race's values from hiding a value the next race fails
    // to set. The screen is not cleared between cases, so no rows are checked here.
    CharacterRecord fresh;
    setAttributes(fresh, c.typed);
    answer({c.race, c.adjust});
    EXPECT_EQ(chooseRace(console, fresh), Road::Onward);
    askAdjustment(console, fresh);
    EXPECT_EQ(attributesOf(fresh), c.attributes);
    EXPECT_EQ(adjustedOf(fresh), c.adjusted);
    EXPECT_EQ(fresh.movementModifier, c.movementModifier);
    EXPECT_EQ(fresh.flightModifier, c.flightModifier);
    EXPECT_EQ(fresh.woundBonus, c.woundBonus);
    EXPECT_EQ(fresh.physicalDefenseBonus, c.physicalDefenseBonus);
    EXPECT_EQ(fresh.karmaDice, c.karmaDice);
    EXPECT_EQ(fresh.karmaCost, c.karmaCost);
    EXPECT_EQ(fresh.startingKarma, c.startingKarma);
    EXPECT_EQ(fresh.maximumKarma, c.maximumKarma);
  }
  EXPECT_EQ(backend.keysLeft(), 0u);
}

// A record as a pass with "6 Sylphelin" and answer 1 left it, before the
// purchase of the next pass typed new attributes of 12.
CharacterRecord afterSylphelinPass() {
  CharacterRecord record;
  setAttributes(record, {10, 10, 10, 10, 10, 10});
  applyRaceRow(record, *findRaceRow(6));
  record.menuChoice = 6;
  // These come after the race row, so the adjusted set still derives from the tens: 11, 6, 7, 11,
  // 10, 12. If a later step worked it out again from the twelves, it would show as 13, 8, 9, 13,
  // 12, 14.
  setAttributes(record, {12, 12, 12, 12, 12, 12});
  return record;
}

TEST_F(RaceScreen, RestartAnswerZeroesTheBonusesAndNothingElse) {
  record = afterSylphelinPass();
  // Race 6 has no wound bonus, so one is put in by hand; otherwise the check for zero below would
  // prove nothing. Its physical defence bonus is already 2.
  record.woundBonus = 3;
  answer({"9"});
  EXPECT_EQ(chooseRace(console, record), Road::NewPass);
  EXPECT_EQ(record.menuChoice, 9);
  EXPECT_EQ(record.woundBonus, 0);
  EXPECT_EQ(record.physicalDefenseBonus, 0);
  EXPECT_EQ(attributesOf(record), (std::array<float, 6>{12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(adjustedOf(record), (std::array<float, 6>{11, 6, 7, 11, 10, 12}));
  EXPECT_EQ(record.movementModifier, -8);
  EXPECT_EQ(record.flightModifier, 2);
  EXPECT_EQ(record.karmaDice, "1D10");
  EXPECT_EQ(record.maximumKarma, 60);
  // Row 13 is where the adjustment question would stand; after a restart answer nothing is printed
  // there.
  expectCursor(13, 1);
}

// An answer that names no race is the row "0 Sans", on a first pass as after
// a pass that chose a race: answer 1 keeps the typed attributes, and nothing
// of the earlier race is left.
TEST_F(RaceScreen, AnswerNamingNoRaceTakesTheRowWithoutARace) {
  const std::array<float, 6> twelves = {12, 12, 12, 12, 12, 12};
  // Each entry pairs a label for the trace with a function that builds the starting record, so all
  // six combinations of start and answer begin from a fresh one.
  const std::pair<const char*, CharacterRecord (*)()> before[] = {
      {"first pass",
       [] {
         CharacterRecord record;
         setAttributes(record, {12, 12, 12, 12, 12, 12});
         return record;
       }},
      {"after a Sylphelin pass", afterSylphelinPass},
  };
  for (const auto& [what, start] : before) {
    for (std::string_view choice : {"10", "-1", "2.5"}) {
      SCOPED_TRACE(testing::Message() << what << ", race answer " << choice);
      record = start();
      answer({choice, "1"});
      EXPECT_EQ(chooseRace(console, record), Road::Onward);
      askAdjustment(console, record);
      EXPECT_EQ(record.menuChoice, std::stof(std::string(choice)));
      EXPECT_EQ(record.adjustChoice, 1) << "the question is still asked";
      EXPECT_EQ(attributesOf(record), twelves);
      // The row without a race adds nothing, so the adjusted set must equal the twelves. After the
      // Sylphelin pass this also shows that the old 11, 6, 7, 11, 10, 12 was replaced.
      EXPECT_EQ(adjustedOf(record), twelves);
      EXPECT_EQ(record.movementModifier, 0);
      EXPECT_EQ(record.flightModifier, 0);
      EXPECT_EQ(record.woundBonus, 0);
      EXPECT_EQ(record.physicalDefenseBonus, 0);
      EXPECT_EQ(record.karmaDice, "1D0");
      EXPECT_EQ(record.karmaCost, 0);
      EXPECT_EQ(record.startingKarma, 0);
      EXPECT_EQ(record.maximumKarma, 0);
    }
  }
  EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(RaceScreen, LaterRaceReplacesEveryValueOfTheEarlierOne) {
  record = afterSylphelinPass();
  answer({"1", "2"});
  EXPECT_EQ(chooseRace(console, record), Road::Onward);
  askAdjustment(console, record);
  EXPECT_EQ(record.flightModifier, 0);
  EXPECT_EQ(record.physicalDefenseBonus, 0);
  EXPECT_EQ(record.movementModifier, 1);
  // Race 1 applied to the twelves just typed (+2, 0, -2, +1, +1, +1), not to the attributes of the
  // earlier pass. In the same way the movement modifier is 1 and not -8 + 1 = -7: a race's values
  // replace the old ones and are never added to them.
  EXPECT_EQ(adjustedOf(record), (std::array<float, 6>{14, 12, 10, 13, 13, 13}));
  EXPECT_EQ(record.karmaDice, "1D6");
}

// --- attribute levels

using LevelScreen = CreationScreen;

TEST_F(LevelScreen, SixLinesStandInThePrintZones) {
  // The level lines set no colour of their own; 15 is what the adjustment question leaves behind
  // in a real pass.
  console.setColor(15);
  // The same 28 gives level 11 for strength and level 10 for perception, so the expected levels
  // cannot come from one lookup by value alone. The 24.5 checks that a fraction is printed as it
  // is and still finds a level.
  setAttributes(record, {12, 28, 27, 28, 3, 24.5f});
  showAttributeLevels(console, record);

  const std::vector<std::string> rows = {
      rowOf({{1, "Dextérité "}, {15, " 12 "}, {29, "Niveau "}, {43, " 5 "}}),
      rowOf({{1, "Force "}, {15, " 28 "}, {29, "Niveau "}, {43, " 11 "}}),
      rowOf({{1, "Endurance "}, {15, " 27 "}, {29, "Niveau "}, {43, " 10 "}}),
      rowOf({{1, "Perception "}, {15, " 28 "}, {29, "Niveau "}, {43, " 10 "}}),
      rowOf({{1, "Volonté "}, {15, " 3 "}, {29, "Niveau "}, {43, " 2 "}}),
      rowOf({{1, "Charisme "}, {15, " 24.5 "}, {29, "Niveau "}, {43, " 10 "}}),
  };
  for (std::size_t i = 0; i < rows.size(); ++i) expectRow(static_cast<int>(i) + 1, rows[i], 15);
  expectCursor(7, 1);
  const std::array<float, 6> levels = {record.dexterityLevel,  record.strengthLevel,
                                       record.toughnessLevel,  record.perceptionLevel,
                                       record.willpowerLevel,  record.charismaLevel};
  EXPECT_EQ(levels, (std::array<float, 6>{5, 11, 10, 10, 2, 10}));
}

TEST_F(LevelScreen, IndexesAndLevelsUseTheAttributesAfterTheQuestion) {
  struct Case {
    std::string_view race;
    std::string_view adjust;
    float dexterity, strength;  // typed
    float movementIndex, flightIndex, strengthLevel;
  };
  // Each index is the dexterity after the question plus the race's modifier. Race 6 adjusted: 13 -
  // 8 = 5 on foot and 13 + 2 = 15 in flight; declined: 12 - 8 = 4 and 12 + 2 = 14. Race 4
  // adjusted: 10 - 3 = 7 and 10 + 0 = 10.
  const Case cases[] = {
      {"6", "1", 12, 22, 5, 15, 7},   // dexterity 13, strength 18
      {"6", "2", 12, 22, 4, 14, 9},   // dexterity 12, strength 22
      {"4", "1", 12, 22, 7, 10, 11},  // dexterity 10, strength 28
      {"4", "2", 12, 22, 9, 12, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "race " << c.race << ", answer " << c.adjust);
    CharacterRecord fresh;
    setAttributes(fresh, {c.dexterity, c.strength, 10, 10, 10, 10});
    answer({c.race, c.adjust});
    ASSERT_EQ(chooseRace(console, fresh), Road::Onward);
    askAdjustment(console, fresh);
    showAttributeLevels(console, fresh);
    EXPECT_EQ(fresh.movementIndex, c.movementIndex);
    EXPECT_EQ(fresh.flightIndex, c.flightIndex);
    EXPECT_EQ(fresh.strengthLevel, c.strengthLevel);
  }
}

// --- character sheet

// The purchase, race and level steps of one pass with six attributes of 10,
// then the level menu's colour, as the program flow leaves them.
void runPassOfTens(FakeBackend& backend, Console& console, CharacterRecord& record,
                   std::string_view race, std::string_view adjust) {
  // All eight lines are queued before the first step runs, in the order the steps read them: six
  // attributes, the race, the adjustment answer.
  for (int i = 0; i < 6; ++i) backend.typeLine("10");
  backend.typeLine(race);
  backend.typeLine(adjust);
  purchaseAttributes(console, record);
  // A failed ASSERT leaves only this helper, not the test that called it, so the calling test
  // would go on with a half-filled record.
  ASSERT_EQ(chooseRace(console, record), Road::Onward);
  askAdjustment(console, record);
  showAttributeLevels(console, record);
  console.setColor(14);
}

using SheetScreen = CreationScreen;

// The sheets' rows and colours are the golden screens'
// (sheet_human_final_menu.screen, sheet_sylphelin_final_menu.screen, the
// same passes); here where the sheet leaves the cursor and its colour, and
// what it keeps in the record that no screen shows.
TEST_F(SheetScreen, HumanOfTensEndsOnRow20AndKeepsTheFlightItDoesNotShow) {
  runPassOfTens(backend, console, record, "2", "1");
  showCharacterSheet(console, record);

  expectBlankFrom(20);
  expectCursor(20, 1);
  EXPECT_EQ(screen().color(), 10);
  EXPECT_EQ(record.initiativeDice, "1D8");
  EXPECT_EQ(record.recoveryDice, "1D8");
  EXPECT_EQ(record.flightRunningMovement, 50) << "flight is looked up even when not shown";
  EXPECT_EQ(record.flightCombatMovement, 25);
}

TEST_F(SheetScreen, SylphelinEndsOnRow21AndStoresNoDefenceBonus) {
  runPassOfTens(backend, console, record, "6", "1");
  // Its flight line makes this sheet one row longer than the human's, so the cursor ends on row 21
  // instead of 20.
  showCharacterSheet(console, record);

  expectBlankFrom(21);
  expectCursor(21, 1);
  EXPECT_EQ(record.physicalDefense, 7) << "the bonus is printed, not stored";
  EXPECT_EQ(record.initiativeDice, "1D8");
  EXPECT_EQ(record.recoveryDice, "1D6");
}

// The record of a human of six 10s as the sheet finds it.
CharacterRecord humanOfTens() {
  CharacterRecord record;
  setAttributes(record, {10, 10, 10, 10, 10, 10});
  // No earlier step runs for this record, so the levels, indexes and karma values they would store
  // are filled in by hand. A test that changes an attribute must change its level or index too if
  // the sheet is to show them in step.
  record.dexterityLevel = record.strengthLevel = record.toughnessLevel = 5;
  record.perceptionLevel = record.willpowerLevel = record.charismaLevel = 5;
  record.movementIndex = record.flightIndex = 10;
  record.karmaDice = "1D8";
  record.karmaCost = 6;
  record.startingKarma = 10;
  record.maximumKarma = 40;
  return record;
}

TEST_F(SheetScreen, FlightLineOnlyFromAFlightModifierOfOne) {
  struct Case {
    float flightModifier;
    std::string_view row8;
    int color;
    int lastRow;
  };
  // 1 is the smallest modifier here that shows the line. Without it "Protection Mystique" moves up
  // to row 8 and the sheet ends one row earlier. The distances stay 50 and 25 for both 1 and 2
  // because they come from the flight index, which is fixed at 10 here. The order matters as well:
  // the shorter sheet follows a longer one, so its blank rows show that the sheet clears the
  // screen.
  const Case cases[] = {
      {1, "En Vol :deplacement en course : 50        deplacement en combat : 25", 15, 20},
      {2, "En Vol :deplacement en course : 50        deplacement en combat : 25", 15, 20},
      {0, "Protection Mystique : 0", 14, 19},
      {-8, "Protection Mystique : 0", 14, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flight modifier " << c.flightModifier);
    record = humanOfTens();
    record.flightModifier = c.flightModifier;
    showCharacterSheet(console, record);
    expectRow(8, screenRow(c.row8), c.color);
    expectBlankFrom(c.lastRow + 1);
    expectCursor(c.lastRow + 1, 1);
  }
}

TEST_F(SheetScreen, WoundBonusIsAddedToThePrintedThresholdOnly) {
  struct Case {
    float toughness;
    float woundBonus;
    std::string_view line;
    float stored;
  };
  // The stored threshold depends on toughness alone, 10 for 14 and 8 for 10. Only the printed
  // number adds the bonus: 10 + 3 = 13 and 8 + 3 = 11.
  const Case cases[] = {
      {14, 3, "Blessures graves : 13", 10},
      {10, 3, "Blessures graves : 11", 8},
      {10, 0, "Blessures graves : 8", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "toughness " << c.toughness << ", bonus " << c.woundBonus);
    record = humanOfTens();
    record.toughness = c.toughness;
    record.woundBonus = c.woundBonus;
    showCharacterSheet(console, record);
    expectRow(10, screenRow(c.line), 14);
    EXPECT_EQ(record.seriousWoundThreshold, c.stored);
  }
}

TEST_F(SheetScreen, HalfRecoveryRollStillLeavesTheDiceInTheirZone) {
  record = humanOfTens();
  record.toughness = 1;
  record.toughnessLevel = 2;
  showCharacterSheet(console, record);
  expectRow(3, screenRow("Endurance :  1              Niveau : 2    dé :1D4-1"), 10);
  // The label ends in column 21, so the number starts in column 22 with the blank of its sign and
  // prints as .5 without a zero. It ends before column 29, where the next print zone begins and
  // the dice stand.
  expectRow(12, rowOf({{1, "jet de recuperation :"}, {22, " .5 "}, {29, "dés de récupération :1D4-1"}}),
            14);
  EXPECT_EQ(record.recoveryDice, "1D4-1");
}

TEST_F(SheetScreen, SecondSheetClearsAndLooksEverythingUpAgain) {
  runPassOfTens(backend, console, record, "6", "1");
  showCharacterSheet(console, record);
  ASSERT_EQ(screen().row(), 21);

  // A later pass: a Sylphelin of dexterity 8 (index 0, below the table) who
  // no longer flies, stronger and wiser.
  record.dexterity = 8;
  record.dexterityLevel = 4;
  // 8 - 8 from the Sylphelin's movement modifier, set by hand because the level step does not run
  // again. The sheet must still find distances for it, the 25 and 13 of row 7.
  record.movementIndex = 0;
  record.flightModifier = 0;
  record.strength = 30;
  record.strengthLevel = 11;
  record.willpower = 29;
  showCharacterSheet(console, record);

  expectRow(1, screenRow("Dextérité :  8              Niveau : 4    dé :1D6"), 10);
  expectRow(2, screenRow("Force :      30             Niveau : 11   dé :1D10+1D8"), 10);
  expectRow(7, screenRow("A Pieds :deplacement en course : 25       deplacement en combat : 13"),
            15);
  expectRow(8, screenRow("Protection Mystique : 7"), 14);
  expectRow(13, screenRow("Defence physique : 7"), 13);  // 5 for dexterity 8, plus 2
  expectRow(16, screenRow("Capacité de tansport/levage :655/1310"), 12);
  expectRow(17, screenRow("Initiative : 4 Dés d'Initiative :1D6"), 12);
  // The first sheet reached row 20 and this one ends on row 19, so anything left on row 20 would
  // mean the screen was not cleared.
  expectBlankFrom(20);
  expectCursor(20, 1);
}

}  // namespace
