// SPDX-License-Identifier: MIT
#include "creation/attribute_purchase.h"

#include <string_view>

#include "creation/attributes.h"

namespace {
constexpr int kPurchaseColor = 9;
constexpr int kTotalColor = 12;
constexpr float kPointBudget = 66;

constexpr std::string_view kWarning =
    "!un attribut doit être compris entre 2 et 18 pour être pris en compte dans le total";

}  // namespace

// One point more per step up to 11; from there the steps are 2, 2, 3, 3, 3,
// 2, 2. Kept as the table the players know, not as a rule of thumb.
constexpr std::array<AttributeCostRow, 17> attributeCostTable{{
    {2, -3},
    {3, -2},
    {4, -1},
    {5, 0},
    {6, 1},
    {7, 2},
    {8, 3},
    {9, 4},
    {10, 5},
    {11, 6},
    {12, 8},
    {13, 10},
    {14, 13},
    {15, 16},
    {16, 19},
    {17, 21},
    {18, 23},
}};

float attributeCost(float value) {
  for (const AttributeCostRow& row : attributeCostTable) {
    if (row.value == value) return row.cost;
  }
  return 0;
}

void purchaseAttributes(Console& console, CharacterRecord& record) {
  console.setColor(kPurchaseColor);
  record.pointPool = kPointBudget;
  console.printText(kWarning, PrintSeparator::LineEnd);
  // Every answer is kept as typed; only the values the table knows are paid.
  for (const Attribute& attribute : attributes) {
    const float value = console.inputNumber(attribute.prompt);
    record.*attribute.value = value;
    record.pointPool -= attributeCost(value);
  }
  console.setColor(kTotalColor);
  console.printText("Total :", PrintSeparator::Comma);
  console.printNumber(record.pointPool, PrintSeparator::LineEnd);
}
