// SPDX-License-Identifier: MIT
// The key decoder: terminal bytes to line-editor keys.
//
// Bytes and sequences understood (ESC is the byte 27; "m" is the xterm
// modifier parameter, 1 + Shift 1 + Alt 2 + Ctrl 4, default 1):
//
//   32-126                 Char with that code
//   127, 8                 Char 8 (Backspace)
//   1-31 but 27            Char with that code (the editor gives the meaning)
//   0                      CtrlTwo
//   UTF-8 character        its code page glyph: Char for 128-255, Typed for a
//                          glyph of a control code (1-31, 127); no glyph, or
//                          invalid UTF-8: nothing
//   160-255 in a Latin-1 or Latin-9 terminal: the same for the character of
//                          the byte; 128-159 (C1 controls): nothing
//   ESC, then nothing      Esc (Char 27), once the deadline has come
//   ESC c                  Alt c, for c printable, 127 (Alt 8) or a UTF-8
//                          character (Alt with its code)
//   ESC and a control byte Esc, then the byte read afresh: a typed-ahead Esc
//                          must not swallow the Enter or Ctrl+C after it
//   ESC ESC c              Esc, then ESC c read afresh
//   ESC ESC [ ... / O ...  the sequence with Alt added
//   ESC [ and ESC O, then nothing: Alt with [ or O
//   ESC P ] X ^ _          Alt with P, ], X, ^ or _, except while answers
//                          are awaited (below); then only with nothing after
//                          before the answer's bound. Unasked, ESC ] and
//                          digits then ';', or ESC P, a digit and '$', is an
//                          answer to nothing asked: swallowed to its end
//
//   ESC [ A B C D  (;m)    Up Down Right Left; with Ctrl: CtrlRight CtrlLeft
//   ESC [ H F      (;m)    Home End; with Ctrl: CtrlHome CtrlEnd
//   ESC [ n ~      (;m)    1 7 Home, 4 8 End, 2 Insert, 3 Delete, 5 PageUp,
//                          6 PageDown (Ctrl: CtrlHome ... CtrlPageDown),
//                          11-15 F1-F5, 17-21 F6-F10, 23 24 F11 F12,
//                          25 26 28 29 31-34 Shift+F3 to Shift+F10 (VT F13-F20)
//   ESC [ n ^ $ @          rxvt: as ~ with Ctrl, Shift, Ctrl+Shift
//   ESC [ 1;m P Q R S      F1-F4 with modifiers (a bare ESC [ Q R S too)
//   ESC [ P, ESC [ 4 h     st with the keypad mode off: Delete, Insert
//   ESC [ J                st's CtrlEnd (ESC [ 4 l, Shift+Ins, is Other)
//   ESC [ [ A-E            Linux console F1-F5
//   ESC [ Z                ShiftTab
//   ESC [ c;m u            the character c with modifiers: Ctrl+Enter is
//   ESC [ 27;m;c ~         CtrlEnter, Ctrl+letter its control code, Alt+c Alt
//   ESC [ k;m u, k >= 57344  kitty's keys without a character of their own
//                          (its keyboard protocol's functional key codes):
//                          57362 Pause, with Ctrl the break key; 57361
//                          PrtSc, with Ctrl CtrlPrintScreen; 57399-57416 the
//                          keypad's digits, signs and Enter as those
//                          characters; 57417-57426 its cursor and paging
//                          keys as those keys; the Caps Lock and Num Lock
//                          bits of m (64, 128) are passed over
//   ESC [ 200~ 201~        bracketed paste marks: Other, the text between is
//                          read as typed
//   ESC O A B C D H F      as ESC [ (modifier as ESC O m P or ESC O 1;m P)
//   ESC O P Q R S          F1-F4
//   ESC O a b c d          rxvt Ctrl+Up Ctrl+Down CtrlRight CtrlLeft
//   ESC O M, j-y, X        keypad in application mode: Enter, * + , - . /
//                          0-9, =
//
// Any key with a modifier the key table has no row for (Alt+Up, Shift+Left,
// Ctrl+Insert ...) is Other; so is every other complete CSI or SS3 sequence,
// swallowed up to its final byte. A function key with any modifier is
// ModifiedFunction with the key's number.
//
// Swallowed without a key, being the terminal's replies rather than keys:
//   ESC [ < = > ? ...      private-marker sequences (device attributes, modes);
//                          ESC [ ? ... c, the device attributes, ends the
//                          wait for answers
//   ESC [ r;c R, r != 1    cursor position reports (row 1 cannot be told from
//                          a modified F3 and reads as one)
//   ESC ] P X ^ _ ... BEL or ESC \   OSC, DCS, SOS, PM, APC strings, while
//                          answers are awaited; the OSC and DCS ones are
//                          kept for takeReplies(). A lone ESC before ESC, [ or a
//                          string's start ends one too (rxvt ends its
//                          answers so), and starts what follows; an ESC
//                          before anything else is inside a broken answer,
//                          which is swallowed to its end and kept as none.
//                          An answer waits kAnswerBoundMs from its first
//                          byte for its end; so does ESC [ ? while answers
//                          are awaited (the device attributes' answer)
//   0x9B, 0x90 0x9D 0x98 0x9E 0x9F, 0x9C   the 8-bit CSI, DCS, OSC, SOS, PM,
//                          APC and ST: as their ESC forms (the strings
//                          among them always answers)
//
// A byte that cannot belong to the sequence under way (a control byte inside
// a CSI, a bad UTF-8 continuation) drops the unfinished part and is read
// afresh. An unfinished sequence settles once its deadline has come: as
// listed above for its first byte or two, dropped when it holds more.
#include "vt/key_decoder.h"

