// SPDX-License-Identifier: MIT
// The attribute purchase: six typed attributes charged against a 66-point
// budget by the point-buy table. The budget is reported, never enforced.
#pragma once

#include <array>

#include "console/console.h"
#include "creation/character_record.h"

struct AttributeCostRow {
  float value;
  float cost;  // negative costs give points back to the pool
};

// The cost of every whole attribute value from 2 to 18, in value order.
extern const std::array<AttributeCostRow, 17> attributeCostTable;

// The cost of a value by exact equality with the table's values; a value
// with no row (below 2, above 18, or not whole) costs nothing.
float attributeCost(float value);

// Asks the six attributes in turn and charges each against the budget.
void purchaseAttributes(Console& console, CharacterRecord& record);
