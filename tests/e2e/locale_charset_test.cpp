// SPDX-License-Identifier: MIT
// The locale's character set: in a Latin-1 locale the screen is written in
// Latin-1, one byte a character, and a byte typed in it is the character it
// stands for; the transcript follows the same rule. Every other locale, the
// C locale included, gets UTF-8. The Latin-1 locale is made for the test
// with localedef from Debian's locales, into a folder of its own.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "processes.h"
#include "program_runs.h"
#include "tmux_session.h"
#include "tests/support/pty_program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLatin1Locale = "fr_FR.ISO-8859-1";

// The folder for LOCPATH that holds fr_FR.ISO-8859-1, made once.
const fs::path& latin1Locales() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("quelmar-locales-" + std::to_string(::getpid()));
    fs::create_directories(d);
    const Finished made = runProgram(
        {"localedef", "-i", "fr_FR", "-f", "ISO-8859-1", (d / kLatin1Locale).string()},
        {.deadline = Milliseconds(60000)});
    if (made.status != 0 || !fs::exists(d / kLatin1Locale)) {
      ADD_FAILURE() << "localedef could not make " << kLatin1Locale
                    << " (apt-get install locales): " << made.err;
    }
    return d;
  }();
  return dir;
}

std::vector<std::string> latin1Environment() {
  return {"TERM=xterm-256color", "NO_COLOR", "LANG", "LC_CTYPE",
          "LC_ALL=" + std::string(kLatin1Locale), "LOCPATH=" + latin1Locales().string()};
}

bool hasUtf8(std::string_view bytes) { return bytes.find('\xc3') != std::string_view::npos; }

TEST(LocaleCharset, ALatin1TerminalShowsAndTypesLatin1) {
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = latin1Environment()}, {});
  ASSERT_TRUE(terminal.waitFor("Dext\xe9rit\xe9 ")) << testing::PrintToString(terminal.output());
  EXPECT_NE(terminal.output().find("\xeatre compris entre 2 et 18"), std::string::npos);
  EXPECT_FALSE(hasUtf8(terminal.output()));
  // A typed é is the letter é: shown as one byte after the question, and
  // no number, so the line is refused.
  const std::size_t typedFrom = terminal.output().size();
  terminal.send("\xe9");
  ASSERT_TRUE(terminal.waitFor("\xe9", typedFrom));
  terminal.send("\r");
  EXPECT_TRUE(terminal.waitFor("Recommencer depuis le d\xe9" "but", typedFrom));
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  EXPECT_FALSE(hasUtf8(terminal.output()));
}

TEST(LocaleCharset, TheTranscriptFollowsTheLocale) {
  const std::string input = (latin1Locales() / "answers").string();
  std::ofstream(input, std::ios::binary) << "10\r10\r10\r10\r10\r10\r2\r1\r2\r1\r";
  std::vector<std::string> environment = {"LC_ALL=" + std::string(kLatin1Locale),
                                          "LOCPATH=" + latin1Locales().string(), "TERM=xterm"};
  const Finished latin1 = runProgram({quelmarBinary()}, {.input = input,
                                                         .deadline = kRunDeadline,
                                                         .environment = environment});
  ASSERT_EQ(latin1.status, 0);
  EXPECT_NE(latin1.out.find("Dext\xe9rit\xe9 10\n"), std::string::npos) << latin1.out;
  EXPECT_FALSE(hasUtf8(latin1.out));

  // The C locale and a UTF-8 one: UTF-8.
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    const Finished utf8 = runProgram(
        {quelmarBinary()},
        {.input = input, .deadline = kRunDeadline, .environment = std::vector<std::string>{
                                                        "LC_ALL=" + std::string(locale),
                                                        "TERM=xterm"}});
    ASSERT_EQ(utf8.status, 0);
    EXPECT_NE(utf8.out.find("Dext\xc3\xa9rit\xc3\xa9 10\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
