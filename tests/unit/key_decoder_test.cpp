// SPDX-License-Identifier: MIT
// The key decoder: terminal bytes in, line-editor keys out.
//
// Inputs are written in caret notation: "^[" is ESC, "^M" carriage return,
// "^?" DEL, "^@" NUL, and "^^" a plain caret; every other character stands
// for itself (UTF-8 included).
#include "vt/key_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Readable keys in failure messages.
void PrintTo(const Key& k, std::ostream* os) {
  static constexpr std::array<const char*, 27> kNames = {
      "Char",      "Typed",      "Up",           "Down",
      "Left",      "Right",      "Home",         "End",
      "Insert",    "Delete",     "PageUp",       "PageDown",
      "CtrlLeft",  "CtrlRight",  "CtrlHome",     "CtrlEnd",
      "CtrlPageUp", "CtrlPageDown", "CtrlEnter", "CtrlPrintScreen",
      "CtrlBreak", "ShiftTab",   "Function",     "ModifiedFunction",
      "Alt",       "CtrlTwo",    "Other"};
  static_assert(kNames.size() == static_cast<std::size_t>(KeyCode::Other) + 1);
  *os << kNames[static_cast<std::size_t>(k.code)] << '(' << int{k.value} << ')';
}

namespace {

std::string bytes(std::string_view caret) {
  std::string out;
  for (std::size_t i = 0; i < caret.size(); ++i) {
    if (caret[i] == '^' && i + 1 < caret.size()) {
      const char c = caret[++i];
      out += c == '^' ? '^' : c == '?' ? '\x7f' : static_cast<char>(c ^ 0x40);
    } else {
      out += caret[i];
    }
  }
  return out;
}

constexpr Key ch(unsigned char c) { return Key::ch(c); }
constexpr Key typed(unsigned char c) { return Key::typed(c); }
constexpr Key alt(unsigned char c) { return Key::of(KeyCode::Alt, c); }
constexpr Key fn(int n) { return Key::of(KeyCode::Function, static_cast<std::uint8_t>(n)); }
constexpr Key mfn(int n) {
  return Key::of(KeyCode::ModifiedFunction, static_cast<std::uint8_t>(n));
}
constexpr Key esc = Key::ch(27);
constexpr Key up = Key::of(KeyCode::Up);
constexpr Key down = Key::of(KeyCode::Down);
constexpr Key left = Key::of(KeyCode::Left);
constexpr Key right = Key::of(KeyCode::Right);
constexpr Key home = Key::of(KeyCode::Home);
constexpr Key end = Key::of(KeyCode::End);
constexpr Key ins = Key::of(KeyCode::Insert);
constexpr Key del = Key::of(KeyCode::Delete);
constexpr Key pgUp = Key::of(KeyCode::PageUp);
constexpr Key pgDn = Key::of(KeyCode::PageDown);
constexpr Key ctrlLeft = Key::of(KeyCode::CtrlLeft);
constexpr Key ctrlRight = Key::of(KeyCode::CtrlRight);
constexpr Key ctrlHome = Key::of(KeyCode::CtrlHome);
constexpr Key ctrlEnd = Key::of(KeyCode::CtrlEnd);
constexpr Key ctrlPgUp = Key::of(KeyCode::CtrlPageUp);
constexpr Key ctrlPgDn = Key::of(KeyCode::CtrlPageDown);
constexpr Key ctrlEnter = Key::of(KeyCode::CtrlEnter);
constexpr Key ctrlTwo = Key::of(KeyCode::CtrlTwo);
constexpr Key shiftTab = Key::of(KeyCode::ShiftTab);
constexpr Key other = Key::of(KeyCode::Other);

using Keys = std::vector<Key>;

void drain(KeyDecoder& d, std::int64_t now, Keys& out) {
  while (auto k = d.next(now)) out.push_back(*k);
}

// Whatever way the terminal cuts the bytes into reads, as long as each part
// arrives in time, the same keys come out, and nothing is left waiting.
// `awaiting`: the decoder waits for the terminal's answers to questions.
void expectKeys(const std::string& in, const Keys& expected, bool awaiting = false) {
  SCOPED_TRACE(testing::PrintToString(in));
  auto decoder = [awaiting] {
    KeyDecoder d;
    if (awaiting) d.expectReplies();
    return d;
  };
  {
    KeyDecoder d = decoder();
    Keys got;
    d.feed(in, 0);
    drain(d, 0, got);
    EXPECT_EQ(got, expected) << "in one read";
    EXPECT_FALSE(d.hasPending());
  }
  for (std::size_t cut = 1; cut < in.size(); ++cut) {
    KeyDecoder d = decoder();
    Keys got;
    d.feed(std::string_view(in).substr(0, cut), 0);
    drain(d, 0, got);
    d.feed(std::string_view(in).substr(cut), 10);
    drain(d, 10, got);
    ASSERT_EQ(got, expected) << "in two reads cut at " << cut;
    ASSERT_FALSE(d.hasPending());
  }
  {
    KeyDecoder d = decoder();
    Keys got;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const auto now = static_cast<std::int64_t>(i);
      d.feed(std::string_view(in).substr(i, 1), now);
      drain(d, now, got);
    }
    EXPECT_EQ(got, expected) << "one byte a read";
    EXPECT_FALSE(d.hasPending());
  }
}

