// SPDX-License-Identifier: MIT
// A key record of the Windows console (ReadConsoleInputW) as the line
// editor's key. Pure: the backend reads the records and hands each here.
//
// The keys that have no character are found by their virtual-key code in
// one table, with the key each gives alone and with Ctrl; Shift or Alt with
// one (Alt+Up, Shift+Left) is a key the editor has no row for. The keypad's
// keys with Num Lock off come as the grey keys' codes (Home, Del ...), so they
// are the same keys. Any other key press is read by its character:
//
//   a character 32-126 or of the code page     Char with its code (a glyph
//                         of a control code is Typed, as from a terminal)
//   1-31 (Ctrl with a letter, [ \ ] ^ _)       Char with that control code
//   Ctrl+2, Ctrl+@ (the character 0)           CtrlTwo
//   Alt with a character (left or right Alt,   Alt with it
//     without Ctrl)
//   Ctrl and Alt together with a character      the character: AltGr, which
//                                                Windows reports as both
//   Ctrl+Break (VK_CANCEL), Ctrl+Pause          the break key
//   Alt released after digits on the keypad     the character they made (the
//     typed with Alt held                        digits themselves give
//                                                nothing)
//   Shift, Ctrl, Alt, the locks alone, keys     nothing
//     released, a character the code page has
//     not
//
// Wine gives right Alt and right Ctrl the left flag too and AltGr none:
// neither matters here. Scan codes are never read (they are wrong under wine
// on layouts other than US).
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "plain/key_reader.h"

struct ConsoleKey {
  Key key;
  int count = 1;  // the record's repeat count: a held key comes as one record
};

// The records of one console, one after the other: a character made with
// Alt and the keypad's digits comes with Alt's release, which only the
// records before it tell apart from wine's echo of Alt with a key.
class ConsoleKeys {
 public:
  std::optional<ConsoleKey> of(const KEY_EVENT_RECORD& record);

 private:
  bool keypadDigitsWithAlt_ = false;  // since Alt went down
};

// A line the console read with its own echo and editing (ReadConsoleW), as
// the keys the editor takes: the line as the console showed it, a control
// key that stayed in it as ^ and its letter, the line end as Enter (CR LF
// once), a Tab as the editor's blanks.
std::vector<Key> lineKeys(std::wstring_view line);

// The keys read, waiting to be taken: the console's records give keys, not
// bytes.
class KeyQueue final : public KeyReader {
 public:
  void push(Key key) { keys_.push_back(key); }
  // Code page text typed as its characters (not used by the console).
  void feed(std::string_view bytes, std::int64_t nowMs) override;
  std::optional<Key> next(std::int64_t) override;
  std::optional<std::int64_t> deadline() const override { return std::nullopt; }
  void clear() override { keys_.clear(); }
  bool empty() const { return keys_.empty(); }

 private:
  std::deque<Key> keys_;
};
