// The steps of a creation pass and the sheet, as the program flow calls them.
// Each works on the one record, passed by reference.
#pragma once

#include "console/console.h"
#include "creation/character_record.h"

void purchaseAttributes(Console& console, CharacterRecord& record);
// True when the player asked for a new pass (answer 9).
bool chooseRace(Console& console, CharacterRecord& record);
void askAdjustment(Console& console, CharacterRecord& record);
void showAttributeLevels(Console& console, CharacterRecord& record);
void showCharacterSheet(Console& console, CharacterRecord& record);