struct Case {
  std::string_view in;  // caret notation
  Keys keys;
};

void expectTable(const std::vector<Case>& table) {
  for (const Case& c : table) expectKeys(bytes(c.in), c.keys);
}

TEST(KeyDecoder, PlainBytes) {
  expectTable({
      {"aZ09 ~", {ch('a'), ch('Z'), ch('0'), ch('9'), ch(' '), ch('~')}},
      {"^M^J^I", {ch(13), ch(10), ch(9)}},
      {"^?^H", {ch(8), ch(8)}},  // both Backspace conventions
      {"^@", {ctrlTwo}},
      {"^^", {ch('^')}},
  });
  for (int b = 1; b < 32; ++b) {
    if (b != 27) expectKeys(std::string(1, static_cast<char>(b)), {ch(b)});
  }
}

TEST(KeyDecoder, Utf8) {
  expectTable({
      {"é", {ch(130)}},
      {"Éèà", {ch(144), ch(138), ch(133)}},
      {"\u00A0²", {ch(255), ch(253)}},
      {"☺♪", {typed(1), typed(13)}},  // glyphs of control codes are text
      {"⌂", {typed(127)}},
      {"a日b", {ch('a'), ch('b')}},   // no glyph in the set: no key
      {"😀", {}},
      // Invalid UTF-8 is dropped; a byte that breaks a character is read again.
      {"\xFF" "a", {ch('a')}},
      {"\x80" "a", {ch('a')}},
      {"\xC3" "a", {ch('a')}},
      {"\xE2\x98" "a", {ch('a')}},
      {"\xC0\xAF", {}},             // overlong '/'
      {"\xE0\x80\xAF", {}},         // overlong '/'
      {"\xF0\x80\x81\xA9", {}},     // overlong 'i'
      {"\xC3^[[A", {up}},
  });
}

// Where the terminal shows what is typed (the line mode), a character the
// code page lacks types the stand-in, so that the line read is the line
// shown; elsewhere it types nothing. A byte that is no character, a C1
// control and Alt with such a character type nothing either way.
TEST(KeyDecoder, ACharacterTheCodePageLacksTypesTheStandInWhereThereIsOne) {
  struct Case {
    const char* what;
    cp437::Charset charset;
    std::string in;
    Keys dropped;  // without a stand-in
    Keys shown;    // with '?' as the stand-in
  };
  const Key lacking = typed('?');
  const Case cases[] = {
      {"€ in UTF-8", cp437::Charset::Utf8, "1€0", {ch('1'), ch('0')}, {ch('1'), lacking, ch('0')}},
      {"a CJK letter", cp437::Charset::Utf8, "a日b", {ch('a'), ch('b')}, {ch('a'), lacking, ch('b')}},
      {"an emoji", cp437::Charset::Utf8, "😀", {}, {lacking}},
      {"é, which it has", cp437::Charset::Utf8, "é", {ch(130)}, {ch(130)}},
      {"invalid UTF-8", cp437::Charset::Utf8, "\xFF" "a", {ch('a')}, {ch('a')}},
      {"Alt+€", cp437::Charset::Utf8, "\x1b€", {}, {}},
      {"€ in Latin-9", cp437::Charset::Latin9, "1\xa4" "0", {ch('1'), ch('0')},
       {ch('1'), lacking, ch('0')}},
      {"¤ in Latin-1", cp437::Charset::Latin1, "1\xa4" "0", {ch('1'), ch('0')},
       {ch('1'), lacking, ch('0')}},
      {"a C1 control in Latin-1", cp437::Charset::Latin1, "1\x85" "0", {ch('1'), ch('0')},
       {ch('1'), ch('0')}},
  };
  for (const Case& c : cases) {
    for (const bool standIn : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (standIn ? ", with the stand-in" : ", without"));
      KeyDecoder d;
      d.setCharset(c.charset);
      if (standIn) d.setStandIn('?');
      Keys got;
      d.feed(c.in, 0);
      drain(d, 100, got);
      EXPECT_EQ(got, standIn ? c.shown : c.dropped);
    }
  }
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  expectTable({
      {"^[[A^[[B^[[C^[[D", {up, down, right, left}},
      {"^[OA^[OB^[OC^[OD", {up, down, right, left}},
      {"^[[H^[[F^[OH^[OF", {home, end, home, end}},
      {"^[[1~^[[7~^[[4~^[[8~", {home, home, end, end}},
      {"^[[2~^[[3~^[[5~^[[6~", {ins, del, pgUp, pgDn}},
      {"^[[1;5D^[[1;5C^[Od^[Oc", {ctrlLeft, ctrlRight, ctrlLeft, ctrlRight}},
      {"^[[1;5H^[[1;5F^[[1;5~^[[4;5~", {ctrlHome, ctrlEnd, ctrlHome, ctrlEnd}},
      {"^[[7^^^[[8^^", {ctrlHome, ctrlEnd}},  // rxvt
      {"^[[5;5~^[[6;5~^[[5^^^[[6^^", {ctrlPgUp, ctrlPgDn, ctrlPgUp, ctrlPgDn}},
      {"^[[Z", {shiftTab}},
      {"^[[13;5u^[[27;5;13~", {ctrlEnter, ctrlEnter}},
      {"^[[97;5u^[[120;3u^[[97u", {ch(1), alt('x'), ch('a')}},
      {"^[OM^[Ok^[Op^[Oy", {ch(13), ch('+'), ch('0'), ch('9')}},  // keypad
      // Modifiers the key table has no row for.
      {"^[[1;5A^[[1;5B^[Oa", {other, other, other}},
      {"^[[1;3A^[[1;2C^[[1;6D^[[1;7D", {other, other, other, other}},
      {"^[[2;5~^[[3;2~^[[5;3~^[[1;2H^[[1;5Z", {other, other, other, other, other}},
  });
}