#include <array>

#include "console/cp437.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

constexpr bool isFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
constexpr bool isParam(unsigned char b) { return b >= 0x20 && b <= 0x3F; }

Key other() { return Key::of(KeyCode::Other); }

// The numbers of a sequence's parameter bytes: "1;5" gives 1 and 5, an
// empty parameter counts as 0, sub-parameters after ':' are skipped.
struct Params {
  std::array<int, 4> n{};
  std::size_t count = 0;
  bool reply = false;  // starts with a private marker: a terminal's reply
  bool odd = false;    // intermediate bytes or markers out of place
};

Params parse(std::string_view bytes) {
  Params p;
  if (bytes.empty()) return p;
  if (bytes.front() >= '<' && bytes.front() <= '?') {
    p.reply = true;
    return p;
  }
  p.count = 1;
  bool sub = false;
  for (char c : bytes) {
    if (c >= '0' && c <= '9') {
      if (!sub && p.count <= p.n.size()) {
        int& v = p.n[p.count - 1];
        if (v < 100000) v = v * 10 + (c - '0');
      }
    } else if (c == ';') {
      ++p.count;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else {
      p.odd = true;
    }
  }
  return p;
}

// The modifier bits of the parameter at `index`, 0 when it is absent.
int modifiers(const Params& p, std::size_t index) {
  if (index >= p.count || index >= p.n.size() || p.n[index] <= 1) return 0;
  return p.n[index] - 1;
}

// A cursor or paging key: plain, or Ctrl where the key table has a Ctrl row.
Key navigation(KeyCode plain, int mods) {
  if (mods == 0) return Key::of(plain);
  if (mods == kCtrl) {
    switch (plain) {
      case KeyCode::Left: return Key::of(KeyCode::CtrlLeft);
      case KeyCode::Right: return Key::of(KeyCode::CtrlRight);
      case KeyCode::Home: return Key::of(KeyCode::CtrlHome);
      case KeyCode::End: return Key::of(KeyCode::CtrlEnd);
      case KeyCode::PageUp: return Key::of(KeyCode::CtrlPageUp);
      case KeyCode::PageDown: return Key::of(KeyCode::CtrlPageDown);
      default: break;
    }
  }
  return other();
}

Key function(int number, int mods) {
  return Key::of(mods == 0 ? KeyCode::Function : KeyCode::ModifiedFunction,
                 static_cast<std::uint8_t>(number));
}

// A character sent with its modifiers spelled out (ESC [ c;m u and
// ESC [ 27;m;c ~), which is how terminals tell Ctrl+Enter from Enter.
Key modifiedChar(int c, int mods) {
  if ((mods & ~(kShift | kAlt | kCtrl)) != 0) return other();
  const bool ctrl = (mods & kCtrl) != 0;
  const bool alt = (mods & kAlt) != 0;
  if (ctrl && c == 13) return Key::of(KeyCode::CtrlEnter);
  if (ctrl) {
    if (alt) return other();
    if (c == '2' || c == ' ' || c == '@') return Key::of(KeyCode::CtrlTwo);
    if ((c > '@' && c <= '_') || (c >= 'a' && c <= 'z')) {
      return Key::ch(static_cast<std::uint8_t>(c & 0x1F));
    }
    return other();
  }
  if (c == 127) c = 8;
  if (c >= 128) {
    // A character beyond ASCII, as kitty spells Alt with one: its glyph.
    const std::optional<std::uint8_t> glyph =
        c <= 0x10FFFF ? cp437::fromCodePoint(static_cast<char32_t>(c)) : std::nullopt;
    if (!glyph || *glyph < 128) return other();
    return alt ? Key::of(KeyCode::Alt, *glyph) : Key::ch(*glyph);
  }
  if (c < 1) return other();
  const auto code = static_cast<std::uint8_t>(c);
  return alt ? Key::of(KeyCode::Alt, code) : Key::ch(code);
}

// kitty's keys that have no character, by their code in its keyboard
// protocol (the functional key definitions, 57344 and up).
Key kittyKey(int code, int mods) {
  constexpr int kLocks = 64 | 128;  // Caps Lock and Num Lock
  mods &= ~kLocks;
  constexpr int kPrintScreen = 57361;
  constexpr int kPause = 57362;
  constexpr int kKeypadZero = 57399;
  constexpr int kKeypadEnter = 57414;
  constexpr int kKeypadLeft = 57417;
  if (code == kPause) return mods == kCtrl ? Key::of(KeyCode::CtrlBreak) : other();
  if (code == kPrintScreen) return mods == kCtrl ? Key::of(KeyCode::CtrlPrintScreen) : other();
  // 0-9, then decimal, divide, multiply, subtract, add, Enter, equal, separator.
  static constexpr std::string_view kKeypadText = "0123456789./*-+\r=,";
  if (code >= kKeypadZero && code < kKeypadZero + static_cast<int>(kKeypadText.size())) {
    if (code == kKeypadEnter) return modifiedChar(13, mods);
    return modifiedChar(kKeypadText[static_cast<std::size_t>(code - kKeypadZero)], mods);
  }
  static constexpr KeyCode kKeypadKeys[] = {
      KeyCode::Left, KeyCode::Right,  KeyCode::Up,   KeyCode::Down,   KeyCode::PageUp,
      KeyCode::PageDown, KeyCode::Home, KeyCode::End, KeyCode::Insert, KeyCode::Delete};
  if (code >= kKeypadLeft && code < kKeypadLeft + static_cast<int>(std::size(kKeypadKeys))) {
    return navigation(kKeypadKeys[code - kKeypadLeft], mods);
  }
  return other();
}

// ESC [ n ~: editing keys and function keys by number.
Key tildeKey(int number, int mods) {
  switch (number) {
    case 1: case 7: return navigation(KeyCode::Home, mods);
    case 4: case 8: return navigation(KeyCode::End, mods);
    case 2: return navigation(KeyCode::Insert, mods);
    case 3: return navigation(KeyCode::Delete, mods);
    case 5: return navigation(KeyCode::PageUp, mods);
    case 6: return navigation(KeyCode::PageDown, mods);
    default: break;
  }
  struct Row {
    int number;
    int fkey;
    bool shifted;
  };
  static constexpr Row kFunctions[] = {
      {11, 1, false},  {12, 2, false},  {13, 3, false},  {14, 4, false},
      {15, 5, false},  {17, 6, false},  {18, 7, false},  {19, 8, false},
      {20, 9, false},  {21, 10, false}, {23, 11, false}, {24, 12, false},
      {25, 3, true},   {26, 4, true},   {28, 5, true},   {29, 6, true},
      {31, 7, true},   {32, 8, true},   {33, 9, true},   {34, 10, true},
  };
  for (const Row& r : kFunctions) {
    if (r.number == number) return function(r.fkey, mods | (r.shifted ? kShift : 0));
  }
  return other();  // 200 and 201, the paste marks, among others
}

// The arrows, Home and End end in the same letter after ESC [ and ESC O.
std::optional<KeyCode> cursorKeyOf(unsigned char final) {
  switch (final) {
    case 'A': return KeyCode::Up;
    case 'B': return KeyCode::Down;
    case 'C': return KeyCode::Right;
    case 'D': return KeyCode::Left;
    case 'H': return KeyCode::Home;
    case 'F': return KeyCode::End;
    default: return std::nullopt;
  }
}

// A complete ESC [ sequence; nullopt for a terminal's reply.
std::optional<Key> csiKey(std::string_view bytes, unsigned char final, int extra) {
  const Params p = parse(bytes);
  if (p.reply) return std::nullopt;
  if (p.odd) return other();
  const int mods = modifiers(p, 1) | extra;
  if (const std::optional<KeyCode> cursor = cursorKeyOf(final)) return navigation(*cursor, mods);
  switch (final) {
    case 'R':
      // Modifier values stop at 16; anything else is a cursor position.
      if (p.count >= 2 && (p.n[0] != 1 || p.n[1] > 16)) return std::nullopt;
      return function(3, mods);
    case 'P':
      // Bare, it is st's Del (the terminal's own delete-character command);
      // with a parameter, xterm's F1 with modifiers.
      if (p.count == 0) return navigation(KeyCode::Delete, mods);
      return function(1, mods);
    case 'Q': case 'S': return function(final - 'P' + 1, mods);
    case 'h':
      // st's Ins: the terminal's own "insert mode on" command. Its "off",
      // ESC [ 4 l, is Shift+Ins, which has no row in the key table.
      if (p.count == 1 && p.n[0] == 4) return navigation(KeyCode::Insert, mods);
      return other();
    case 'J':
      // st's Ctrl+End: the terminal's own "erase below".
      if (p.count == 0) return navigation(KeyCode::End, mods | kCtrl);
      return other();
    case 'Z':
      return (mods & ~kShift) == 0 ? Key::of(KeyCode::ShiftTab) : other();
    case 'u':
      if (p.n[0] >= 57344) return kittyKey(p.n[0], mods);
      return modifiedChar(p.n[0], mods);
    case '~': case '^': case '$': case '@': {
      const int rxvt = final == '^' ? kCtrl : final == '$' ? kShift
                     : final == '@' ? kCtrl | kShift : 0;
      if (p.n[0] == 27 && p.count >= 3) return modifiedChar(p.n[2], mods | rxvt);
      return tildeKey(p.n[0], mods | rxvt);
    }
    default: return other();
  }
}

// A complete ESC O sequence.
Key ss3Key(std::string_view bytes, unsigned char final, int extra) {
  const Params p = parse(bytes);
  if (p.reply || p.odd) return other();
  const int mods = modifiers(p, p.count >= 2 ? 1 : 0) | extra;
  if (const std::optional<KeyCode> cursor = cursorKeyOf(final)) return navigation(*cursor, mods);
  // rxvt's Ctrl with the arrows: the same letters in lower case.
  if (final >= 'a' && final <= 'd') {
    return navigation(*cursorKeyOf(static_cast<unsigned char>(final - 'a' + 'A')), mods | kCtrl);
  }
  switch (final) {
    case 'P': case 'Q': case 'R': case 'S': return function(final - 'P' + 1, mods);
    default: break;
  }
  static constexpr std::string_view kKeypad = "*+,-./0123456789";  // j to y
  if (mods != 0) return other();
  if (final == 'M') return Key::ch(13);
  if (final == 'X') return Key::ch('=');
  if (final >= 'j' && final <= 'y') {
    return Key::ch(static_cast<std::uint8_t>(kKeypad[final - 'j']));
  }
  return other();
}

bool startsString(unsigned char b) {
  return b == 'P' || b == ']' || b == 'X' || b == '^' || b == '_';
}

// The string an 8-bit control starts (DCS, OSC, SOS, PM, APC), as the byte
// after ESC in its 7-bit form; 0 for any other byte.
unsigned char eightBitString(unsigned char b) {
  switch (b) {
    case 0x90: return 'P';
    case 0x9D: return ']';
    case 0x98: return 'X';
    case 0x9E: return '^';
    case 0x9F: return '_';
    default: return 0;
  }
}

constexpr unsigned char kEightBitCsi = 0x9B;
constexpr unsigned char kEightBitSt = 0x9C;

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs) {
  // A late byte does not settle the sequence before it: the caller may have
  // been slow to read what arrived in time, so only next() settles.
  feedMs_ = nowMs;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    while (!consume(b)) {
    }
  }
  if (!bytes.empty() && state_ != State::Ground)
    deadline_ = answer_ ? answerDeadline_ : nowMs + kEscTimeoutMs;
}

