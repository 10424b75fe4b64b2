// SPDX-License-Identifier: MIT
#include "creation/attributes.h"

#include "creation/attribute_levels.h"
#include "creation/races.h"

using R = CharacterRecord;

// Steps reach the record through these member pointers, as in record.*attribute.value, so a row
// must pair fields of the same attribute. The height caps the level: a strength of 28 reaches 11,
// a dexterity of 28 stops at 10. A null last entry tells the sheet that no later line needs that
// row's dice.
const std::array<Attribute, 6> attributes{{
    {"Dextérité ", "Dextérité : ", &R::dexterity, &R::adjustedDexterity, &R::dexterityLevel,
     &RaceRow::dexterityModifier, kAgileAttributeHeight, &R::initiativeDice},
    {"Force ", "Force :     ", &R::strength, &R::adjustedStrength, &R::strengthLevel,
     &RaceRow::strengthModifier, kSturdyAttributeHeight, nullptr},
    {"Endurance ", "Endurance : ", &R::toughness, &R::adjustedToughness, &R::toughnessLevel,
     &RaceRow::toughnessModifier, kSturdyAttributeHeight, &R::recoveryDice},
    {"Perception ", "Perception :", &R::perception, &R::adjustedPerception, &R::perceptionLevel,
     &RaceRow::perceptionModifier, kAgileAttributeHeight, nullptr},
    {"Volonté ", "Volonté :   ", &R::willpower, &R::adjustedWillpower, &R::willpowerLevel,
     &RaceRow::willpowerModifier, kAgileAttributeHeight, nullptr},
    {"Charisme ", "Charisme :  ", &R::charisma, &R::adjustedCharisma, &R::charismaLevel,
     &RaceRow::charismaModifier, kAgileAttributeHeight, nullptr},
}};