// st with the keypad mode off, as the program leaves it: Ins and Shift+Ins
// set and reset the terminal's own insert mode, Del deletes a character,
// Ctrl+End erases below. None of them may read as a function key.
TEST(KeyDecoder, EditingCommandsSentAsKeys) {
  expectTable({
      {"^[[4h^[[P^[[J", {ins, del, ctrlEnd}},
      {"^[[4l", {other}},                    // Shift+Ins
      {"^[^[[4h^[^[[P", {other, other}},     // with Alt
      {"^[[1P^[[1;2P", {fn(1), mfn(1)}},     // a parameter keeps F1
      {"^[[4;5h^[[2h^[[2J", {other, other, other}},
  });
}

// rxvt's Shift with an editing key ends in '$', which is otherwise a byte
// inside a sequence: the key must end there and not swallow the next one.
TEST(KeyDecoder, RxvtShiftedKeysEndAtTheirDollar) {
  expectTable({
      {"^[[3$x^[[2$^[[7$^[[8$", {other, ch('x'), other, other, other}},
      {"^[[23$", {mfn(11)}},
      {"^[[1;2$y", {other}},  // a '$' after more than a number stays inside
  });
}

TEST(KeyDecoder, FunctionKeys) {
  expectTable({
      {"^[OP^[OQ^[OR^[OS", {fn(1), fn(2), fn(3), fn(4)}},
      {"^[[11~^[[12~^[[13~^[[14~", {fn(1), fn(2), fn(3), fn(4)}},
      {"^[[[A^[[[B^[[[E", {fn(1), fn(2), fn(5)}},  // Linux console
      {"^[[15~^[[17~^[[18~^[[19~^[[20~^[[21~^[[23~^[[24~",
       {fn(5), fn(6), fn(7), fn(8), fn(9), fn(10), fn(11), fn(12)}},
      {"^[[1;2P^[[1;5S^[[1;5R^[O5Q", {mfn(1), mfn(4), mfn(3), mfn(2)}},
      {"^[[15;3~^[[24;8~^[[11^^", {mfn(5), mfn(12), mfn(1)}},
      {"^[[25~^[[34~", {mfn(3), mfn(10)}},  // VT F13 and F20: Shift+F3, Shift+F10
  });
}