std::optional<Key> KeyDecoder::next(std::int64_t nowMs) {
  if (keys_.empty() && state_ != State::Ground && nowMs >= deadline_) settle();
  if (keys_.empty()) return std::nullopt;
  const Key k = keys_.front();
  keys_.pop_front();
  return k;
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return deadline_;
}

bool KeyDecoder::hasPending() const {
  return !keys_.empty() || state_ != State::Ground;
}

void KeyDecoder::clear() {
  keys_.clear();
  // The rest of an answer being read is still the terminal's, not typing.
  if (!answer_) reset();
}

std::vector<std::string> KeyDecoder::takeReplies() {
  std::vector<std::string> out;
  out.swap(replies_);
  return out;
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  alt_ = false;
  introducer_ = 0;
  params_.clear();
  overlong_ = false;
  stringBytes_ = 0;
  answer_ = false;
  broken_ = false;
  eightBit_ = false;
  reply_.clear();
  codePoint_ = 0;
  utf8Left_ = 0;
}

bool KeyDecoder::consume(unsigned char b) {
  switch (state_) {
    case State::Ground: return ground(b);
    case State::Esc: return afterEsc(b);
    case State::EscEsc:
      if (b == '[' || b == 'O') {
        reset();
        alt_ = true;
        introducer_ = b;
        state_ = b == '[' ? State::Csi : State::Ss3;
        return true;
      }
      // Not Alt with a sequence: the first 27 was a key of its own.
      keys_.push_back(Key::ch(kEsc));
      state_ = State::Esc;
      return false;
    case State::Csi:
    case State::LinuxFn:
    case State::Ss3: return sequence(b);
    case State::MaybeAnswer: return maybeAnswer(b);
    case State::String:
    case State::StringEsc: return string(b);
    case State::Utf8: return utf8(b);
  }
  return true;
}

