// SPDX-License-Identifier: MIT
// The signs of a screen reader at the start, one table: each sign alone,
// the first of several, the look-alikes that are no sign.
#include "app/screen_reader_sign.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// One simulated machine and the sign expected from it. A variable missing from `environment` is
// unset, while one mapped to "" is set but empty, and the table has rows for both.
struct Case {
  const char* what;
  std::map<std::string, std::string> environment;
  std::set<std::string> files;
  // Matched by whole name, so a row holding only "orcad" answers no when asked for "orca".
  std::set<std::string> programs;
  // Empty when the row must give no sign.
  const char* sign;
};

TEST(ScreenReaderSign, TableOfStarts) {
  const Case cases[] = {
      {"nothing", {}, {}, {}, ""},
      {"the desktop's accessibility on", {{"ACCESSIBILITY_ENABLED", "1"}}, {}, {},
       "ACCESSIBILITY_ENABLED=1"},
      {"the desktop's accessibility off", {{"ACCESSIBILITY_ENABLED", "0"}}, {}, {}, ""},
      {"set but empty", {{"ACCESSIBILITY_ENABLED", ""}}, {}, {}, ""},
      {"Orca running on an X desktop", {{"DISPLAY", ":0"}}, {}, {"orca"}, "Orca"},
      {"Orca running on a Wayland desktop", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, {"orca"},
       "Orca"},
      {"Orca of another desktop: not looked for off a desktop", {}, {}, {"orca"}, ""},
      {"a desktop's name set but empty", {{"DISPLAY", ""}}, {}, {"orca"}, ""},
      {"another program", {{"DISPLAY", ":0"}}, {}, {"orcad", "speech-dispatcher"}, ""},
      {"speakup in the kernel", {}, {"/sys/accessibility/speakup/synth"}, {}, "speakup"},
      {"the desktop's word first", {{"ACCESSIBILITY_ENABLED", "1"}},
       {"/sys/accessibility/speakup/synth"}, {"orca"}, "ACCESSIBILITY_ENABLED=1"},
      {"Qt's own switch is no sign", {{"QT_ACCESSIBILITY", "1"}}, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three lookups capture the row by reference, so `signs` must not outlive this pass of the
    // loop.
    const StartSigns signs{
        .environment = [&](const char* name) -> const char* {
          // Looked up with find because the row is const and an absent name must come back as
          // null, as getenv gives it, not as "". The pointer returned is into the row's own
          // string, which lasts as long as `cases`.
          const auto found = c.environment.find(name);
          return found == c.environment.end() ? nullptr : found->second.c_str();
        },
        .exists = [&](const char* path) { return c.files.count(path) > 0; },
        .running = [&](const char* name) { return c.programs.count(name) > 0; },
    };
    EXPECT_EQ(screenReaderSign(signs), c.sign);
  }
}

TEST(ScreenReaderSign, TheNoteNamesTheSignAndTheLineMode) {
  const std::string note = screenReaderNote("Orca");
  EXPECT_NE(note.find("(Orca)"), std::string::npos) << note;
  EXPECT_NE(note.find("quelmar --lignes"), std::string::npos) << note;
  EXPECT_EQ(note.substr(note.size() - 2), "\r\n");
  // The first line feed is also the last byte, so no other can come before it.
  EXPECT_EQ(note.find('\n'), note.size() - 1) << "one line";
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the "c" of
  // "cran" would join \xa9.
  EXPECT_NE(note.find("\xc3\xa9" "cran"), std::string::npos) << "UTF-8 by default";
}

// A terminal in Latin-1 or Latin-9 gets its "é" as one byte: UTF-8 would
// show there as two letters.
TEST(ScreenReaderSign, TheNoteIsInTheTerminalsCharacterSet) {
  // "é" is the byte E9 in both sets, so one expectation serves the two.
  for (const cp437::Charset charset : {cp437::Charset::Latin1, cp437::Charset::Latin9}) {
    const std::string note = screenReaderNote("Orca", charset);
    EXPECT_NE(note.find("\xe9" "cran"), std::string::npos) << note;
    // C3 is the first byte of "é" in UTF-8; finding none shows that no "é" was left unconverted
    // elsewhere in the note.
    EXPECT_EQ(note.find('\xc3'), std::string::npos) << note;
  }
}

}  // namespace