// The keys of the terminals in key_sequences.tsv, made from their terminfo
// entries by key_sequences.sh: each sequence, followed by a character, must
// give its key and then that character, so that nothing of it is left over.
std::string fromTerminfo(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '^' && i + 1 < s.size()) {
      const char n = s[++i];
      out += n == '?' ? '\x7f' : static_cast<char>(n & 0x1F);
    } else if (c == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      if (n == 'E' || n == 'e') {
        out += '\x1b';
      } else if (n == 's') {
        out += ' ';
      } else if (n >= '0' && n <= '7') {
        int v = n - '0';
        for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k)
          v = v * 8 + (s[++i] - '0');
        out += static_cast<char>(v == 0 ? 0x80 : v);  // \0 is terminfo's NUL
      } else {
        out += n;  // \\ \^ \, \:
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<Key> keyNamed(const std::string& name) {
  static const std::map<std::string, Key> kKeys = {
      {"Ins", ins}, {"Del", del}, {"Home", home}, {"End", end},
      {"Up", up}, {"Down", down}, {"Left", left}, {"Right", right},
      {"PgUp", pgUp}, {"PgDn", pgDn},
      {"Ctrl+Left", ctrlLeft}, {"Ctrl+Right", ctrlRight},
      {"Ctrl+Home", ctrlHome}, {"Ctrl+End", ctrlEnd},
      // No row in the key table: one key that does nothing.
      {"Ctrl+Up", other}, {"Ctrl+Down", other}, {"Shift+Ins", other}, {"Shift+Del", other},
      {"Ctrl+Break", Key::of(KeyCode::CtrlBreak)},
      {"Ctrl+PrtSc", Key::of(KeyCode::CtrlPrintScreen)},
  };
  if (const auto it = kKeys.find(name); it != kKeys.end()) return it->second;
  if (name.size() >= 2 && name[0] == 'F') {
    const int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 12) return fn(n);
  }
  return std::nullopt;
}

struct TerminalKey {
  std::string terminal, key, sequence, where;
};

