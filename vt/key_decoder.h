// SPDX-License-Identifier: MIT
// The key decoder: turns the bytes a terminal in raw mode sends (xterm and
// its kin, rxvt, st, tmux, the Linux console, VT terminals) into the keys of
// the line editor. It is a plain object with no I/O and no clock: the caller feeds it
// what it read, with the time of the read in milliseconds on a monotonic
// clock, and asks it for keys.
//
// A terminal sends a lone Esc as the byte 27, which is also the first byte of
// every escape sequence; so a 27 at the end of a read waits kEscTimeoutMs for
// more bytes before it counts as the Esc key. The same wait lets a sequence
// split across two reads be put back together.
//
// The terminal's answers to the program's own questions (its colours) come
// on the same input as the keys. While the program waits for such answers
// ESC P, ESC ], ESC X, ESC ^ and ESC _ start a terminal string; the answer
// to the device-attributes request, which the program asks last, ends the
// wait. At any other time they are Alt with that key, unless what follows
// has the shape of an answer (ESC ] and digits then ';', ESC P, a digit and
// '$'): an answer to nothing asked is dropped, never typed. An answer once
// begun is one until its terminator or kAnswerBoundMs, however long the
// terminal takes between its parts; its bytes past kMaxStringBytes are
// swallowed to its end. The 8-bit forms (CSI 0x9B, DCS 0x90, OSC 0x9D, SOS
// PM APC, ST 0x9C) are read as their ESC forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/keys.h"
#include "plain/key_reader.h"

class KeyDecoder final : public KeyReader {
 public:
  // How long an unfinished sequence waits for its next byte.
  static constexpr std::int64_t kEscTimeoutMs = 25;
  // Parameter bytes kept of one CSI or SS3 sequence; longer ones are still
  // swallowed up to their final byte, as an unknown key.
  static constexpr std::size_t kMaxParamBytes = 32;
  // How long an answer begun (a terminal string, or ESC [ ? while answers
  // are awaited) waits for its end, counted from its first byte: a slow
  // link may cut it in parts far apart. At the bound the answer is
  // dropped, so that a lost terminator cannot eat the typing for good.
  static constexpr std::int64_t kAnswerBoundMs = 1000;
  // Bytes counted of one terminal string (OSC, DCS, APC, PM, SOS): past
  // them the rest is swallowed to the terminator, and the string kept as
  // no answer.
  static constexpr std::size_t kMaxStringBytes = 4096;
  // Bytes kept of one OSC answer: a colour report needs about 30.
  static constexpr std::size_t kMaxReplyBytes = 128;

  // Bytes just read from the terminal, at time nowMs.
  void feed(std::string_view bytes, std::int64_t nowMs) override;

  // The next complete key, if any. An unfinished sequence whose deadline has
  // come (nowMs >= deadline()) is settled first: see the table in the .cpp.
  std::optional<Key> next(std::int64_t nowMs) override;

  // When the unfinished sequence must be settled, if there is one.
  std::optional<std::int64_t> deadline() const override;

  // Whether any key or unfinished sequence is waiting.
  bool hasPending() const;
  // Whether an answer of the terminal is being read (its deadline is the
  // answer's bound, not the lone Esc's).
  bool inAnswer() const { return answer_; }

  // Drops everything typed ahead, unfinished sequence included; not an
  // answer of the terminal being read, whose rest would read as typing.
  void clear() override;

  // The program has asked the terminal questions whose answers come as
  // terminal strings, and ended them with a device-attributes request.
  void expectReplies() override { awaiting_ = true; }
  // Whether the answer to the device-attributes request is still to come.
  bool awaitingReplies() const override { return awaiting_; }
  // The OSC answers read since the last call, each without its ESC ] and
  // terminator ("4;1;rgb:aaaa/0000/0000"), and the DCS ones with their P
  // ("P1$r2 q").
  std::vector<std::string> takeReplies() override;

  // The terminal types in this character set (UTF-8 until said): in a
  // single-byte set each byte from 160 up is one character.
  void setCharset(cp437::Charset charset) { charset_ = charset; }

  // Where the terminal itself shows what is typed (the line mode), a
  // character the code page lacks (€, a Chinese letter) types `code` rather
  // than nothing: the line read is the line the player saw, and "1€0" is no
  // number. Elsewhere the editor shows what it took, and the character is
  // dropped.
  void setStandIn(std::uint8_t code) { standIn_ = code; }

 private:
  enum class State : std::uint8_t {
    Ground,     // between keys
    Esc,        // after a 27
    EscEsc,     // after 27 27: Alt with a sequence, or two Esc keys
    Csi,        // after 27 [
    LinuxFn,    // after 27 [ [: the Linux console's F1 to F5
    Ss3,        // after 27 O
    MaybeAnswer,  // after 27 ] or 27 P unasked: an answer's shape, or Alt
    String,     // inside a terminal string
    StringEsc,  // a 27 inside a terminal string
    Utf8,       // inside a multi-byte character
  };

  bool consume(unsigned char b);  // false: b is to be read again
  bool ground(unsigned char b);
  bool afterEsc(unsigned char b);
  bool startUtf8(unsigned char lead);
  void singleByte(unsigned char b);
  void lacking();
  bool utf8(unsigned char b);
  bool sequence(unsigned char b);
  bool string(unsigned char b);
  bool maybeAnswer(unsigned char b);
  void beginString(unsigned char introducer);
  void endString();
  void settle();
  void reset();

  std::deque<Key> keys_;
  State state_ = State::Ground;
  std::int64_t deadline_ = 0;
  bool alt_ = false;              // a 27 came before the sequence or character
  unsigned char introducer_ = 0;  // the byte after 27: [ O P ] X ^ _
  std::string params_;            // parameter and intermediate bytes
  bool overlong_ = false;         // params_ ran out of room
  std::size_t stringBytes_ = 0;
  bool answer_ = false;           // the sequence under way is an answer
  bool broken_ = false;           // the string is no answer to keep
  bool eightBit_ = false;         // the string began with its 8-bit control
  std::int64_t answerDeadline_ = 0;
  std::int64_t feedMs_ = 0;       // the time of the read being consumed
  bool awaiting_ = false;
  cp437::Charset charset_ = cp437::Charset::Utf8;
  std::optional<std::uint8_t> standIn_;
  std::string reply_;              // the OSC answer being read
  std::vector<std::string> replies_;
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  unsigned char utf8Low_ = 0x80;  // lowest next continuation byte
};
