// SPDX-License-Identifier: MIT
// The derived characteristics of the sheet, each read from a table keyed by
// one attribute (or dexterity plus a race modifier), and mystic protection
// from a ladder of thresholds on willpower.
#pragma once

#include <array>
#include <string_view>

#include "creation/character_record.h"

inline constexpr int kFirstTableKey = 1;
inline constexpr int kLastTableKey = 30;
inline constexpr std::size_t kTableRows = kLastTableKey - kFirstTableKey + 1;

struct MovementRow {
  float key;
  float running;
  float combat;
};

struct ToughnessRow {
  float key;
  float lifePoints;
  float seriousWoundThreshold;
  float unconsciousnessThreshold;
  float recoveryRolls;
};

struct DefenseRow {
  float key;
  float defense;
};

struct CarryRow {
  float key;
  std::string_view carryLift;  // carrying/lifting capacity, point as decimal mark
};

// Every table has one row per key 1 to 30, in key order.
extern const std::array<MovementRow, kTableRows> movementTable;  // on foot and in flight
extern const std::array<ToughnessRow, kTableRows> toughnessTable;
extern const std::array<DefenseRow, kTableRows> defenseTable;  // physical, magic and social
extern const std::array<CarryRow, kTableRows> carryTable;

// Willpower above `above` gives at least `protection`; the first step
// holds for every willpower.
struct MysticProtectionStep {
  float above;
  float protection;
};

extern const std::array<MysticProtectionStep, 8> mysticProtectionLadder;

// The key (1 to 30) of the row a value reads. A whole value from 1 to 30 is
// its own row; any other value takes the next whole key up, held within 1
// to 30, so a sheet never shows a value left over from an earlier one.
int tableRow(float key);

void lookupMovement(CharacterRecord& record);
void lookupFlightMovement(CharacterRecord& record);
void computeMysticProtection(CharacterRecord& record);
void lookupToughness(CharacterRecord& record);
void lookupPhysicalDefense(CharacterRecord& record);
void lookupMagicDefense(CharacterRecord& record);
void lookupSocialDefense(CharacterRecord& record);
void lookupCarryLift(CharacterRecord& record);
