// SPDX-License-Identifier: MIT
// The character sheet: one cleared screen with the six attributes, their
// levels and level dice, then every derived characteristic in coloured
// groups. The lookups of the derived tables run on the way, each just
// before the lines that show its results.
#pragma once

#include "console/console.h"
#include "creation/character_record.h"

void showCharacterSheet(Console& console, CharacterRecord& record);
