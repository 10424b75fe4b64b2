// SPDX-License-Identifier: MIT
#include "creation/program_flow.h"

#include <string>

#include "creation/attribute_levels.h"
#include "creation/attribute_purchase.h"
#include "creation/character_sheet.h"
#include "creation/races.h"

namespace {
constexpr auto kLine = PrintSeparator::LineEnd;
constexpr int kTitleColor = 19;
constexpr int kAuthorColor = 24;
constexpr int kLevelMenuColor = 14;
constexpr int kFinalMenuColor = 5;
constexpr int kFinalDigitsColor = 9;
constexpr int kThanksColor = 10;
constexpr int kContactColor = 13;
constexpr std::string_view kContactAddress = "quelmar@example.org";
}  // namespace

void ProgramFlow::run() {
  showTitle();
  for (;;) {
    if (creationPass() == Road::NewPass) continue;
    Road road = levelMenu();
    if (road == Road::NewPass) continue;
    if (road == Road::Sheet) {
      showCharacterSheet(console_, record_);
      road = finalMenu();
      if (road == Road::NewPass) continue;
    }
    farewell();
    return;
  }
}

void ProgramFlow::showTitle() {
  console_.clearScreen();
  console_.setColor(kTitleColor);
  console_.printText(kVersionText, kLine);
  console_.setColor(kAuthorColor);
  console_.printText("Programe de Tobrel", kLine);
}

Road ProgramFlow::creationPass() {
  purchaseAttributes(console_, record_);
  if (chooseRace(console_, record_) == Road::NewPass) return Road::NewPass;
  askAdjustment(console_, record_);
  showAttributeLevels(console_, record_);
  return Road::Onward;
}

Road ProgramFlow::levelMenu() {
  console_.setColor(kLevelMenuColor);
  console_.printText("1 deb", kLine);
  console_.printText("2 suite", kLine);
  console_.printText("3 quit", kLine);
  record_.menuChoice = console_.inputNumber("Choix :");
  if (record_.menuChoice == 1) return Road::NewPass;
  if (record_.menuChoice == 3) return Road::Farewell;
  return Road::Sheet;
}

Road ProgramFlow::finalMenu() {
  console_.setColor(kFinalMenuColor);
  console_.locate(21, 3);
  console_.printText("quit   debut   ", kLine);
  console_.setColor(kFinalDigitsColor);
  console_.locate(21, 1);
  console_.printText("1", kLine);
  console_.locate(21, 8);
  console_.printText("2", kLine);
  record_.finalChoice = console_.inputNumber("", Console::Mark::QuestionMark);
  return record_.finalChoice == 2 ? Road::NewPass : Road::Farewell;
}

void ProgramFlow::farewell() {
  console_.setColor(kThanksColor);
  console_.locate(23, 1);
  std::string thanks = "Merci d'avoir utilisé ";
  thanks += kVersionText;
  console_.printText(thanks, kLine);
  console_.setColor(kContactColor);
  console_.locate(24, 1);
  std::string contact = "Pour Tout contact écrivez moi à: ";
  contact += kContactAddress;
  console_.printText(contact, kLine);
}