std::vector<TerminalKey> terminalKeys() {
  std::ifstream in(QUELMAR_KEY_SEQUENCES);
  std::vector<TerminalKey> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    TerminalKey row;
    std::string* fields[] = {&row.terminal, &row.key, &row.sequence, &row.where};
    std::size_t start = 0;
    for (std::string* field : fields) {
      const std::size_t tab = line.find('\t', start);
      *field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      start = tab == std::string::npos ? line.size() : tab + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(KeyDecoder, KeysOfEveryTerminal) {
  const std::vector<TerminalKey> rows = terminalKeys();
  std::map<std::string, std::set<std::string>> keysOf;
  for (const TerminalKey& row : rows) {
    SCOPED_TRACE(row.terminal + " " + row.key + " " + row.sequence + " (" + row.where + ")");
    const std::optional<Key> key = keyNamed(row.key);
    ASSERT_TRUE(key) << "a key the table does not name";
    expectKeys(fromTerminfo(row.sequence) + "x", {*key, ch('x')});
    keysOf[row.terminal].insert(row.key);
  }
  // The table really holds every terminal, with the keys every one of them has.
  const std::vector<std::string> terminals = {
      "xterm", "VTE", "Konsole", "rxvt-unicode", "st", "kitty", "alacritty",
      "foot", "PuTTY", "linux", "screen", "tmux", "nsterm"};
  const std::vector<std::string> everywhere = {
      "Del", "Home", "End", "Up", "Down", "Left", "Right", "PgUp", "PgDn",
      "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  for (const std::string& t : terminals) {
    for (const std::string& k : everywhere) EXPECT_TRUE(keysOf[t].count(k)) << t << " " << k;
  }
  EXPECT_TRUE(keysOf["st"].count("Ins"));
  EXPECT_TRUE(keysOf["kitty"].count("Ctrl+Break"));
}

TEST(KeyDecoder, EscapeAndAlt) {
  expectTable({
      {"^[a^[Z^[1^[-^[=", {alt('a'), alt('Z'), alt('1'), alt('-'), alt('=')}},
      {"^[^?", {alt(8)}},
      {"^[é", {alt(130)}},
      // A control byte after Esc is a key of its own: Esc, then Enter.
      {"^[^M", {esc, ch(13)}},
      {"^[^C", {esc, ch(3)}},
      // Esc Esc: Alt with a sequence, or else two keys.
      {"^[^[[A", {other}},
      {"^[^[OP", {mfn(1)}},
      {"^[^[x", {esc, alt('x')}},
      {"^[^[^M", {esc, esc, ch(13)}},
  });
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  expectTable({
      {"ab^[[A^[OP12^M", {ch('a'), ch('b'), up, fn(1), ch('1'), ch('2'), ch(13)}},
      {"^[[200~12^M^[[201~", {other, ch('1'), ch('2'), ch(13), other}},  // paste
  });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  expectTable({
      {"^[[99~a", {other, ch('a')}},
      {"^[[1;5Ya", {other, ch('a')}},
      {"^[[1 qa", {other, ch('a')}},
      {"^[Oza", {other, ch('a')}},
      {"^[[[Za", {other, ch('a')}},
      // A control byte cannot be inside a sequence: what came before is dropped.
      {"^[[1^M", {ch(13)}},
      {"^[[1;^[[A", {up}},
      {"^[O5^[OP", {fn(1)}},
  });
  // Far more parameters than are kept: still one key, up to the final byte.
  expectKeys(bytes("^[[") + std::string(200, '1') + "Ax", {other, ch('x')});
}

void expectTableAwaiting(const std::vector<Case>& table) {
  for (const Case& c : table) expectKeys(bytes(c.in), c.keys, true);
}

TEST(KeyDecoder, TerminalRepliesGiveNoKey) {
  // Replies of their own shape are never keys, asked for or not.
  expectTable({
      {"^[[12;40Ra", {ch('a')}},        // cursor position
      {"^[[?62;22ca", {ch('a')}},       // device attributes
      {"^[[>0;276;0ca", {ch('a')}},
  });
  // Terminal strings, while answers are awaited.
  expectTableAwaiting({
      {"^[]11;rgb:0000/0000/0000^Ga", {ch('a')}},
      {"^[]0;title^[\\a", {ch('a')}},
      {"^[P1$r0m^[\\a", {ch('a')}},
      {"^[_Gi=1;OK^[\\a", {ch('a')}},
      {"^[^^x^[\\a^[Xy^[\\b", {ch('a'), ch('b')}},
      {"^[]abc^[[A", {up}},  // a string cut short by the next sequence
  });
}

// An answer far longer than any report is swallowed to its terminator, its
// bytes never typed, however far past the bytes counted; one whose
// terminator never comes is dropped at the answer's bound, and what comes
// after is typing again.
TEST(KeyDecoder, AnOverlongAnswerIsSwallowedToItsEnd) {
  const std::size_t n = KeyDecoder::kMaxStringBytes;
  for (const std::size_t length : {n - 1, n, n + 1, 5 * n}) {
    const std::string in = bytes("^[]4;1;") + std::string(length, '1') + bytes("^M^Gab");
    for (const std::size_t cut : {std::size_t{3}, n, n + 7, in.size() - 3, in.size()}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, cut at " + std::to_string(cut));
      KeyDecoder d;
      d.expectReplies();
      Keys got;
      d.feed(std::string_view(in).substr(0, cut), 0);
      drain(d, 0, got);
      d.feed(std::string_view(in).substr(cut), 10);
      drain(d, 10, got);
      EXPECT_EQ(got, (Keys{ch('a'), ch('b')}));
      EXPECT_FALSE(d.hasPending());
    }
  }
  constexpr auto bound = KeyDecoder::kAnswerBoundMs;
  KeyDecoder d;
  d.expectReplies();
  d.feed(bytes("^[]4;1;") + std::string(2 * n, '1'), 0);
  d.feed("23", bound - 1);
  EXPECT_EQ(d.next(bound - 1), std::nullopt);
  EXPECT_EQ(d.next(bound), std::nullopt);
  d.feed("4", bound);
  EXPECT_EQ(d.next(bound), ch('4'));
  EXPECT_EQ(d.takeReplies(), std::vector<std::string>{});
}

// Unasked, ESC P ] X ^ _ are Alt keys and what follows is typing: a fast
// burst after Alt+P keeps its Enter and its break key.
TEST(KeyDecoder, StringStartsAreAltKeysUnlessAnswersAreAwaited) {
  expectTable({
      {"^[P12^M", {alt('P'), ch('1'), ch('2'), ch(13)}},
      {"^[]1^C", {alt(']'), ch('1'), ch(3)}},
      {"^[X^[^^^[_a", {alt('X'), alt('^'), alt('_'), ch('a')}},
      {"^[]12x^[P3x", {alt(']'), ch('1'), ch('2'), ch('x'), alt('P'), ch('3'), ch('x')}},
  });
}

// An answer to nothing asked (after the device attributes' answer, or
// never asked) is dropped, never typed: it has the shape of an answer,
// which no burst of typing after Alt+] or Alt+P takes.
TEST(KeyDecoder, AnswersToNothingAskedAreDropped) {
  expectTable({
      {"^[]11;rgb^Ga", {ch('a')}},
      {"^[]4;1;rgb:aaaa/0000/0000^[\\a", {ch('a')}},
      {"^[P1$r2 q^[\\a", {ch('a')}},
      {"^[P0$r^[\\a", {ch('a')}},
  });
  KeyDecoder d;
  d.expectReplies();
  d.feed(bytes("^[[?62;22c^[]4;1;rgb:aaaa/0000/0000^Ga"), 0);
  EXPECT_EQ(d.next(0), ch('a'));
  EXPECT_EQ(d.next(0), std::nullopt);
  EXPECT_EQ(d.takeReplies(), std::vector<std::string>{});
}

// The 8-bit controls of an answer (CSI, OSC, DCS, ST) are read as their
// ESC forms, in every character set: nothing of the answer is typed.
TEST(KeyDecoder, EightBitAnswersAreAnswers) {
  for (const cp437::Charset charset :
       {cp437::Charset::Utf8, cp437::Charset::Latin1, cp437::Charset::Latin9}) {
    SCOPED_TRACE(static_cast<int>(charset));
    KeyDecoder d;
    d.setCharset(charset);
    d.expectReplies();
    d.feed("\x9d" "4;1;rgb:aaaa/0000/0000\x9c" "\x90" "1$r2 q\x9c" "\x9b?62;22c" "a", 0);
    EXPECT_EQ(d.next(0), ch('a'));
    EXPECT_EQ(d.next(0), std::nullopt);
    EXPECT_EQ(d.takeReplies(), (std::vector<std::string>{"4;1;rgb:aaaa/0000/0000", "P1$r2 q"}));
    EXPECT_FALSE(d.awaitingReplies());
    // Unasked, the same: dropped.
    d.feed("\x9d" "4;1;rgb:aaaa/0000/0000\a" "b", 1);
    EXPECT_EQ(d.next(1), ch('b'));
    EXPECT_EQ(d.next(1), std::nullopt);
    EXPECT_EQ(d.takeReplies(), std::vector<std::string>{});
  }
}

// An ESC inside an answer, before anything that starts no sequence, leaves
// the rest of it the answer's: swallowed to its end, kept as no answer.
TEST(KeyDecoder, AnEscInsideAnAnswerIsNotTyped) {
  expectTableAwaiting({
      {"^[]4;1;rgb:aa^[x/00/00^Ga", {ch('a')}},
      {"^[]4;1;rgb:aa^[^M/00/00^[\\a", {ch('a')}},
  });
  KeyDecoder d;
  d.expectReplies();
  d.feed(bytes("^[]4;1;rgb:aaaa^[x/0000/0000^G^[]4;2;rgb:0000/aaaa/0000^G"), 0);
  EXPECT_EQ(d.takeReplies(), std::vector<std::string>{"4;2;rgb:0000/aaaa/0000"});
}

// An answer cut in parts far apart in time (a slow link) is one answer:
// it waits for its end up to the answer's bound, not the lone Esc's
// deadline, wherever it is cut after its first two bytes; the device
// attributes' answer the same.
TEST(KeyDecoder, AnAnswerSplitInTimeIsOneAnswer) {
  constexpr auto bound = KeyDecoder::kAnswerBoundMs;
  const std::string in = bytes("^[]4;1;rgb:aaaa/0000/0000^[\\^[]12;rgb:ffff/ffff/ffff^G^[[?62;22c");
  for (std::size_t cut = 2; cut < in.size(); ++cut) {
    // A lone ESC, or ESC [, at the end of a read may be a key: those two
    // cuts keep the lone Esc's deadline.
    const bool afterEsc = in[cut - 1] == '\x1b' && in[cut] != '\\';
    const bool afterCsi = in[cut - 1] == '[' && in[cut - 2] == '\x1b';
    if (afterEsc || afterCsi) continue;
    SCOPED_TRACE("cut at " + std::to_string(cut));
    KeyDecoder d;
    d.expectReplies();
    d.feed(std::string_view(in).substr(0, cut), 0);
    std::vector<std::string> replies = d.takeReplies();
    EXPECT_EQ(d.next(KeyDecoder::kEscTimeoutMs), std::nullopt);
    EXPECT_EQ(d.next(bound - 1), std::nullopt);
    d.feed(std::string_view(in).substr(cut), bound - 1);
    EXPECT_EQ(d.next(bound - 1), std::nullopt) << "the answer's rest was typed";
    for (std::string& r : d.takeReplies()) replies.push_back(std::move(r));
    EXPECT_EQ(replies, (std::vector<std::string>{"4;1;rgb:aaaa/0000/0000",
                                                 "12;rgb:ffff/ffff/ffff"}));
    EXPECT_FALSE(d.awaitingReplies());
    EXPECT_FALSE(d.hasPending());
  }
}

TEST(KeyDecoder, AnswersAreKeptAndTheDeviceAttributesEndTheWait) {
  const std::string in = bytes(
      "1^[]4;1;rgb:aaaa/0000/0000^[\\2^[]12;rgb:ffff/ffff/ffff^G^[P1$r^[\\^[[?62;22c3^[Px");
  const Keys keys = {ch('1'), ch('2'), ch('3'), alt('P'), ch('x')};
  expectKeys(in, keys, true);
  // Each cut of the bytes into reads gives the same answers.
  for (std::size_t cut = 0; cut < in.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    KeyDecoder d;
    d.expectReplies();
    EXPECT_TRUE(d.awaitingReplies());
    d.feed(std::string_view(in).substr(0, cut), 0);
    std::vector<std::string> replies = d.takeReplies();
    d.feed(std::string_view(in).substr(cut), 1);
    for (std::string& r : d.takeReplies()) replies.push_back(std::move(r));
    EXPECT_EQ(replies, (std::vector<std::string>{"4;1;rgb:aaaa/0000/0000",
                                                 "12;rgb:ffff/ffff/ffff", "P1$r"}));
    EXPECT_FALSE(d.awaitingReplies());
    EXPECT_EQ(d.takeReplies(), std::vector<std::string>{});
  }
  // rxvt ends its answers with a lone ESC, before the next one or at the end.
  KeyDecoder rxvt;
  rxvt.expectReplies();
  rxvt.feed(bytes("^[]4;0;rgb:0000/0000/0000^[^[]4;1;rgb:cdcd/0000/0000^[^[[?1;2c7"), 0);
  EXPECT_EQ(rxvt.next(0), ch('7'));
  EXPECT_EQ(rxvt.takeReplies(), (std::vector<std::string>{"4;0;rgb:0000/0000/0000",
                                                          "4;1;rgb:cdcd/0000/0000"}));
  EXPECT_FALSE(rxvt.awaitingReplies());
  KeyDecoder late;
  late.expectReplies();
  late.feed(bytes("^[]4;2;rgb:0/c/0^["), 0);
  EXPECT_EQ(late.next(KeyDecoder::kEscTimeoutMs), std::nullopt);
  EXPECT_EQ(late.takeReplies(), std::vector<std::string>{});
  EXPECT_EQ(late.next(KeyDecoder::kAnswerBoundMs), std::nullopt);
  EXPECT_EQ(late.takeReplies(), std::vector<std::string>{"4;2;rgb:0/c/0"});
  EXPECT_FALSE(late.hasPending());

  // An answer longer than any colour report is swallowed but not kept.
  KeyDecoder d;
  d.expectReplies();
  d.feed(bytes("^[]4;1;") + std::string(KeyDecoder::kMaxReplyBytes, 'x') + bytes("^G"), 0);
  EXPECT_EQ(d.takeReplies(), std::vector<std::string>{});
}

// Dropping the keys typed ahead (the break key) keeps an answer being read
// whole: its rest does not become typing.
TEST(KeyDecoder, ClearKeepsAnAnswerBeingRead) {
  KeyDecoder d;
  d.expectReplies();
  d.feed(bytes("12^[]4;3;rgb:"), 0);
  d.clear();
  d.feed(bytes("aaaa/5555/0000^[\\5"), 1);
  EXPECT_EQ(d.next(1), ch('5'));
  EXPECT_EQ(d.next(1), std::nullopt);
  EXPECT_EQ(d.takeReplies(), std::vector<std::string>{"4;3;rgb:aaaa/5555/0000"});
}

// kitty's CSI u keys that have no character.
TEST(KeyDecoder, KittyFunctionalKeys) {
  const Key brk = Key::of(KeyCode::CtrlBreak);
  const Key prtSc = Key::of(KeyCode::CtrlPrintScreen);
  expectTable({
      {"^[[57362;5u", {brk}},
      {"^[[57362;69u^[[57362;133u", {brk, brk}},  // with Caps Lock, Num Lock on
      {"^[[57362u^[[57362;6u^[[57362;3u", {other, other, other}},  // Pause is no key
      {"^[[57361;5u^[[57361u", {prtSc, other}},
      {"^[[57399u^[[57408u^[[57409u^[[57413u^[[57415u", {ch('0'), ch('9'), ch('.'), ch('+'),
                                                          ch('=')}},
      {"^[[57414u^[[57414;5u^[[57402;3u", {ch(13), ctrlEnter, alt('3')}},
      {"^[[57417u^[[57418;5u^[[57419u^[[57420u", {left, ctrlRight, up, down}},
      {"^[[57421u^[[57422u^[[57423;5u^[[57424u^[[57425u^[[57426u",
       {pgUp, pgDn, ctrlHome, end, ins, del}},
      {"^[[57427u^[[57376u^[[57363u^[[57441;5u", {other, other, other, other}},
      // A character with Alt, as kitty spells it, becomes its glyph.
      {"^[[233;3u^[[233u^[[8364;3u", {alt(130), ch(130), other}},
      {"^[[97;3:1u", {alt('a')}},  // with its event type
  });
}

// Reads at given times; after each, every key that is ready is taken.
struct Step {
  std::int64_t at;
  std::string_view in;  // caret notation, may be empty
  Keys keys;
};

TEST(KeyDecoder, UnfinishedSequencesSettleAtTheirDeadline) {
  constexpr auto t = KeyDecoder::kEscTimeoutMs;
  const std::vector<std::vector<Step>> scripts = {
      // A lone Esc only once the deadline has come.
      {{0, "^[", {}}, {t - 1, "", {}}, {t, "", {esc}}},
      {{0, "ab^[", {ch('a'), ch('b')}}, {t + 50, "", {esc}}},
      {{0, "^[", {}}, {t, "", {esc}}, {t + 1, "x", {ch('x')}}},
      // Esc and a letter in two reads within the deadline: Alt.
      {{0, "^[", {}}, {t - 1, "x", {alt('x')}}},
      // A read the caller took late still joins the Esc: nothing settled it.
      {{0, "^[", {}}, {3 * t, "x", {alt('x')}}},
      {{0, "^[^[", {}}, {t, "", {esc, esc}}},
      {{0, "^[[", {}}, {t, "", {alt('[')}}},
      {{0, "^[O", {}}, {t, "", {alt('O')}}},
      // ESC P and ESC ] wait to see whether an answer's shape follows.
      {{0, "^[P", {}}, {t, "", {alt('P')}}},
      {{0, "^[]4", {}}, {t, "", {alt(']'), ch('4')}}},
      {{0, "^[^[[", {}}, {t, "", {esc, alt('[')}}},
      // Anything longer is dropped whole.
      {{0, "^[[1;5", {}}, {t, "", {}}, {t + 1, "D", {ch('D')}}},
      {{0, "^[[[", {}}, {t, "", {}}},
      {{0, "\xE2\x98", {}}, {t, "", {}}, {t + 1, "a", {ch('a')}}},
      // Each read gives the sequence a new deadline.
      {{0, "^[[", {}}, {t - 5, "1", {}}, {t + 5, "", {}}, {2 * t - 6, ";5D", {ctrlLeft}}},
  };
  // While answers are awaited, a string start is an answer begun: it
  // waits for the answer's bound, counted from its first byte.
  constexpr auto bound = KeyDecoder::kAnswerBoundMs;
  const std::vector<std::vector<Step>> awaitingScripts = {
      {{0, "^[P", {}}, {t, "", {}}, {bound, "", {alt('P')}}},
      {{0, "^[]", {}}, {t, "", {}}, {bound, "", {alt(']')}}},
      {{0, "^[]11;rgb", {}}, {t, "", {}}, {bound - 1, "x", {}}, {bound, "", {}},
       {bound + 1, "a", {ch('a')}}},
      {{0, "^[]11;rgb^[", {}}, {t, "", {}}, {bound, "", {}}},
      {{0, "^[[?62;", {}}, {t, "", {}}, {bound, "", {}}, {bound + 1, "2", {ch('2')}}},
  };
  auto run = [](const std::vector<std::vector<Step>>& list, bool awaiting) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE("script " + std::to_string(i) + (awaiting ? ", answers awaited" : ""));
      KeyDecoder d;
      if (awaiting) d.expectReplies();
      for (const Step& s : list[i]) {
        if (!s.in.empty()) d.feed(bytes(s.in), s.at);
        Keys got;
        drain(d, s.at, got);
        EXPECT_EQ(got, s.keys) << "at " << s.at;
      }
      EXPECT_FALSE(d.hasPending());
    }
  };
  run(scripts, false);
  run(awaitingScripts, true);
}

