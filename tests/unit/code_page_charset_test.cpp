// SPDX-License-Identifier: MIT
// The code page in a terminal's character set: the locale's codeset names
// the set, each glyph goes out as one byte of it (the same letter, its
// nearest letter, or "?"), and a typed byte of it is the code page's
// character; the key decoder reads a Latin-1 keyboard so.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vt/key_decoder.h"

namespace {

using cp437::Charset;

TEST(CodePageCharset, TheCodesetNamesTheSet) {
  EXPECT_EQ(cp437::charsetNamed("ISO-8859-1"), Charset::Latin1);
  EXPECT_EQ(cp437::charsetNamed("ISO-8859-15"), Charset::Latin9);
  for (const std::string_view other : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-2", "KOI8-R", ""}) {
    EXPECT_EQ(cp437::charsetNamed(other), Charset::Utf8) << other;
  }
}

TEST(CodePageCharset, GlyphsInASingleByteSet) {
  struct Case {
    std::uint8_t code;
    std::string_view latin1;
    std::string_view latin9;
  };
  const Case cases[] = {
      {'A', "A", "A"},          {0, " ", " "},            // code 0 draws a blank
      {130, "\xe9", "\xe9"},    {133, "\xe0", "\xe0"},    {136, "\xea", "\xea"},  // é à ê
      {128, "\xc7", "\xc7"},    {225, "\xdf", "\xdf"},    {230, "\xb5", "\xb5"},  // Ç ß µ
      {171, "\xbd", "?"},       {172, "\xbc", "?"},       // ½ ¼: not in -15
      {224, "a", "a"},          {227, "p", "p"},          {234, "O", "O"},        // α π Ω
      {159, "f", "f"},          {158, "P", "P"},          // ƒ ₧
      {1, "?", "?"},            {196, "?", "?"},          {127, "?", "?"},        // ☺ ─ ⌂
      {255, "\xa0", "\xa0"},    // no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437::glyph(c.code, Charset::Latin1), c.latin1) << int{c.code};
    EXPECT_EQ(cp437::glyph(c.code, Charset::Latin9), c.latin9) << int{c.code};
  }
  // Every glyph is one byte, and none a control of the set.
  for (const Charset set : {Charset::Latin1, Charset::Latin9}) {
    for (int code = 0; code < 256; ++code) {
      const std::string_view g = cp437::glyph(static_cast<std::uint8_t>(code), set);
      ASSERT_EQ(g.size(), 1u) << code;
      const auto b = static_cast<unsigned char>(g[0]);
      EXPECT_TRUE(b >= 0x20 && (b < 0x7f || b >= 0xa0)) << code;
    }
  }
  EXPECT_EQ(cp437::glyph(130, Charset::Utf8), "\xc3\xa9");
  EXPECT_EQ(cp437::toText(cp437::fromUtf8("Dextérité"), Charset::Latin1), "Dext\xe9rit\xe9");
}

TEST(CodePageCharset, TypedBytes) {
  struct Case {
    unsigned char byte;
    std::optional<std::uint8_t> latin1;
    std::optional<std::uint8_t> latin9;
  };
  const Case cases[] = {
      {0xe9, 130, 130},                    // é
      {0xbd, 171, std::nullopt},           // ½ in -1, œ in -15: the code page has only ½
      {0xa4, std::nullopt, std::nullopt},  // ¤, €
      {0x85, std::nullopt, std::nullopt},  // a C1 control
      {0xff, 152, 152},                    // ÿ
      {0xa0, 255, 255},                    // no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437::fromByte(c.byte, Charset::Latin1), c.latin1) << int{c.byte};
    EXPECT_EQ(cp437::fromByte(c.byte, Charset::Latin9), c.latin9) << int{c.byte};
  }
}

TEST(CodePageCharset, TheDecoderReadsALatin1Keyboard) {
  KeyDecoder d;
  d.setCharset(Charset::Latin1);
  d.feed("1\xe9\x1b\xe9\x85\xff\x1b[A", 0);
  const Key expected[] = {Key::ch('1'), Key::ch(130), Key::of(KeyCode::Alt, 130), Key::ch(152),
                          Key::of(KeyCode::Up)};
  for (const Key& k : expected) EXPECT_EQ(d.next(0), k);
  EXPECT_EQ(d.next(0), std::nullopt);
  EXPECT_FALSE(d.hasPending());
  // The same bytes in UTF-8 are no characters.
  KeyDecoder utf8;
  utf8.feed("\xe9\r", 0);
  EXPECT_EQ(utf8.next(0), Key::ch(13));
}

}  // namespace
