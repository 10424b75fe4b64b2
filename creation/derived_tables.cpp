// SPDX-License-Identifier: MIT
#include "creation/derived_tables.h"

#include <cmath>
#include <limits>

namespace {
template <typename Row>
constexpr bool keysRunInOrder(const std::array<Row, kTableRows>& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].key != static_cast<float>(kFirstTableKey + static_cast<int>(i))) return false;
  }
  return true;
}

template <typename Row>
const Row& rowFor(const std::array<Row, kTableRows>& table, float key) {
  return table[static_cast<std::size_t>(tableRow(key) - kFirstTableKey)];
}
}  // namespace

// The values are the game's own, irregular where it is: row 18 of the
// movements holds 42, not 43; the unconsciousness threshold jumps from 36 to
// 39 between rows 20 and 21.
constexpr std::array<MovementRow, kTableRows> movementTable{{
    {1, 25, 13},    {2, 28, 14},    {3, 30, 15},    {4, 32, 16},    {5, 35, 18},
    {6, 38, 19},    {7, 40, 20},    {8, 43, 22},    {9, 48, 24},    {10, 50, 25},
    {11, 54, 27},   {12, 57, 29},   {13, 60, 30},   {14, 65, 33},   {15, 70, 35},
    {16, 75, 38},   {17, 80, 40},   {18, 85, 42},   {19, 90, 45},   {20, 100, 50},
    {21, 110, 55},  {22, 120, 60},  {23, 130, 65},  {24, 140, 70},  {25, 150, 75},
    {26, 160, 80},  {27, 170, 85},  {28, 180, 90},  {29, 200, 100}, {30, 220, 110},
}};

// Life points, serious-wound threshold, unconsciousness threshold, recovery rolls.
constexpr std::array<ToughnessRow, kTableRows> toughnessTable{{
    {1, 19, 3, 10, 0.5f}, {2, 20, 4, 11, 0.5f}, {3, 22, 4, 13, 1},  {4, 23, 5, 14, 1},
    {5, 24, 5, 15, 1},    {6, 26, 6, 17, 1},    {7, 27, 6, 18, 1},  {8, 28, 7, 19, 2},
    {9, 30, 7, 21, 2},    {10, 31, 8, 22, 2},   {11, 32, 8, 24, 2}, {12, 34, 9, 26, 2},
    {13, 35, 9, 27, 2},   {14, 36, 10, 28, 3},  {15, 38, 10, 29, 3}, {16, 39, 11, 31, 3},
    {17, 40, 11, 32, 3},  {18, 42, 12, 34, 3},  {19, 43, 12, 35, 3}, {20, 44, 13, 36, 4},
    {21, 46, 13, 39, 4},  {22, 47, 13, 40, 4},  {23, 48, 14, 41, 4}, {24, 50, 14, 43, 4},
    {25, 51, 15, 44, 4},  {26, 52, 15, 45, 5},  {27, 54, 15, 47, 5}, {28, 55, 16, 48, 5},
    {29, 56, 16, 49, 5},  {30, 58, 17, 51, 5},
}};

constexpr std::array<DefenseRow, kTableRows> defenseTable{{
    {1, 2},   {2, 3},   {3, 3},   {4, 4},   {5, 4},   {6, 4},   {7, 5},   {8, 5},
    {9, 6},   {10, 6},  {11, 7},  {12, 7},  {13, 7},  {14, 8},  {15, 8},  {16, 9},
    {17, 9},  {18, 10}, {19, 10}, {20, 10}, {21, 11}, {22, 11}, {23, 12}, {24, 12},
    {25, 13}, {26, 13}, {27, 13}, {28, 14}, {29, 14}, {30, 15},
}};

constexpr std::array<CarryRow, kTableRows> carryTable{{
    {1, "5/10"},     {2, "7.5/15"},   {3, "10/20"},    {4, "12.5/25"},  {5, "15/30"},
    {6, "17.5/35"},  {7, "20/40"},    {8, "25/50"},    {9, "30/60"},    {10, "35/70"},
    {11, "40/80"},   {12, "45/90"},   {13, "50/100"},  {14, "55/110"},  {15, "65/130"},
    {16, "75/150"},  {17, "90/180"},  {18, "105/210"}, {19, "120/240"}, {20, "140/280"},
    {21, "165/330"}, {22, "195/390"}, {23, "225/450"}, {24, "265/530"}, {25, "305/610"},
    {26, "360/720"}, {27, "415/830"}, {28, "485/970"}, {29, "545/1090"}, {30, "655/1310"},
}};

static_assert(keysRunInOrder(movementTable));
static_assert(keysRunInOrder(toughnessTable));
static_assert(keysRunInOrder(defenseTable));
static_assert(keysRunInOrder(carryTable));

// Each step that the willpower passes overrides the one before: up to 10
// gives 0, above 10 gives 1, and so on every three points up to above 28.
constexpr std::array<MysticProtectionStep, 8> mysticProtectionLadder{{
    {-std::numeric_limits<float>::infinity(), 0},
    {10, 1},
    {13, 2},
    {16, 3},
    {19, 4},
    {22, 5},
    {25, 6},
    {28, 7},
}};

int tableRow(float key) {
  // The comparisons are written so that a value that is no number at all
  // falls to the first row.
  if (!(key > static_cast<float>(kFirstTableKey))) return kFirstTableKey;
  if (key > static_cast<float>(kLastTableKey - 1)) return kLastTableKey;
  return static_cast<int>(std::ceil(key));
}

void lookupMovement(CharacterRecord& record) {
  const MovementRow& row = rowFor(movementTable, record.movementIndex);
  record.runningMovement = row.running;
  record.combatMovement = row.combat;
}

// Flight reads the same rows as movement on foot, by its own index.
void lookupFlightMovement(CharacterRecord& record) {
  const MovementRow& row = rowFor(movementTable, record.flightIndex);
  record.flightRunningMovement = row.running;
  record.flightCombatMovement = row.combat;
}

void computeMysticProtection(CharacterRecord& record) {
  float protection = mysticProtectionLadder.front().protection;
  for (const MysticProtectionStep& step : mysticProtectionLadder) {
    if (record.willpower > step.above) protection = step.protection;
  }
  record.mysticProtection = protection;
}

void lookupToughness(CharacterRecord& record) {
  const ToughnessRow& row = rowFor(toughnessTable, record.toughness);
  record.lifePoints = row.lifePoints;
  record.seriousWoundThreshold = row.seriousWoundThreshold;
  record.unconsciousnessThreshold = row.unconsciousnessThreshold;
  record.recoveryRolls = row.recoveryRolls;
}

// The three defences share one table; only their keys differ.
void lookupPhysicalDefense(CharacterRecord& record) {
  record.physicalDefense = rowFor(defenseTable, record.dexterity).defense;
}

void lookupMagicDefense(CharacterRecord& record) {
  record.magicDefense = rowFor(defenseTable, record.perception).defense;
}

void lookupSocialDefense(CharacterRecord& record) {
  record.socialDefense = rowFor(defenseTable, record.charisma).defense;
}

void lookupCarryLift(CharacterRecord& record) {
  record.carryLift = rowFor(carryTable, record.strength).carryLift;
}
