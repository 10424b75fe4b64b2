// SPDX-License-Identifier: MIT
#include "creation/attribute_levels.h"

#include "creation/attributes.h"


// Brackets closed at the top: a value on a bound takes the lower level.
constexpr std::array<LevelRung, 9> levelLadder{{
    {3, 2},
    {6, 3},
    {9, 4},
    {12, 5},
    {15, 6},
    {18, 7},
    {21, 8},
    {24, 9},
    {27, 10},
}};

constexpr std::array<LevelDiceRow, 10> levelDiceTable{{
    {2, "1D4-1"},
    {3, "1D4"},
    {4, "1D6"},
    {5, "1D8"},
    {6, "1D10"},
    {7, "1D12"},
    {8, "2D6"},
    {9, "1D8+1D6"},
    {10, "1D10+1D6"},
    {11, "1D10+1D8"},
}};

float attributeLevel(float value, float highestLevel) {
  for (const LevelRung& rung : levelLadder) {
    if (rung.level >= highestLevel) break;
    if (value <= rung.upperBound) return rung.level;
  }
  // Above the attribute's last bound (or no number at all): the top rung.
  return highestLevel;
}

void lookUpLevelDice(CharacterRecord& record, float level) {
  for (const LevelDiceRow& row : levelDiceTable) {
    if (row.level == level) {
      record.levelDice = row.dice;
      return;
    }
  }
}

void showAttributeLevels(Console& console, CharacterRecord& record) {
  // The dexterity after the adjustment question: adjusted or as typed.
  record.movementIndex = record.dexterity + record.movementModifier;
  record.flightIndex = record.dexterity + record.flightModifier;

  // No colour of its own: the lines keep the adjustment question's. Each
  // is labelled with the attribute's question.
  for (const Attribute& attribute : attributes) {
    const float value = record.*attribute.value;
    record.*attribute.level = attributeLevel(value, attribute.highestLevel);
    console.printText(attribute.prompt, PrintSeparator::Comma);
    console.printNumber(value, PrintSeparator::Comma);
    console.printText("Niveau ", PrintSeparator::Comma);
    console.printNumber(record.*attribute.level, PrintSeparator::LineEnd);
  }
}
