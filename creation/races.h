// SPDX-License-Identifier: MIT
// The race menu and the racial adjustment: one row of the race table gives
// the adjusted attributes, the movement modifiers, the sheet's two bonuses
// and the karma values; a second question decides whether the adjusted
// attributes replace the typed ones.
#pragma once

#include <array>
#include <string_view>

#include "console/console.h"
#include "creation/character_record.h"
#include "creation/road.h"

struct RaceRow {
  int choice;  // the number typed to pick the row
  std::string_view menuLine;
  int dexterityModifier;
  int strengthModifier;
  int toughnessModifier;
  int perceptionModifier;
  int willpowerModifier;
  int charismaModifier;
  int movementModifier;  // added to dexterity for the movement on foot
  int flightModifier;    // added to dexterity for the movement in flight
  int woundBonus;
  int physicalDefenseBonus;
  std::string_view karmaDice;
  int karmaCost;
  int startingKarma;
  int maximumKarma;
};

// The races in menu order; the last row is the character without a race.
extern const std::array<RaceRow, 9> raceTable;

// The row whose choice equals the answer exactly, or null.
const RaceRow* findRaceRow(float choice);

// Writes the row's adjusted attributes, modifiers, bonuses and karma values.
void applyRaceRow(CharacterRecord& record, const RaceRow& row);

// The race menu and its answer, which fills the record from its row.
// NewPass when the player asked for a new pass (answer 9), otherwise Onward.
Road chooseRace(Console& console, CharacterRecord& record);

// The adjustment question: answer 1 puts the adjusted attributes in place
// of the typed ones.
void askAdjustment(Console& console, CharacterRecord& record);
