// SPDX-License-Identifier: MIT
// The Windows console's key records to the line editor's keys, by table,
// and the lines the console reads with its own editing.
#include "windows/console_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable keys in failure messages (the key decoder's tests define it).
void PrintTo(const Key& k, std::ostream* os);

namespace {

// Hand-built key records, whole console lines and queued keys go in, and the keys that come out
// are compared with the expected ones, with no console opened. ConsoleKeys carries what happened
// while Alt was held from one record to the next, so the table of single records takes a new
// object for each row, while the table of sequences passes one whole press through the same
// object. The lines go through lineKeys and the queue through KeyQueue, both apart from the
// records. SCOPED_TRACE puts the row's name in a failure message.
constexpr DWORD kNone = 0;
constexpr DWORD kLeftCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kRightCtrl = RIGHT_CTRL_PRESSED;
constexpr DWORD kLeftAlt = LEFT_ALT_PRESSED;
constexpr DWORD kRightAlt = RIGHT_ALT_PRESSED;
constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kNumLock = NUMLOCK_ON;
// Tells the grey keys from the keypad's, which send the same virtual key codes with Num Lock off.
// With Alt it decides the result: VK_UP with this flag is a key of its own, and without it the
// digit 8.
constexpr DWORD kEnhanced = ENHANCED_KEY;

// Fields not given here, such as the scan code, stay zero, so no expected key may depend on them.
// The defaults describe one press that did not repeat.
KEY_EVENT_RECORD record(WORD vk, wchar_t c, DWORD state, bool down = true, WORD repeat = 1) {
  KEY_EVENT_RECORD r{};
  r.bKeyDown = down ? TRUE : FALSE;
  r.wRepeatCount = repeat;
  r.wVirtualKeyCode = vk;
  r.uChar.UnicodeChar = c;
  r.dwControlKeyState = state;
  return r;
}

// The number is a code in the code page, not Unicode: é is 130 here though the record carries
// L'é'.
constexpr Key ch(unsigned char c) { return Key::ch(c); }
// The value goes with the code: the function key's number, or for Alt the character pressed with
// it. Other codes leave it 0.
constexpr Key of(KeyCode code, std::uint8_t value = 0) { return Key::of(code, value); }

// An empty key means that the record must give nothing, which is not the same as KeyCode::Other, a
// key that is reported but has no meaning of its own.
struct KeyCase {
  const char* name;
  KEY_EVENT_RECORD record;
  std::optional<Key> key;
};

TEST(ConsoleKeys, EachRecordGivesItsKey) {
  // The modifiers are weighed together. Left Ctrl with right Alt is AltGr, so '@' with both stays
  // a plain '@', while right Alt with left Alt makes '1' an Alt key. Ctrl+C keeps its control code
  // 3, but Ctrl+2 carries character 0 and has to be known by its virtual key.
  const KeyCase cases[] = {
      // Typed characters, in the code page.
      {"a", record('A', L'a', kNone), ch('a')},
      {"Shift+a", record('A', L'A', kShift), ch('A')},
      {"digit", record('1', L'1', kNone), ch('1')},
      {"keypad digit, Num Lock on", record(VK_NUMPAD7, L'7', kNumLock), ch('7')},
      {"é is code 130", record(0, L'é', kNone), ch(130)},
      {"a glyph of a control code is typed", record(0, L'☺', kNone), Key::typed(1)},
      {"no glyph in the code page", record(0, L'€', kNone), std::nullopt},
      {"AltGr as Windows gives it", record('E', L'€', kLeftCtrl | kRightAlt), std::nullopt},
      {"AltGr with a glyph", record('0', L'@', kLeftCtrl | kRightAlt), ch('@')},
      {"AltGr as wine gives it", record('2', L'~', kNone), ch('~')},
      // Control keys.
      {"Enter", record(VK_RETURN, L'\r', kNone), ch(13)},
      {"keypad Enter", record(VK_RETURN, L'\r', kEnhanced), ch(13)},
      {"Ctrl+Enter", record(VK_RETURN, L'\n', kLeftCtrl), of(KeyCode::CtrlEnter)},
      {"Backspace", record(VK_BACK, L'\b', kNone), ch(8)},
      {"Ctrl+Backspace", record(VK_BACK, 0x7F, kLeftCtrl), ch(8)},
      {"Alt+Backspace", record(VK_BACK, L'\b', kLeftAlt), of(KeyCode::Alt, 8)},
      {"Tab", record(VK_TAB, L'\t', kNone), ch(9)},
      {"Shift+Tab", record(VK_TAB, L'\t', kShift), of(KeyCode::ShiftTab)},
      {"Esc", record(VK_ESCAPE, 27, kNone), ch(27)},
      {"Ctrl+C, the break key", record('C', 3, kLeftCtrl), ch(3)},
      {"right Ctrl+C", record('C', 3, kRightCtrl), ch(3)},
      {"Ctrl+T, the legend", record('T', 20, kLeftCtrl), ch(20)},
      {"Ctrl+]", record(VK_OEM_6, 29, kLeftCtrl), ch(29)},
      {"Ctrl+2", record('2', 0, kLeftCtrl), of(KeyCode::CtrlTwo)},
      {"Ctrl+^", record('6', 30, kLeftCtrl | kShift), ch(30)},
      // Keys without a character, grey and keypad with Num Lock off.
      {"Left", record(VK_LEFT, 0, kEnhanced), of(KeyCode::Left)},
      {"keypad Left", record(VK_LEFT, 0, kNone), of(KeyCode::Left)},
      {"Right", record(VK_RIGHT, 0, kEnhanced), of(KeyCode::Right)},
      {"Ctrl+Left", record(VK_LEFT, 0, kLeftCtrl | kEnhanced), of(KeyCode::CtrlLeft)},
      {"Ctrl+Right", record(VK_RIGHT, 0, kRightCtrl | kEnhanced), of(KeyCode::CtrlRight)},
      {"Home", record(VK_HOME, 0, kEnhanced), of(KeyCode::Home)},
      {"keypad End", record(VK_END, 0, kNone), of(KeyCode::End)},
      {"Ctrl+End", record(VK_END, 0, kLeftCtrl), of(KeyCode::CtrlEnd)},
      {"Ctrl+Home", record(VK_HOME, 0, kLeftCtrl), of(KeyCode::CtrlHome)},
      {"Ins", record(VK_INSERT, 0, kEnhanced), of(KeyCode::Insert)},
      {"keypad Ins", record(VK_INSERT, 0, kNone), of(KeyCode::Insert)},
      {"Del", record(VK_DELETE, 0, kEnhanced), of(KeyCode::Delete)},
      {"keypad Del", record(VK_DELETE, 0, kNone), of(KeyCode::Delete)},
      {"Up", record(VK_UP, 0, kNone), of(KeyCode::Up)},
      {"PgUp", record(VK_PRIOR, 0, kNone), of(KeyCode::PageUp)},
      {"Ctrl+PgDn", record(VK_NEXT, 0, kLeftCtrl), of(KeyCode::CtrlPageDown)},
      {"keypad 5, Num Lock off", record(VK_CLEAR, 0, kNone), of(KeyCode::Other)},
      {"Shift+Left", record(VK_LEFT, 0, kShift), of(KeyCode::Other)},
      {"Alt+Up, the grey key", record(VK_UP, 0, kLeftAlt | kEnhanced), of(KeyCode::Other)},
      // With Alt, the keypad's keys are the digits of a character's number.
      {"Alt with the keypad's 8, Num Lock off", record(VK_UP, 0, kLeftAlt), std::nullopt},
      {"Alt with the keypad's 8, Num Lock on", record(VK_NUMPAD8, 0, kLeftAlt | kNumLock),
       std::nullopt},
      {"F1", record(VK_F1, 0, kNone), of(KeyCode::Function, 1)},
      {"F12", record(VK_F12, 0, kNone), of(KeyCode::Function, 12)},
      {"Shift+F3", record(VK_F3, 0, kShift), of(KeyCode::ModifiedFunction, 3)},
      {"Alt+F4", record(VK_F4, 0, kLeftAlt), of(KeyCode::ModifiedFunction, 4)},
      // The break key as a record, as wine delivers Ctrl+Break.
      {"Ctrl+Break", record(VK_CANCEL, 3, kLeftCtrl), of(KeyCode::CtrlBreak)},
      {"Ctrl+Pause", record(VK_PAUSE, 0, kLeftCtrl), of(KeyCode::CtrlBreak)},
      {"Pause", record(VK_PAUSE, 0, kNone), of(KeyCode::Other)},
      {"Ctrl+PrtSc", record(VK_SNAPSHOT, 0, kLeftCtrl), of(KeyCode::CtrlPrintScreen)},
      // Alt with a key.
      {"Alt+a", record('A', L'a', kLeftAlt), of(KeyCode::Alt, 'a')},
      {"right Alt+1", record('1', L'1', kRightAlt | kLeftAlt), of(KeyCode::Alt, '1')},
      {"Alt+é", record(0, L'é', kLeftAlt), of(KeyCode::Alt, 130)},
      // Nothing.
      {"Shift alone", record(VK_SHIFT, 0, kShift), std::nullopt},
      {"Ctrl alone", record(VK_CONTROL, 0, kLeftCtrl), std::nullopt},
      {"Alt alone", record(VK_MENU, 0, kLeftAlt), std::nullopt},
      {"Caps Lock", record(VK_CAPITAL, 0, kNone), std::nullopt},
      {"a released", record('A', L'a', kNone, false), std::nullopt},
      // Alt's release alone, carrying a character: wine's echo of Alt with
      // a key (the records before it tell; see the sequences below).
      {"Alt released with a character", record(VK_MENU, L'a', kNone, false), std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row, so that a keypad digit pressed with Alt in one row cannot change
    // what a later row's Alt release gives.
    const std::optional<ConsoleKey> got = ConsoleKeys{}.of(c.record);
    // Fatal on a mismatch, because the expected key is read below whenever a key came: past this
    // line both are present or both are empty.
    ASSERT_EQ(got.has_value(), c.key.has_value());
    if (got) {
      EXPECT_EQ(got->key, *c.key);
      EXPECT_EQ(got->count, 1);
    }
  }
}

// A repeat count of 3 comes back as one result with count 3, not as three results, so whoever
// takes the key has to apply the count.
TEST(ConsoleKeys, AHeldKeyComesAsOftenAsItRepeated) {
  const std::optional<ConsoleKey> got = ConsoleKeys{}.of(record('7', L'7', kNone, true, 3));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->key, ch('7'));
  EXPECT_EQ(got->count, 3);
}

// Records one after the other, as the console gives them for one press:
// Alt's release carries the character made with the keypad's digits, and,
// under wine, the character of a key pressed with Alt, which was already
// taken as Alt with it.
TEST(ConsoleKeys, AltsReleaseTypesOnlyWhatTheKeypadMade) {
  // The keys are what the whole sequence yields. Records that give nothing leave no trace, so the
  // two lists differ in length: four records for Alt+a, one key.
  struct SequenceCase {
    const char* name;
    std::vector<KEY_EVENT_RECORD> records;
    std::vector<Key> keys;
  };
  // For Alt+130 the presses of 1, 3 and 0 give nothing by themselves, and the release carrying é
  // then gives 130. With Num Lock off the same digits arrive as End, PgDn and Ins without the
  // enhanced flag. Any other key after the digits cancels them, so 6 followed by B gives Alt+b and
  // a silent release. The last row shows that a release also ends the digits' effect: the second
  // release, after Alt+a, types nothing.
  const SequenceCase cases[] = {
      {"Alt+a as wine gives it: the release's a is not typed again",
       {record(VK_MENU, 0, kLeftAlt), record('A', L'a', kLeftAlt),
        record(VK_MENU, L'a', kNone, false), record('A', 0, kNone, false)},
       {of(KeyCode::Alt, 'a')}},
      {"Alt+130 on the keypad, Num Lock on",
       {record(VK_MENU, 0, kLeftAlt), record(VK_NUMPAD1, 0, kLeftAlt | kNumLock),
        record(VK_NUMPAD1, 0, kLeftAlt | kNumLock, false),
        record(VK_NUMPAD3, 0, kLeftAlt | kNumLock), record(VK_NUMPAD0, 0, kLeftAlt | kNumLock),
        record(VK_MENU, L'é', kNumLock, false)},
       {ch(130)}},
      {"Alt+130 on the keypad, Num Lock off (the grey keys' codes)",
       {record(VK_MENU, 0, kLeftAlt), record(VK_END, 0, kLeftAlt), record(VK_NEXT, 0, kLeftAlt),
        record(VK_INSERT, 0, kLeftAlt), record(VK_MENU, L'é', kNone, false)},
       {ch(130)}},
      {"the grey End with Alt is no digit",
       {record(VK_MENU, 0, kLeftAlt), record(VK_END, 0, kLeftAlt | kEnhanced),
        record(VK_MENU, L'x', kNone, false)},
       {of(KeyCode::Other)}},
      {"a key after the digits: the release types nothing",
       {record(VK_MENU, 0, kLeftAlt), record(VK_NUMPAD6, 0, kLeftAlt | kNumLock),
        record('B', L'b', kLeftAlt), record(VK_MENU, L'b', kNone, false)},
       {of(KeyCode::Alt, 'b')}},
      {"digits, then a second Alt+a: each release on its own",
       {record(VK_MENU, 0, kLeftAlt), record(VK_NUMPAD6, 0, kLeftAlt | kNumLock),
        record(VK_NUMPAD5, 0, kLeftAlt | kNumLock), record(VK_MENU, L'A', kNumLock, false),
        record(VK_MENU, 0, kLeftAlt), record('A', L'a', kLeftAlt),
        record(VK_MENU, L'a', kNone, false)},
       {ch('A'), of(KeyCode::Alt, 'a')}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept for the whole sequence, since the meaning of Alt's release depends on the records
    // before it.
    ConsoleKeys keys;
    std::vector<Key> got;
    for (const KEY_EVENT_RECORD& r : c.records)
      if (const std::optional<ConsoleKey> key = keys.of(r)) got.push_back(key->key);
    // Comparing the whole lists also catches an extra key or a changed order.
    EXPECT_EQ(got, c.keys);
  }
}

// The line is given as the console hands it over, in UTF-16 and with its line end still on it.
struct LineCase {
  const char* name;
  std::wstring line;
  std::vector<Key> keys;
};

// A control code is shown as ^ and the character 64 above it: 1 becomes ^A (65) and 27 becomes ^[
// (91). Tab is the exception and stays key 9. A carriage return with its line feed is one Enter,
// either of them alone is also one, and a line cut before its end gives no Enter.
TEST(ConsoleLines, ALineReadsAsTheConsoleShowedIt) {
  const Key enter = ch(13);
  const LineCase cases[] = {
      {"digits and the line end", L"12\r\n", {ch('1'), ch('2'), enter}},
      {"a line end of a line feed alone", L"3\n", {ch('3'), enter}},
      {"two carriage returns are two lines", L"\r\r", {enter, enter}},
      {"a control key as ^ and its letter", L"1\x01\r\n",
       {ch('1'), Key::typed('^'), Key::typed('A'), enter}},
      {"Esc as ^[", L"\x1b\r\n", {Key::typed('^'), Key::typed('['), enter}},
      {"Tab, which the editor makes blanks", L"\t5\r\n", {ch(9), ch('5'), enter}},
      {"accents in the code page", L"é\r\n", {ch(130), enter}},
      {"a character the code page lacks is left out", L"€4\r\n", {ch('4'), enter}},
      {"a line cut before its end", L"123", {ch('1'), ch('2'), ch('3')}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lineKeys(c.line), c.keys);
  }
}

// Keys pushed singly and bytes fed as text share one order, whichever way they came in.
TEST(KeyQueue, KeysComeOutInTheOrderTheyWentIn) {
  KeyQueue queue;
  queue.push(ch('1'));
  queue.push(of(KeyCode::Left));
  // Fed bytes come out as typed characters, so the byte 1 is the glyph with that code and not a
  // control key.
  queue.feed("a\x01", 0);
  EXPECT_EQ(queue.next(0), ch('1'));
  EXPECT_EQ(queue.next(0), of(KeyCode::Left));
  EXPECT_EQ(queue.next(0), Key::typed('a'));
  EXPECT_EQ(queue.next(0), Key::typed(1));
  // An empty queue answers with no key, and with nothing waiting there is no deadline either.
  EXPECT_EQ(queue.next(0), std::nullopt);
  EXPECT_EQ(queue.deadline(), std::nullopt);
  // The queue is already empty here, so without a new key the check after clear() would pass even
  // if clear() did nothing.
  queue.push(ch('2'));
  queue.clear();
  EXPECT_TRUE(queue.empty());
}

}  // namespace