bool KeyDecoder::ground(unsigned char b) {
  if (const unsigned char introducer = eightBitString(b)) {
    beginString(introducer);
    eightBit_ = true;
  } else if (b == kEightBitCsi) {
    reset();
    introducer_ = '[';
    state_ = State::Csi;
  } else if (b == kEsc) {
    state_ = State::Esc;
  } else if (b == 0) {
    keys_.push_back(Key::of(KeyCode::CtrlTwo));
  } else if (b == 127) {
    keys_.push_back(Key::ch(8));
  } else if (b < 0x80) {
    keys_.push_back(Key::ch(b));
  } else if (charset_ != cp437::Charset::Utf8) {
    singleByte(b);
  } else {
    startUtf8(b);  // a stray byte is dropped
  }
  return true;
}

// A character of a single-byte set: its code page glyph, as for UTF-8.
void KeyDecoder::singleByte(unsigned char b) {
  if (const auto code = cp437::fromByte(b, charset_)) {
    keys_.push_back(alt_ ? Key::of(KeyCode::Alt, *code)
                    : *code >= 128 ? Key::ch(*code)
                                   : Key::typed(*code));
  } else if (b >= 0xA0) {
    lacking();  // 128 to 159 are C1 controls, which show nothing
  }
  reset();
}

// A character typed that the code page lacks.
void KeyDecoder::lacking() {
  if (standIn_ && !alt_) keys_.push_back(Key::typed(*standIn_));
}

