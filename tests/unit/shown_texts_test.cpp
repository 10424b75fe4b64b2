// SPDX-License-Identifier: MIT
// Every text the program can show is made of characters the code page has:
// one it lacks ("À", "Œ") would be drawn as "?" without a word. The screens
// are run, every path of the flow and every message of the console, on a
// console that counts the characters it could not draw; the strings of the
// tables, whichever rows a run reaches, are checked one by one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/run_end.h"
#include "creation/attribute_levels.h"
#include "creation/attributes.h"
#include "creation/derived_tables.h"
#include "creation/program_flow.h"
#include "creation/program_run.h"
#include "creation/races.h"
#include "fake_backend.h"

namespace {

// The characters of a text the code page lacks.
std::size_t missingIn(std::string_view utf8) {
  std::size_t missing = 0;
  cp437::fromUtf8(utf8, &missing);
  return missing;
}

TEST(ShownTexts, TheCountOfMissingCharactersSeesEachOne) {
  struct Case {
    std::string_view utf8;
    std::size_t missing;
  };
  const Case cases[] = {
      {"Dextérité : ça, è, ê, ï, ô, ü, É, Ç", 0},
      {"À pied", 1},
      {"Ê Œ œ", 3},
      {"\xc3", 1},        // cut short
      {"a\xffz", 1},      // no UTF-8
      {"\xe2\x82\xac", 1},  // the euro sign
  };
  for (const Case& c : cases) EXPECT_EQ(missingIn(c.utf8), c.missing) << c.utf8;
}

// A backend whose run stands on a terminal: the abnormal end shows its
// message and waits for a key.
class InteractiveBackend : public FakeBackend {
 public:
  bool interactive() const override { return true; }
  std::optional<Key> waitAnyKey() override { return Key::ch('x'); }
};

struct Session {
  std::string name;
  std::vector<Key> keys;  // the input ends after them
  bool interactive = false;
};

void typeLine(std::vector<Key>& keys, std::string_view text) {
  for (char c : text) keys.push_back(Key::ch(static_cast<unsigned char>(c)));
  keys.push_back(Key::ch(13));
}

// Six attributes, a race and the adjustment, the level menu, the final menu.
std::vector<Key> pass(std::string_view race, std::string_view adjust, std::string_view level,
                      std::string_view final) {
  std::vector<Key> keys;
  for (int i = 0; i < 6; ++i) typeLine(keys, "10");
  typeLine(keys, race);
  typeLine(keys, adjust);
  typeLine(keys, level);
  typeLine(keys, final);
  return keys;
}

std::vector<Session> sessions() {
  std::vector<Session> all;
  // Every race, both adjustments, to the sheet and the farewell.
  for (const RaceRow& row : raceTable) {
    const std::string race(row.menuLine.substr(0, 1));
    for (const char* adjust : {"1", "2"})
      all.push_back({"race " + race + ", adjustment " + adjust, pass(race, adjust, "2", "1")});
  }
  // Every restart: at the race menu, the level menu and the final menu.
  {
    std::vector<Key> keys;
    for (int i = 0; i < 6; ++i) typeLine(keys, "10");
    typeLine(keys, "9");
    for (const Key& k : pass("2", "1", "1", "")) keys.push_back(k);
    keys.resize(keys.size() - 1);  // the final menu's empty line left out
    for (const Key& k : pass("6", "1", "2", "2")) keys.push_back(k);
    for (const Key& k : pass("3", "2", "2", "1")) keys.push_back(k);
    all.push_back({"every restart", keys});
  }
  // Lines refused and values outside the purchase: every message; no race
  // named, neither adjustment answer, any final answer but 2, a new pass.
  {
    std::vector<Key> keys;
    for (const char* line : {"abc", "1e99999", "12a", "-", "1", "19", "-5", "2.5", "18", "",
                             "12345", "7", "2", "2", "5"})
      typeLine(keys, line);
    all.push_back({"refused lines and odd values", keys});
  }
  // The legend, the break key, the input's end inside a question.
  {
    std::vector<Key> keys;
    keys.push_back(Key::ch(Control::CtrlT));
    typeLine(keys, "10");
    keys.push_back(Key::ch('1'));
    keys.push_back(Key::ch(Control::CtrlC));
    all.push_back({"the legend and the break key", keys});
    all.push_back({"the break key on a terminal", keys, true});
  }
  {
    std::vector<Key> keys;
    typeLine(keys, "10");
    keys.push_back(Key::ch('1'));
    all.push_back({"the input ends inside a question", keys});
    all.push_back({"the input ends inside a question, on a terminal", keys, true});
  }
  return all;
}

TEST(ShownTexts, EveryScreenOfEveryPathIsInTheCodePage) {
  for (const Session& s : sessions()) {
    SCOPED_TRACE(s.name);
    FakeBackend plain;
    InteractiveBackend terminal;
    FakeBackend& backend = s.interactive ? terminal : plain;
    for (const Key& key : s.keys) backend.queue(key);
    Console console(backend);
    const RunOutcome outcome = runProgram(console);
    EXPECT_FALSE(outcome.memoryRanOut);
    EXPECT_EQ(backend.keysLeft(), 0u) << "the session ended before its last key";
    EXPECT_EQ(console.missingGlyphs(), 0u);
  }
}

// A call the screen refuses ends with the fatal report, whose words are the
// console's own.
TEST(ShownTexts, TheFatalReportIsInTheCodePage) {
  for (const bool interactive : {false, true}) {
    FakeBackend plain;
    InteractiveBackend terminal;
    Console console(interactive ? static_cast<FakeBackend&>(terminal) : plain);
    EXPECT_THROW(console.setColor(kHighestColor + 1), RunEnded);
    EXPECT_EQ(console.missingGlyphs(), 0u);
  }
}

TEST(ShownTexts, EveryStringOfTheTablesIsInTheCodePage) {
  // The out-of-memory report is written as it stands: its words between
  // line ends.
  std::vector<std::string> texts = {std::string(kVersionText)};
  for (const std::string_view words : {kOutOfMemoryReport, kOutOfMemoryLines}) {
    std::string report(words);
    std::erase_if(report, [](char c) { return c == '\r' || c == '\n'; });
    texts.push_back(report);
  }
  for (const RaceRow& row : raceTable) {
    texts.emplace_back(row.menuLine);
    texts.emplace_back(row.karmaDice);
  }
  for (const Attribute& attribute : attributes) {
    texts.emplace_back(attribute.prompt);
    texts.emplace_back(attribute.sheetLabel);
  }
  for (const LevelDiceRow& row : levelDiceTable) texts.emplace_back(row.dice);
  for (const CarryRow& row : carryTable) texts.emplace_back(row.carryLift);
  for (const std::string& text : texts) EXPECT_EQ(missingIn(text), 0u) << text;
}

}  // namespace
