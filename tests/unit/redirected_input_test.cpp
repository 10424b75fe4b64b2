// SPDX-License-Identifier: MIT
// The reader of a standard input that is a file or a pipe: bytes in, one key
// per byte out, lines ended the way any system writes them.
//
// Keys are written as typed characters standing for themselves, "<CR>" for
// Enter, "^C" and the like for the other control codes, "<n>" for a typed
// character n above 127. "|" in the input separates the pieces fed one after
// the other, all of them before any key is taken.
#include "plain/redirected_input.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string shown(const Key& k) {
  if (k.code == KeyCode::Char && k.value == 13) return "<CR>";
  if (k.code == KeyCode::Char && k.value < 32) return std::string{'^', char(k.value ^ 0x40)};
  if (k.code == KeyCode::Typed && k.value < 128) return std::string(1, char(k.value));
  if (k.code == KeyCode::Typed) {
    // Appended, not "<" + string: g++ 12 at -O3 reports a false overlap
    // for a one-letter literal plus a temporary string.
    std::string code = "<";
    code += std::to_string(k.value);
    return code + ">";
  }
  return "<other key>";
}

std::string keysOf(RedirectedInput& in) {
  std::string out;
  while (auto k = in.next(0)) out += shown(*k);
  return out;
}

void feedPieces(RedirectedInput& in, std::string_view pieces) {
  for (std::size_t start = 0;;) {
    const std::size_t bar = pieces.find('|', start);
    in.feed(pieces.substr(start, bar - start), 0);
    if (bar == std::string_view::npos) return;
    start = bar + 1;
  }
}

struct ReadCase {
  const char* name;
  std::string_view bytes;
  const char* keys;
};

const ReadCase kReads[] = {
    {"a line ended by LF", "10\n", "10<CR>"},
    {"a line ended by CR", "10\r", "10<CR>"},
    {"CR LF ends one line", "10\r\n7\r\n", "10<CR>7<CR>"},
    {"CR and LF fed apart still end one line", "10\r|\n7", "10<CR>7"},
    {"empty lines", "\n\n\r\r\n", "<CR><CR><CR><CR>"},
    {"LF CR ends two lines", "\n\r", "<CR><CR>"},
    {"a CR, then another byte, then LF", "\rx\n", "<CR>x<CR>"},
    {"control bytes keep their meaning", "\x03\x1b\t\x08", "^C^[^I^H"},
    {"a byte 0 is the character 254", std::string_view("1\0" "2", 3), "1<254>2"},
    {"bytes above 127 are typed", "\x82\xfd\xff", "<130><253><255>"},
    {"pieces keep their order", "1|2|3\n", "123<CR>"},
    {"an empty piece changes nothing", "1||\n", "1<CR>"},
};

TEST(RedirectedInput, GivesOneKeyPerByte) {
  for (const ReadCase& c : kReads) {
    RedirectedInput in;
    feedPieces(in, c.bytes);
    EXPECT_EQ(keysOf(in), c.keys) << c.name;
    EXPECT_FALSE(in.deadline()) << c.name << ": no key is left unfinished";
  }
}

TEST(RedirectedInput, KeysTakenBetweenFeedsComeInOrder) {
  RedirectedInput in;
  in.feed("12", 0);
  EXPECT_EQ(shown(*in.next(0)), "1");
  in.feed("3\r", 0);  // fed while "2" still waits
  EXPECT_EQ(keysOf(in), "23<CR>");
  in.feed("\n45", 0);  // fed once all was taken; the LF belongs to the CR
  EXPECT_EQ(keysOf(in), "45");
}

TEST(RedirectedInput, ClearDropsWhatWaits) {
  RedirectedInput in;
  in.feed("12\r", 0);
  EXPECT_EQ(shown(*in.next(0)), "1");
  in.clear();
  EXPECT_FALSE(in.next(0));
  in.feed("3", 0);
  EXPECT_EQ(keysOf(in), "3");

  // After a clear reading starts afresh: a LF no longer belongs to the CR
  // taken before it.
  in.feed("\r", 0);
  EXPECT_EQ(keysOf(in), "<CR>");
  in.clear();
  in.feed("\n", 0);
  EXPECT_EQ(keysOf(in), "<CR>");
}

}  // namespace
