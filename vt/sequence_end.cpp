// SPDX-License-Identifier: MIT
#include "vt/sequence_end.h"

namespace {

// Finds where a cut escape sequence or UTF-8 character ends by replaying the output from its first
// byte through a small state machine. sequenceEnd feeds the scanner all bytes before the place
// asked about, then goes on feeding until the state is Ground again, the one state in which
// nothing is half sent.
enum class State { Ground, Escape, EscapeIntermediate, Control, String, StringEscape, Utf8 };

struct Scanner {
  State state = State::Ground;
  int continuations = 0;  // UTF-8 bytes still to come

  void take(unsigned char b) {
    switch (state) {
      case State::Ground:
      case State::Utf8:
        // A byte that does not continue the character drops it and is read afresh below, so an ESC
        // after a broken character still opens a sequence.
        if (state == State::Utf8 && (b & 0xc0) == 0x80) {
          if (--continuations == 0) state = State::Ground;
          return;
        }
        state = State::Ground;
        if (b == 0x1b) {
          state = State::Escape;
        } else if (b >= 0xc2 && b <= 0xf4) {
          // The lead byte tells how many bytes follow: 0xe2 is at least 0xe0 but below 0xf0, so
          // two.
          continuations = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
          state = State::Utf8;
        }
        return;
      case State::Escape:
        if (b == '[') {
          state = State::Control;
        } else if (b == 'P' || b == ']' || b == 'X' || b == '^' || b == '_') {
          state = State::String;
        } else if (b >= 0x20 && b <= 0x2f) {
          state = State::EscapeIntermediate;
        } else {
          state = State::Ground;
        }
        return;
      case State::EscapeIntermediate:
        if (b < 0x20 || b > 0x2f) state = State::Ground;
        return;
      case State::Control:
        // Parameters and intermediates lie below 0x40, so ESC [ 3 SP q runs on to its q.
        if (b >= 0x40 && b <= 0x7e) state = State::Ground;
        return;
      case State::String:
        if (b == 0x07) state = State::Ground;
        if (b == 0x1b) state = State::StringEscape;
        return;
      case State::StringEscape:
        // Only a backslash after ESC makes ST; another byte leaves the string open.
        state = b == '\\' ? State::Ground : State::String;
        return;
    }
  }
};

}  // namespace

std::size_t sequenceEnd(std::string_view bytes, std::size_t at) {
  if (at >= bytes.size()) return bytes.size();
  Scanner scanner;
  // A byte alone does not tell whether it is text or part of a sequence, hence the replay. With
  // ESC [ 0 m A and `at` 2 the state is Control; 0 and m are then taken and 4 is returned.
  for (std::size_t i = 0; i < at; ++i) scanner.take(static_cast<unsigned char>(bytes[i]));
  std::size_t end = at;
  while (scanner.state != State::Ground && end < bytes.size())
    scanner.take(static_cast<unsigned char>(bytes[end++]));
  return end;
}
