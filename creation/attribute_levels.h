// SPDX-License-Identifier: MIT
// Attribute levels ("Niveau") and their dice: a ladder of brackets three
// points wide gives each attribute's level, and each level has a dice text.
#pragma once

#include <array>
#include <string_view>

#include "console/console.h"
#include "creation/character_record.h"

// Dexterity, perception, willpower and charisma stop at level 10; strength
// and toughness go one rung further.
inline constexpr float kAgileAttributeHeight = 10;
inline constexpr float kSturdyAttributeHeight = 11;

// A value up to `upperBound` (bound included) takes `level`.
struct LevelRung {
  float upperBound;
  float level;
};

// The rungs below the top level, lowest first. A value above every rung
// whose level is under the attribute's height takes the height itself.
extern const std::array<LevelRung, 9> levelLadder;

struct LevelDiceRow {
  float level;
  std::string_view dice;
};

// One dice text for every whole level from 2 to 11.
extern const std::array<LevelDiceRow, 10> levelDiceTable;

// The level of a value, from 2 up to `highestLevel` (10 or 11).
float attributeLevel(float value, float highestLevel);

// Sets `levelDice` to the text of the level that equals `level`; a level
// with no row leaves the previous text.
void lookUpLevelDice(CharacterRecord& record, float level);

// Sets the movement and flight indexes and each attribute's level, and
// prints one line per attribute with its level.
void showAttributeLevels(Console& console, CharacterRecord& record);