TEST(KeyDecoder, DeadlineAndPending) {
  KeyDecoder d;
  EXPECT_EQ(d.deadline(), std::nullopt);
  EXPECT_FALSE(d.hasPending());

  d.feed("a", 100);  // a finished key waits, but no deadline
  EXPECT_TRUE(d.hasPending());
  EXPECT_EQ(d.deadline(), std::nullopt);

  d.feed(bytes("^["), 200);
  EXPECT_EQ(d.deadline(), 200 + KeyDecoder::kEscTimeoutMs);
  d.feed("", 210);  // an empty read brings nothing new
  EXPECT_EQ(d.deadline(), 200 + KeyDecoder::kEscTimeoutMs);

  // Keys already finished come out at once, before the Esc is due.
  EXPECT_EQ(d.next(201), ch('a'));
  EXPECT_EQ(d.next(201), std::nullopt);
  EXPECT_TRUE(d.hasPending());
  EXPECT_EQ(d.next(225), esc);
  EXPECT_EQ(d.deadline(), std::nullopt);
  EXPECT_FALSE(d.hasPending());
}

TEST(KeyDecoder, ClearDropsEverythingTypedAhead) {
  KeyDecoder d;
  d.feed(bytes("ab^[[1;"), 0);
  d.clear();
  EXPECT_FALSE(d.hasPending());
  EXPECT_EQ(d.deadline(), std::nullopt);
  EXPECT_EQ(d.next(1000), std::nullopt);
  // The half sequence went too: its tail now reads as plain characters.
  d.feed("5D", 1000);
  EXPECT_EQ(d.next(1000), ch('5'));
  EXPECT_EQ(d.next(1000), ch('D'));
  EXPECT_EQ(d.next(1000), std::nullopt);
}

}  // namespace
