// SPDX-License-Identifier: MIT
#include "creation/character_sheet.h"

#include <string_view>

#include "creation/attribute_levels.h"
#include "creation/attributes.h"
#include "creation/derived_tables.h"

namespace {
constexpr auto kSemicolon = PrintSeparator::Semicolon;
constexpr auto kComma = PrintSeparator::Comma;
constexpr auto kLine = PrintSeparator::LineEnd;

constexpr int kAttributeColor = 10;
constexpr int kMovementColor = 15;
constexpr int kToughnessColor = 14;
constexpr int kDefenseColor = 13;
constexpr int kCapacityColor = 12;
constexpr int kKarmaColor = 10;

// Only a race that flies has a movement in flight worth showing.
constexpr float kLowestFlyingModifier = 1;

// Levels are read as showAttributeLevels stored them, not worked out again from the values printed
// beside them.
void printAttributeLines(Console& console, CharacterRecord& record) {
  for (const Attribute& attribute : attributes) {
    const float level = record.*attribute.level;
    lookUpLevelDice(record, level);
    console.printText(attribute.sheetLabel, kSemicolon);
    console.printNumber(record.*attribute.value, kComma);
    console.printText("Niveau :", kSemicolon);
    console.printNumber(level, kComma);
    console.printText("dé :", kSemicolon);
    console.printText(record.levelDice, kLine);
    // levelDice is one field shared by the six rows, and the next turn of the loop overwrites it.
    // The dice needed further down the sheet must therefore be copied now.
    if (attribute.diceCopy != nullptr) record.*attribute.diceCopy = record.levelDice;
  }
}

void printMovementLine(Console& console, std::string_view label, float running, float combat) {
  console.printText(label, kSemicolon);
  console.printText("deplacement en course :", kSemicolon);
  console.printNumber(running, kComma);
  console.printText("deplacement en combat :", kSemicolon);
  console.printNumber(combat, kLine);
}

void printValueLine(Console& console, std::string_view label, float value) {
  console.printText(label, kSemicolon);
  console.printNumber(value, kLine);
}
}  // namespace

// Expects showAttributeLevels to have run on this record, since the levels and both movement
// indexes come from there. Within the sheet, each lookup must precede the lines that print its
// fields, or they would show values from an earlier pass.
void showCharacterSheet(Console& console, CharacterRecord& record) {
  console.clearScreen();
  console.setColor(kAttributeColor);
  printAttributeLines(console, record);

  console.setColor(kMovementColor);
  // The index is rounded up to a table row and held between 1 and 30: 12.5 reads row 13, which
  // gives 60 running and 30 in combat.
  lookupMovement(record);
  lookupFlightMovement(record);
  printMovementLine(console, "A Pieds :", record.runningMovement, record.combatMovement);
  // The flight fields are filled for every race by the lookup above; this test only decides
  // whether the line is printed.
  if (record.flightModifier >= kLowestFlyingModifier) {
    printMovementLine(console, "En Vol :", record.flightRunningMovement,
                      record.flightCombatMovement);
  }

  // Works from willpower, and a step counts only once it is exceeded: 13 gives 1, 14 gives 2.
  computeMysticProtection(record);
  console.setColor(kToughnessColor);
  printValueLine(console, "Protection Mystique :", record.mysticProtection);
  // One lookup fills the four fields printed down to the recovery rolls. A toughness of 14 gives
  // 36, 10, 28 and 3.
  lookupToughness(record);
  printValueLine(console, "Point de vie :", record.lifePoints);
  // The race's bonuses show on the sheet only; the fields keep the table's values.
  printValueLine(console, "Blessures graves :", record.seriousWoundThreshold + record.woundBonus);
  printValueLine(console, "Seuil d'inconscience :", record.unconsciousnessThreshold);
  console.printText("jet de recuperation :", kSemicolon);
  console.printNumber(record.recoveryRolls, kComma);
  console.printText("dés de récupération :", kSemicolon);
  // Copied from the toughness row by printAttributeLines: a toughness of 14 is level 6, so 1D10.
  console.printText(record.recoveryDice, kLine);

  // Keyed by dexterity. The bonus is added only in the printed sum, so showing the sheet again
  // does not add it twice.
  lookupPhysicalDefense(record);
  console.setColor(kDefenseColor);
  printValueLine(console, "Defence physique :",
                 record.physicalDefense + record.physicalDefenseBonus);
  lookupMagicDefense(record);
  printValueLine(console, "Defense magique :", record.magicDefense);
  lookupSocialDefense(record);
  printValueLine(console, "Defence scocial :", record.socialDefense);

  // Keyed by strength, and the result is a ready-made text: 16 gives 75/150.
  lookupCarryLift(record);
  console.setColor(kCapacityColor);
  console.printText("Capacité de tansport/levage :", kSemicolon);
  console.printText(record.carryLift, kLine);
  console.printText("Initiative :", kSemicolon);
  // Initiative has no table of its own: it is the dexterity level, followed by the dice copied
  // from the dexterity row.
  console.printNumber(record.dexterityLevel, kSemicolon);
  console.printText("Dés d'Initiative :", kSemicolon);
  console.printText(record.initiativeDice, kLine);

  console.setColor(kKarmaColor);
  console.printText("Dés d'action Karmique :", kSemicolon);
  console.printText(record.karmaDice, kLine);
  console.printText("Cout :", kSemicolon);
  console.printNumber(record.karmaCost, kComma);
  console.printText("Karma de départ :", kSemicolon);
  console.printNumber(record.startingKarma, kComma);
  console.printText("Karma maximum :", kSemicolon);
  console.printNumber(record.maximumKarma, kLine);
}
