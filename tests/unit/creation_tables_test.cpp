// SPDX-License-Identifier: MIT
// The constant tables and ladders of character creation, read through the
// operations that look them up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "creation/attribute_levels.h"
#include "creation/attribute_purchase.h"
#include "creation/derived_tables.h"
#include "creation/races.h"

namespace {

// Pins the numbers the character creation lookups return, and above all what each lookup does with
// a key it has no row for. Costs, races and level dice need an exact key, and a miss gives 0, null
// or the dice already held. Levels and mystic protection climb brackets closed at the top, while
// the derived tables round a key up and hold it within their rows. Apart from the functions that
// return a result directly, an operation reads its key from a CharacterRecord or an argument and
// writes its result into that record. Tests therefore build a fresh record for each case, often
// filled with a stale value first, so that a skipped write shows.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// --- attribute purchase

TEST(PurchaseCostTable, WholeValuesFrom2To18CostTheirRow) {
  struct Case {
    float value;
    float cost;
  };
  // A cost of 0 sits at 5, and lower values give points back. The step is one point up to 11, then
  // two (11 costs 6, 12 costs 8), three from 13 to 16, and two again up to 18, so no single
  // formula replaces the rows.
  const Case cases[] = {
      {2, -3}, {3, -2}, {4, -1}, {5, 0},   {6, 1},   {9, 4},   {10, 5},  {11, 6},
      {12, 8}, {13, 10}, {14, 13}, {15, 16}, {16, 19}, {17, 21}, {18, 23},
  };
  for (const Case& c : cases) EXPECT_EQ(attributeCost(c.value), c.cost) << "value " << c.value;
}

TEST(PurchaseCostTable, ValuesWithoutARowCostNothing) {
  // The lookup must match exactly, without rounding or clamping: 9.5 lies between two priced
  // values and the nextafter value is the first float above 18, yet both cost 0. A cost of 0
  // therefore doesn't prove that a value is allowed, since 5 costs 0 too.
  const float values[] = {1,    19,   0,   -4, 9.5f, 7.5f, std::nextafter(18.0f, 19.0f),
                          -2,   1000, kNaN, kInfinity};
  for (float value : values) EXPECT_EQ(attributeCost(value), 0) << "value " << value;
}

// --- races

// The menu's lines, in their order and colours, are the golden race menu's
// (tests/e2e/fixtures/purchase_total_race_menu.screen).

TEST(RaceTable, FindRaceRowMatchesTheExactChoiceOnly) {
  struct Case {
    float choice;
    const char* menuLine;  // null: no row
  };
  // Choice 0 has a row of its own, so a caller must test the pointer for null rather than treat 0
  // as no race. 4.5 guards against truncation to row 4, and NaN compares equal to no row.
  const Case cases[] = {
      {1, "1 Elfe"},  {4.0f, "4 obsidien"}, {6, "6 Sylphelin"}, {8, "8 T'skrang"},
      {0, "0 Sans"},  {4.5f, nullptr},      {9, nullptr},       {10, nullptr},
      {-1, nullptr},  {kNaN, nullptr},
  };
  for (const Case& c : cases) {
    const RaceRow* row = findRaceRow(c.choice);
    if (c.menuLine == nullptr) {
      EXPECT_EQ(row, nullptr) << "choice " << c.choice;
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the row and a null one has
      // to end the test here.
      ASSERT_NE(row, nullptr) << "choice " << c.choice;
      EXPECT_EQ(row->menuLine, c.menuLine);
    }
  }
}

// Both arrays hold dexterity, strength, toughness, perception, willpower and charisma in that
// order, which the loop below relies on when it copies by index.
struct RaceOutcome {
  float choice;
  std::array<float, 6> typed;
  std::array<float, 6> adjusted;
  float movementModifier, flightModifier, woundBonus, physicalDefenseBonus;
  const char* karmaDice;
  float karmaCost, startingKarma, maximumKarma;
};

TEST(RaceTable, ApplyRaceRowAddsTheModifiersAndCopiesTheRaceValues) {
  // With 10 typed everywhere, the adjusted value shows the modifier at a glance: race 4 turns
  // strength 10 into 16, a modifier of +6.
  const std::array<float, 6> tens = {10, 10, 10, 10, 10, 10};
  // The last two cases leave the range of purchasable values on purpose: race 4 takes strength 18
  // to 24 and dexterity 2 to 0, and race 6 takes strength 3 to -1. Clamping inside applyRaceRow
  // would break them.
  const RaceOutcome cases[] = {
      {1, tens, {12, 10, 8, 11, 11, 11}, 1, 0, 0, 0, "1D6", 10, 5, 25},
      {2, tens, tens, 0, 0, 0, 0, "1D8", 6, 10, 40},
      {3, tens, {10, 12, 13, 10, 10, 8}, -2, 0, 0, 0, "1D6", 10, 6, 25},
      {4, tens, {8, 16, 14, 9, 10, 9}, -3, 0, 3, 0, "1D4", 10, 5, 20},
      {5, tens, {9, 13, 11, 10, 8, 9}, 2, 0, 0, 0, "1D8", 7, 10, 40},
      {6, tens, {11, 6, 7, 11, 10, 12}, -8, 2, 0, 2, "1D10", 5, 15, 60},
      {7, tens, {10, 14, 12, 9, 11, 10}, 0, 0, 0, 0, "1D4", 10, 6, 20},
      {8, tens, {11, 10, 11, 10, 10, 11}, 0, 0, 0, 0, "1D6", 8, 5, 25},
      {0, tens, tens, 0, 0, 0, 0, "1D0", 0, 0, 0},
      // No limits on the sums.
      {4, {2, 18, 10, 10, 10, 10}, {0, 24, 14, 9, 10, 9}, -3, 0, 3, 0, "1D4", 10, 5, 20},
      {6, {7.5f, 3, 2, 18, 1, 17}, {8.5f, -1, -1, 19, 1, 19}, -8, 2, 0, 2, "1D10", 5, 15, 60},
  };
  for (const RaceOutcome& c : cases) {
    // The checks on single fields below carry no message of their own, so this trace is what names
    // the race when one fails.
    SCOPED_TRACE(testing::Message() << "race " << c.choice);
    CharacterRecord record;
    record.dexterity = c.typed[0];
    record.strength = c.typed[1];
    record.toughness = c.typed[2];
    record.perception = c.typed[3];
    record.willpower = c.typed[4];
    record.charisma = c.typed[5];
    const RaceRow* row = findRaceRow(c.choice);
    ASSERT_NE(row, nullptr);
    applyRaceRow(record, *row);

    const std::array<float, 6> adjusted = {record.adjustedDexterity,  record.adjustedStrength,
                                           record.adjustedToughness,  record.adjustedPerception,
                                           record.adjustedWillpower,  record.adjustedCharisma};
    // Read back after applyRaceRow to show that it writes its sums to the adjusted fields only. If
    // it changed the typed attributes as well, applying a second race would add its modifiers on
    // top of the first.
    const std::array<float, 6> attributes = {record.dexterity,  record.strength,
                                             record.toughness,  record.perception,
                                             record.willpower,  record.charisma};
    EXPECT_EQ(adjusted, c.adjusted);
    EXPECT_EQ(attributes, c.typed) << "the typed attributes stay until the adjustment question";
    EXPECT_EQ(record.movementModifier, c.movementModifier);
    EXPECT_EQ(record.flightModifier, c.flightModifier);
    EXPECT_EQ(record.woundBonus, c.woundBonus);
    EXPECT_EQ(record.physicalDefenseBonus, c.physicalDefenseBonus);
    EXPECT_EQ(record.karmaDice, c.karmaDice);
    EXPECT_EQ(record.karmaCost, c.karmaCost);
    EXPECT_EQ(record.startingKarma, c.startingKarma);
    EXPECT_EQ(record.maximumKarma, c.maximumKarma);
  }
}

// --- levels

TEST(LevelLadder, LevelOfEveryKindOfValue) {
  struct Case {
    float value;
    float height;
    float level;
  };
  const float agile = kAgileAttributeHeight;
  const float sturdy = kSturdyAttributeHeight;
  // Each bracket is three wide and includes its upper bound: 6 is still level 3, while 6.5 is
  // level 4. In these cases both heights give level 10 at 24.5 and 27, and first differ at 28,
  // where agile stays at 10 and sturdy reaches 11.
  const Case cases[] = {
      // Brackets closed at the top.
      {3, agile, 2},     {3.5f, agile, 3},   {6, agile, 3},     {6.5f, agile, 4},
      {9, sturdy, 4},    {9.5f, sturdy, 5},  {12, agile, 5},    {15, sturdy, 6},
      {15.5f, agile, 7}, {18, agile, 7},     {21, sturdy, 8},   {21.5f, agile, 9},
      // The bottom rung takes everything below.
      {0, agile, 2},     {-7, sturdy, 2},    {-kInfinity, agile, 2},
      // The two heights part above 24.
      {24, agile, 9},    {24, sturdy, 9},    {24.5f, agile, 10}, {24.5f, sturdy, 10},
      {27, agile, 10},   {27, sturdy, 10},   {28, agile, 10},   {28, sturdy, 11},
      {100, agile, 10},  {100, sturdy, 11},  {kInfinity, sturdy, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attributeLevel(c.value, c.height), c.level)
        << "value " << c.value << ", height " << c.height;
  }
}

// Comparisons with NaN are false, so the level it gets depends on how the ladder is written. The
// test fixes only the range 2 to 11, the levels that have dice, and then checks that the dice
// lookup finds a row.
TEST(LevelLadder, ValueThatIsNoNumberStillGetsALevelWithDice) {
  const float level = attributeLevel(kNaN, kSturdyAttributeHeight);
  EXPECT_GE(level, 2);
  EXPECT_LE(level, 11);
  CharacterRecord record;
  lookUpLevelDice(record, level);
  EXPECT_FALSE(record.levelDice.empty());
}

TEST(LevelDiceTable, EveryLevelFrom2To11HasItsDice) {
  // Index 0 belongs to level 2, hence the level - 2 below; the ten entries end at level 11.
  const std::vector<std::string> expected = {"1D4-1", "1D4",  "1D6",     "1D8",      "1D10",
                                             "1D12",  "2D6",  "1D8+1D6", "1D10+1D6", "1D10+1D8"};
  for (int level = 2; level <= 11; ++level) {
    CharacterRecord record;
    lookUpLevelDice(record, static_cast<float>(level));
    EXPECT_EQ(record.levelDice, expected[static_cast<std::size_t>(level - 2)]) << "level " << level;
  }
}

TEST(LevelDiceTable, LevelWithoutARowKeepsThePreviousDice) {
  // Each level is tried twice, on an empty record and on one already holding dice. The second pass
  // tells "left alone" from "cleared", which the first can't. 5.5 shows that a fraction isn't
  // rounded to a neighbouring level.
  for (float level : {1.0f, 12.0f, 5.5f, 0.0f, kNaN}) {
    CharacterRecord record;
    lookUpLevelDice(record, level);
    EXPECT_EQ(record.levelDice, "") << "level " << level;
    record.levelDice = "2D6";
    lookUpLevelDice(record, level);
    EXPECT_EQ(record.levelDice, "2D6") << "level " << level;
  }
}

// --- derived tables

TEST(DerivedMovementTable, OnFootAndInFlightReadTheSameRows) {
  struct Case {
    float key;
    float running;
    float combat;
  };
  const Case cases[] = {
      {1, 25, 13}, {2, 28, 14}, {10, 50, 25}, {13, 60, 30}, {17, 80, 40},
      {18, 85, 42}, {19, 90, 45}, {29, 200, 100}, {30, 220, 110},
  };
  for (const Case& c : cases) {
    CharacterRecord record;
    // Both indexes get the same key while the results go to separate fields, so a row that
    // differed between foot and flight would fail here.
    record.movementIndex = c.key;
    record.flightIndex = c.key;
    lookupMovement(record);
    lookupFlightMovement(record);
    EXPECT_EQ(record.runningMovement, c.running) << "key " << c.key;
    EXPECT_EQ(record.combatMovement, c.combat) << "key " << c.key;
    EXPECT_EQ(record.flightRunningMovement, c.running) << "key " << c.key;
    EXPECT_EQ(record.flightCombatMovement, c.combat) << "key " << c.key;
  }
}

TEST(DerivedMovementTable, EachMovementReadsItsOwnIndex) {
  CharacterRecord record;
  record.movementIndex = 1;
  record.flightIndex = 30;
  // A decoy: dexterity 13 read as the key would give 60 and 30 instead of the 25 and 13 of index
  // 1.
  record.dexterity = 13;
  lookupMovement(record);
  lookupFlightMovement(record);
  EXPECT_EQ(record.runningMovement, 25);
  EXPECT_EQ(record.combatMovement, 13);
  EXPECT_EQ(record.flightRunningMovement, 220);
  EXPECT_EQ(record.flightCombatMovement, 110);
}

TEST(DerivedToughnessTable, RowsOfToughness) {
  struct Case {
    float toughness;
    float life, seriousWound, unconsciousness, recovery;
  };
  // The columns don't rise together: from toughness 20 to 22 life goes 44, 46, 47 while the
  // serious wound threshold stays at 13. Recovery is a half at 1 and 2, so it can't be stored as a
  // whole number.
  const Case cases[] = {
      {1, 19, 3, 10, 0.5f},  {2, 20, 4, 11, 0.5f}, {3, 22, 4, 13, 1},   {7, 27, 6, 18, 1},
      {8, 28, 7, 19, 2},     {10, 31, 8, 22, 2},   {14, 36, 10, 28, 3}, {20, 44, 13, 36, 4},
      {21, 46, 13, 39, 4},   {22, 47, 13, 40, 4},  {26, 52, 15, 45, 5}, {30, 58, 17, 51, 5},
  };
  for (const Case& c : cases) {
    CharacterRecord record;
    record.toughness = c.toughness;
    lookupToughness(record);
    EXPECT_EQ(record.lifePoints, c.life) << "toughness " << c.toughness;
    EXPECT_EQ(record.seriousWoundThreshold, c.seriousWound) << "toughness " << c.toughness;
    EXPECT_EQ(record.unconsciousnessThreshold, c.unconsciousness) << "toughness " << c.toughness;
    EXPECT_EQ(record.recoveryRolls, c.recovery) << "toughness " << c.toughness;
  }
}

TEST(DerivedDefenseTable, ThreeDefencesShareTheTableWithTheirOwnKeys) {
  struct Case {
    float dexterity, perception, charisma;
    float physical, magic, social;
  };
  // The same keys move between the three attributes: 30 gives 15 as charisma and as dexterity, and
  // 1 gives 2 as dexterity and as perception. A lookup reading another's attribute would fail on
  // the mixed rows.
  const Case cases[] = {
      {10, 10, 10, 6, 6, 6},
      {1, 20, 30, 2, 10, 15},
      {30, 1, 11, 15, 2, 7},
      {8, 9, 18, 5, 6, 10},
  };
  for (const Case& c : cases) {
    CharacterRecord record;
    record.dexterity = c.dexterity;
    record.perception = c.perception;
    record.charisma = c.charisma;
    // Were the bonus added in the lookup, dexterity 10 would give 8 instead of 6.
    record.physicalDefenseBonus = 2;  // the sheet's business, not the table's
    lookupPhysicalDefense(record);
    lookupMagicDefense(record);
    lookupSocialDefense(record);
    EXPECT_EQ(record.physicalDefense, c.physical) << "dexterity " << c.dexterity;
    EXPECT_EQ(record.magicDefense, c.magic) << "perception " << c.perception;
    EXPECT_EQ(record.socialDefense, c.social) << "charisma " << c.charisma;
  }
}

TEST(DerivedCarryTable, TextsAreCopiedWhole) {
  struct Case {
    float strength;
    const char* text;
  };
  const Case cases[] = {
      {1, "5/10"}, {2, "7.5/15"}, {4, "12.5/25"}, {19, "120/240"}, {29, "545/1090"},
      {30, "655/1310"},
  };
  for (const Case& c : cases) {
    CharacterRecord record;
    // The old text must be replaced, not appended to.
    record.carryLift = "stale";
    record.strength = c.strength;
    lookupCarryLift(record);
    EXPECT_EQ(record.carryLift, c.text) << "strength " << c.strength;
  }
}

TEST(DerivedMysticProtection, LadderOnWillpower) {
  struct Case {
    float willpower;
    float protection;
  };
  // Rungs are three wide from 11 on, and a fraction belongs to the rung above: 13.5 gives 2, as 14
  // does. From 29 upwards the value stays at 7.
  const Case cases[] = {
      {10, 0},  {11, 1},   {13, 1},   {14, 2},    {16, 2},     {17, 3},
      {19, 3},  {20, 4},   {22, 4},   {23, 5},    {25, 5},     {26, 6},
      {28, 6},  {29, 7},   {50, 7},   {0, 0},     {-4, 0},     {10.5f, 1},
      {13.5f, 2}, {-kInfinity, 0}, {kInfinity, 7},
  };
  for (const Case& c : cases) {
    CharacterRecord record;
    // 99 is on no rung, so a ladder that assigned nothing for some willpower would be caught,
    // including where 0 is expected.
    record.mysticProtection = 99;
    record.willpower = c.willpower;
    computeMysticProtection(record);
    EXPECT_EQ(record.mysticProtection, c.protection) << "willpower " << c.willpower;
  }
}

// Unlike the level ladder, the result for NaN is fixed exactly here: 0, the bottom rung.
TEST(DerivedMysticProtection, NoNumberStillAssignsAValue) {
  CharacterRecord record;
  record.mysticProtection = 99;
  record.willpower = kNaN;
  computeMysticProtection(record);
  EXPECT_EQ(record.mysticProtection, 0);
}

// Keys that name no row read the next whole key up, held within 1 to 30.
TEST(DerivedTableRow, KeysWithoutARowTakeTheNextRowUpWithinTheTable) {
  struct Case {
    float key;
    int row;
  };
  // Rounding up comes with a clamp: 10.01 reads row 11, 30.5 would be 31 and is held at 30, and
  // NaN takes row 1. Converting a float beyond int's range is undefined in C++, so for 1e30 and
  // the infinities the bounds must be applied before any cast.
  const Case cases[] = {
      {1, 1},     {30, 30},   {10, 10},   {10.0f, 10}, {10.5f, 11},  {10.01f, 11},
      {0.5f, 1},  {0, 1},     {-3, 1},    {-1e30f, 1}, {29.2f, 30},  {30.5f, 30},
      {31, 30},   {1e30f, 30}, {kNaN, 1}, {kInfinity, 30}, {-kInfinity, 1},
      {std::nextafter(1.0f, 2.0f), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(tableRow(c.key), c.row) << "key " << c.key;
}

// Carries the row rule through the seven lookups at once. Toughness 10.5 reads row 11 and gives 32
// life points where row 10 gives 31; perception 29.5 reads row 30, strength 1.5 row 2, and a NaN
// charisma row 1. Unlike the level dice, nothing stale may survive a key without a row.
TEST(DerivedTableRow, EveryLookupReplacesStaleValuesForKeysWithoutARow) {
  CharacterRecord record;
  record.runningMovement = record.combatMovement = 999;
  record.flightRunningMovement = record.flightCombatMovement = 999;
  record.lifePoints = record.seriousWoundThreshold = 999;
  record.unconsciousnessThreshold = record.recoveryRolls = 999;
  record.physicalDefense = record.magicDefense = record.socialDefense = 999;
  record.carryLift = "stale";

  record.movementIndex = 0;  // a Sylphelin of dexterity 8
  record.flightIndex = 31;   // above the table
  record.toughness = 10.5f;  // a typed fraction
  record.dexterity = -3;
  record.perception = 29.5f;
  record.charisma = kNaN;
  record.strength = 1.5f;

  lookupMovement(record);
  lookupFlightMovement(record);
  lookupToughness(record);
  lookupPhysicalDefense(record);
  lookupMagicDefense(record);
  lookupSocialDefense(record);
  lookupCarryLift(record);

  EXPECT_EQ(record.runningMovement, 25);
  EXPECT_EQ(record.combatMovement, 13);
  EXPECT_EQ(record.flightRunningMovement, 220);
  EXPECT_EQ(record.flightCombatMovement, 110);
  EXPECT_EQ(record.lifePoints, 32);
  EXPECT_EQ(record.seriousWoundThreshold, 8);
  EXPECT_EQ(record.unconsciousnessThreshold, 24);
  EXPECT_EQ(record.recoveryRolls, 2);
  EXPECT_EQ(record.physicalDefense, 2);
  EXPECT_EQ(record.magicDefense, 15);
  EXPECT_EQ(record.socialDefense, 2);
  EXPECT_EQ(record.carryLift, "7.5/15");
}

}  // namespace