bool KeyDecoder::afterEsc(unsigned char b) {
  reset();
  introducer_ = b;
  if (b == '[') {
    state_ = State::Csi;
  } else if (b == 'O') {
    state_ = State::Ss3;
  } else if (startsString(b) && awaiting_) {
    beginString(b);
  } else if (b == ']' || b == 'P') {
    state_ = State::MaybeAnswer;
  } else if (b == kEsc) {
    state_ = State::EscEsc;
  } else if (b < 0x20) {
    keys_.push_back(Key::ch(kEsc));
    return false;
  } else if (b < 0x80) {
    keys_.push_back(Key::of(KeyCode::Alt, static_cast<std::uint8_t>(b == 127 ? 8 : b)));
  } else if (charset_ != cp437::Charset::Utf8) {
    alt_ = true;
    singleByte(b);
  } else {
    alt_ = true;
    if (!startUtf8(b)) alt_ = false;
  }
  return true;
}

bool KeyDecoder::startUtf8(unsigned char lead) {
  // The lowest second byte is raised after E0 and F0 so that no overlong
  // form passes for a character (F0 80 81 A9 is not an "i").
  if (lead >= 0xC2 && lead <= 0xDF) {
    codePoint_ = lead & 0x1F;
    utf8Left_ = 1;
    utf8Low_ = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    codePoint_ = lead & 0x0F;
    utf8Left_ = 2;
    utf8Low_ = lead == 0xE0 ? 0xA0 : 0x80;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    codePoint_ = lead & 0x07;
    utf8Left_ = 3;
    utf8Low_ = lead == 0xF0 ? 0x90 : 0x80;
  } else {
    return false;
  }
  state_ = State::Utf8;
  return true;
}

