// SPDX-License-Identifier: MIT
#include "creation/races.h"

#include "creation/attributes.h"

namespace {
constexpr int kTitleColor = 10;
constexpr int kMenuColor = 11;
constexpr int kAdjustmentColor = 15;
constexpr float kRestartChoice = 9;
constexpr float kAdjustChoice = 1;
constexpr std::string_view kRestartLine = "9 debut";
constexpr std::string_view kAdjustmentQuestion = "(1) avec modification des attribut  (2) sans ";
}  // namespace

// clang-format off
constexpr std::array<RaceRow, 9> raceTable{{
//   choice  menuLine        Dex Str Tou Per Wil Cha Move Flight Wound PhysDef Karma   Cost Start Max
    {1,     "1 Elfe",       +2,  0, -2, +1, +1, +1,  1,   0,     0,    0,      "1D6",  10,  5,    25},
    {2,     "2 Homme",       0,  0,  0,  0,  0,  0,  0,   0,     0,    0,      "1D8",   6, 10,    40},
    {3,     "3 Nain",        0, +2, +3,  0,  0, -2, -2,   0,     0,    0,      "1D6",  10,  6,    25},
    {4,     "4 obsidien",   -2, +6, +4, -1,  0, -1, -3,   0,     3,    0,      "1D4",  10,  5,    20},
    {5,     "5 Ork",        -1, +3, +1,  0, -2, -1,  2,   0,     0,    0,      "1D8",   7, 10,    40},
    {6,     "6 Sylphelin",  +1, -4, -3, +1,  0, +2, -8,   2,     0,    2,      "1D10",  5, 15,    60},
    {7,     "7 Troll",       0, +4, +2, -1, +1,  0,  0,   0,     0,    0,      "1D4",  10,  6,    20},
    {8,     "8 T'skrang",   +1,  0, +1,  0,  0, +1,  0,   0,     0,    0,      "1D6",   8,  5,    25},
    {0,     "0 Sans",        0,  0,  0,  0,  0,  0,  0,   0,     0,    0,      "1D0",   0,  0,     0},
}};
// clang-format on

const RaceRow* findRaceRow(float choice) {
  for (const RaceRow& row : raceTable) {
    if (static_cast<float>(row.choice) == choice) return &row;
  }
  return nullptr;
}

void applyRaceRow(CharacterRecord& record, const RaceRow& row) {
  // No limits: an adjusted value may fall below 2 or rise above 18.
  for (const Attribute& attribute : attributes) {
    record.*attribute.adjusted =
        record.*attribute.value + static_cast<float>(row.*attribute.raceModifier);
  }

  record.movementModifier = static_cast<float>(row.movementModifier);
  record.flightModifier = static_cast<float>(row.flightModifier);
  record.woundBonus = static_cast<float>(row.woundBonus);
  record.physicalDefenseBonus = static_cast<float>(row.physicalDefenseBonus);
  record.karmaDice = row.karmaDice;
  record.karmaCost = static_cast<float>(row.karmaCost);
  record.startingKarma = static_cast<float>(row.startingKarma);
  record.maximumKarma = static_cast<float>(row.maximumKarma);
}

Road chooseRace(Console& console, CharacterRecord& record) {
  console.setColor(kTitleColor);
  console.printText("Race", PrintSeparator::LineEnd);
  console.setColor(kMenuColor);
  for (const RaceRow& row : raceTable) console.printText(row.menuLine, PrintSeparator::LineEnd);
  console.printText(kRestartLine, PrintSeparator::LineEnd);
  console.setColor(kTitleColor);
  record.menuChoice = console.inputNumber("choix :");

  // The bonuses belong to the race being chosen now, whatever comes of it.
  record.woundBonus = 0;
  record.physicalDefenseBonus = 0;
  if (record.menuChoice == kRestartChoice) return Road::NewPass;

  // An answer that names no race is the character without one: otherwise
  // the adjustment would copy an earlier pass's adjusted values (or zeroes)
  // over the attributes just typed, and the sheet would mix two characters.
  const RaceRow* row = findRaceRow(record.menuChoice);
  applyRaceRow(record, row != nullptr ? *row : raceTable.back());
  return Road::Onward;
}

void askAdjustment(Console& console, CharacterRecord& record) {
  console.setColor(kAdjustmentColor);
  record.adjustChoice = console.inputNumber(kAdjustmentQuestion);
  if (record.adjustChoice != kAdjustChoice) return;
  for (const Attribute& attribute : attributes) record.*attribute.value = record.*attribute.adjusted;
}
