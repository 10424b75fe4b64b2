// SPDX-License-Identifier: MIT
// The keyboard of a terminal read a line at a time (see plain/line_screen.h
// for its screen): the terminal's own echo and erase make the line, the
// program reads it key by key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plain/key_reader.h"
#include "plain/line_screen.h"
#include "vt/key_decoder.h"

// The keyboard of that terminal, whose lines end in a line feed: there it
// is Enter. It reads the keys with the key decoder and tells the screen
// when the terminal's echo of a line follows the question.
class LineKeys final : public KeyReader {
 public:
  // `inputFd`: the keyboard, looked at to tell whether a line waits.
  LineKeys(LineScreen& screen, int inputFd, cp437::Charset charset = cp437::Charset::Utf8)
      : screen_(screen), inputFd_(inputFd) {
    decoder_.setCharset(charset);
    decoder_.setStandIn(cp437::kLacking);
  }

  void feed(std::string_view bytes, std::int64_t nowMs) override;
  std::optional<Key> next(std::int64_t nowMs) override { return decoder_.next(nowMs); }
  std::optional<std::int64_t> deadline() const override { return decoder_.deadline(); }
  void clear() override { decoder_.clear(); }
  // A line typed from now on is echoed after the question; one typed ahead
  // already was, before it.
  void screenShown() override;

  // Whether the terminal echoes what is typed: not while a single key is
  // read without echo.
  void setEchoed(bool echoed) { echoed_ = echoed; }

  // The bytes of a line typed as the terminal showed them.
  static std::string asShown(std::string_view bytes);

 private:
  bool inputWaiting() const;

  LineScreen& screen_;
  int inputFd_;
  bool echoed_ = true;
  KeyDecoder decoder_;
};