bool KeyDecoder::utf8(unsigned char b) {
  if (b < utf8Low_ || b > 0xBF) {
    reset();
    return false;
  }
  codePoint_ = (codePoint_ << 6) | (b & 0x3F);
  utf8Low_ = 0x80;
  if (--utf8Left_ > 0) return true;
  // A C1 control of an answer, spelled in UTF-8: as its 8-bit byte.
  if (!alt_ && codePoint_ < 0xA0 && (eightBitString(codePoint_) || codePoint_ == kEightBitCsi)) {
    reset();
    return ground(static_cast<unsigned char>(codePoint_));
  }
  if (const auto code = cp437::fromCodePoint(codePoint_)) {
    // A glyph of a control code is text: it must not act as the control key.
    keys_.push_back(alt_ ? Key::of(KeyCode::Alt, *code)
                    : *code >= 128 ? Key::ch(*code)
                                   : Key::typed(*code));
  } else if (codePoint_ >= 0xA0) {
    lacking();
  }
  reset();
  return true;
}

bool KeyDecoder::sequence(unsigned char b) {
  const int extra = alt_ ? kAlt : 0;
  if (state_ == State::LinuxFn) {
    if (b < 0x20 || b > 0x7E) {
      reset();
      return false;
    }
    keys_.push_back(b >= 'A' && b <= 'E' ? function(b - 'A' + 1, extra) : other());
    reset();
    return true;
  }
  // rxvt ends its shifted keys with '$' (ESC [ 3 $ is Shift+Del), a byte
  // that elsewhere is an intermediate waiting for a final one. After a
  // number alone it is the end: no reply or key goes on from there.
  const bool rxvtShift = state_ == State::Csi && b == '$' && !overlong_ && !params_.empty() &&
                         params_.find_first_not_of("0123456789") == std::string::npos;
  if (isParam(b) && !rxvtShift) {
    if (awaiting_ && state_ == State::Csi && b == '?' && params_.empty() && !overlong_) {
      // The device attributes' answer begun: its rest may come late.
      answer_ = true;
      answerDeadline_ = feedMs_ + kAnswerBoundMs;
    }
    if (params_.size() < kMaxParamBytes) {
      params_ += static_cast<char>(b);
    } else {
      overlong_ = true;
    }
    return true;
  }
  if (!isFinal(b) && !rxvtShift) {
    reset();
    return false;
  }
  if (state_ == State::Csi && b == '[' && params_.empty() && !overlong_) {
    state_ = State::LinuxFn;
    return true;
  }
  if (state_ == State::Csi && b == 'c' && !overlong_ && !params_.empty() && params_[0] == '?') {
    // The device attributes: the terminal has answered every question
    // asked before them.
    awaiting_ = false;
  }
  if (overlong_) {
    keys_.push_back(other());
  } else if (state_ == State::Ss3) {
    keys_.push_back(ss3Key(params_, b, extra));
  } else if (const auto k = csiKey(params_, b, extra)) {
    keys_.push_back(*k);
  }
  reset();
  return true;
}

