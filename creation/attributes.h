// SPDX-License-Identifier: MIT
// The six attributes, in the order the purchase asks them, the level lines
// list them and the sheet shows them: each with its question, its sheet
// label, its fields in the record, its race modifier and its highest level.
// Every step that goes through the attributes goes through this table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "creation/character_record.h"

struct RaceRow;

struct Attribute {
  // The purchase's question, also the label of the attribute's level line.
  std::string_view prompt;
  // The sheet's label: 12 characters, so every value starts in column 13.
  std::string_view sheetLabel;
  float CharacterRecord::*value;
  float CharacterRecord::*adjusted;  // the value with the race's modifier
  float CharacterRecord::*level;
  int RaceRow::*raceModifier;
  float highestLevel;  // 10 or 11, see attribute_levels.h
  // Where the sheet keeps the attribute's level dice for a later line:
  // initiative rolls the dexterity's dice, recovery the toughness's.
  std::string CharacterRecord::*diceCopy;
};

extern const std::array<Attribute, 6> attributes;
