// SPDX-License-Identifier: MIT
// The call-site address of a fatal report: a 16-bit digest of the calling
// source file's name and the line of the call, both in four uppercase
// hexadecimal digits, whichever way the call site was taken.
#include <gtest/gtest.h>

#include <string>

#include "console/call_site.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/run_end.h"
#include "tests/unit/fake_backend.h"

namespace {

TEST(CallSiteAddress, DigestsTheFileNameAndShowsTheLine) {
  // The digests were worked out apart from the program (h = h * 31 + byte,
  // modulo 65536); the first two are the addresses a piped run that ends at
  // the first attribute or at the race menu shows.
  struct Case {
    const char* file;
    unsigned line;
    const char* address;
  };
  const Case cases[] = {
      {"attribute_purchase.cpp", 52, "E3F9:0034"},
      {"races.cpp", 61, "C977:003D"},
      {"/home/player/quelmar/creation/races.cpp", 61, "C977:003D"},  // folders do not count
      {"creation/program_flow.cpp", 0xABCD, "4C3E:ABCD"},
      {"a", 0x12345, "0061:2345"},  // the line keeps its low 16 bits
      {"", 1, "0000:0001"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Console::callSiteAddress({c.file, c.line}), c.address) << c.file << ':' << c.line;
}

TEST(CallSiteAddress, BothWaysOfTakingTheCallSiteAgree) {
  const CallSite builtins = CallSite::fromBuiltins(); const unsigned line = __LINE__;
  EXPECT_EQ(builtins.line, line);
  EXPECT_EQ(Console::callSiteAddress(builtins), Console::callSiteAddress({__FILE__, line}));

  const CallSite current = CallSite::current(); const unsigned currentLine = __LINE__;
  EXPECT_EQ(Console::callSiteAddress(current), Console::callSiteAddress({__FILE__, currentLine}));
#if defined(__cpp_lib_source_location)
  const CallSite a = CallSite::fromBuiltins(), b = CallSite::fromLocation(std::source_location::current());
  EXPECT_EQ(Console::callSiteAddress(a), Console::callSiteAddress(b));
#endif
}

// The console's default argument takes the call site of its caller, not a
// line inside the console.
TEST(CallSiteAddress, AFatalReportNamesTheLineThatCalledTheConsole) {
  FakeBackend backend;
  Console console(backend);
  console.locate(2, 1);
  unsigned line = 0;
  try {
    line = __LINE__; console.setColor(40);
    FAIL() << "setColor(40) did not end the run";
  } catch (const RunEnded&) {
  }
  std::string report = cp437::toUtf8(console.screen().rowText(3));
  report = report.substr(0, report.find_last_not_of(' ') + 1);
  EXPECT_EQ(report, "Appel de fonction interdit dans module CREATION à l'adresse " +
                        Console::callSiteAddress({__FILE__, line}));
}

}  // namespace