// Unasked, ESC ] and ESC P are Alt keys unless what follows is shaped as
// an answer: digits then ';' (an OSC report), or one digit then '$' (a
// DCS status report).
bool KeyDecoder::maybeAnswer(unsigned char b) {
  const bool digit = b >= '0' && b <= '9';
  if (introducer_ == ']') {
    if (digit && params_.size() < 3) {
      params_ += static_cast<char>(b);
      return true;
    }
    if (b == ';' && !params_.empty()) {
      beginString(']');
      return true;
    }
  } else {
    if (digit && params_.empty()) {
      params_ += static_cast<char>(b);
      return true;
    }
    if (b == '$' && params_.size() == 1) {
      beginString('P');
      return true;
    }
  }
  settle();
  return false;
}

// An answer begins, asked or not: only one asked is kept.
void KeyDecoder::beginString(unsigned char introducer) {
  reset();
  introducer_ = introducer;
  state_ = State::String;
  answer_ = true;
  broken_ = !awaiting_;
  answerDeadline_ = feedMs_ + kAnswerBoundMs;
}

bool KeyDecoder::string(unsigned char b) {
  if (state_ == State::StringEsc) {
    if (b == '\\') {
      endString();
      return true;
    }
    if (b == kEsc || b == '[' || startsString(b)) {
      // The string ends at the 27 before: rxvt ends its answers with a
      // lone ESC. That 27 also starts what follows, unless another 27 does.
      endString();
      if (b != kEsc) state_ = State::Esc;
      return false;
    }
    // An ESC inside the answer: the rest is still the answer's, kept as
    // none.
    broken_ = true;
    state_ = State::String;
    return false;
  }
  if (b == 7 || b == kEightBitSt) {
    endString();
  } else if (b == kEsc) {
    state_ = State::StringEsc;
  } else if (stringBytes_ == kMaxStringBytes) {
    broken_ = true;  // swallowed to its end
  } else {
    ++stringBytes_;
    if ((introducer_ == ']' || introducer_ == 'P') && reply_.size() < kMaxReplyBytes)
      reply_ += static_cast<char>(b);
  }
  return true;
}

void KeyDecoder::endString() {
  if (!broken_ && stringBytes_ <= kMaxReplyBytes) {
    if (introducer_ == ']') replies_.push_back(reply_);
    if (introducer_ == 'P') replies_.push_back("P" + reply_);
  }
  reset();
}

void KeyDecoder::settle() {
  switch (state_) {
    case State::Esc:
      keys_.push_back(Key::ch(kEsc));
      break;
    case State::EscEsc:
      keys_.push_back(Key::ch(kEsc));
      keys_.push_back(Key::ch(kEsc));
      break;
    case State::Csi:
    case State::Ss3:
      if (params_.empty() && !overlong_) {
        if (alt_) keys_.push_back(Key::ch(kEsc));
        keys_.push_back(Key::of(KeyCode::Alt, introducer_));
      }
      break;
    case State::MaybeAnswer:
      keys_.push_back(Key::of(KeyCode::Alt, introducer_));
      for (char c : params_) keys_.push_back(Key::ch(static_cast<std::uint8_t>(c)));
      break;
    case State::String:
      // ESC P or ESC ] alone while answers are awaited: the key after all.
      if (stringBytes_ == 0 && !broken_ && !eightBit_)
        keys_.push_back(Key::of(KeyCode::Alt, introducer_));
      break;
    case State::StringEsc:
      endString();  // an answer ended by a lone ESC, the last thing read
      break;
    default:
      break;  // the rest of an unfinished sequence is dropped
  }
  reset();
}
