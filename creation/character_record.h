// SPDX-License-Identifier: MIT
// The one character being built, for the whole run. Every number is a
// single-precision real, whole numbers included; texts are ASCII dice and
// carry texts. Nothing clears it between passes: a field keeps its value
// until a step assigns it again.
#pragma once

#include <string>

struct CharacterRecord {
  float pointPool = 0;

  float dexterity = 0;
  float strength = 0;
  float toughness = 0;
  float perception = 0;
  float willpower = 0;
  float charisma = 0;

  float adjustedDexterity = 0;
  float adjustedStrength = 0;
  float adjustedToughness = 0;
  float adjustedPerception = 0;
  float adjustedWillpower = 0;
  float adjustedCharisma = 0;

  float menuChoice = 0;  // last answer to the race menu or the level menu

  float woundBonus = 0;
  float physicalDefenseBonus = 0;
  float movementModifier = 0;
  float flightModifier = 0;
  std::string karmaDice;
  float karmaCost = 0;
  float startingKarma = 0;
  float maximumKarma = 0;
  float adjustChoice = 0;

  float movementIndex = 0;
  float flightIndex = 0;

  float dexterityLevel = 0;
  float strengthLevel = 0;
  float toughnessLevel = 0;
  float perceptionLevel = 0;
  float willpowerLevel = 0;
  float charismaLevel = 0;

  std::string levelDice;
  std::string initiativeDice;
  std::string recoveryDice;

  float runningMovement = 0;
  float combatMovement = 0;
  float flightRunningMovement = 0;
  float flightCombatMovement = 0;
  float mysticProtection = 0;
  float lifePoints = 0;
  float seriousWoundThreshold = 0;
  float unconsciousnessThreshold = 0;
  float recoveryRolls = 0;
  float physicalDefense = 0;
  float magicDefense = 0;
  float socialDefense = 0;
  std::string carryLift;

  float finalChoice = 0;
};
