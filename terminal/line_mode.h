// SPDX-License-Identifier: MIT
// A terminal read a line at a time, with its own echo and erase: one that
// cannot place its cursor (TERM dumb, empty or unset), or any terminal when
// lines are asked for. The screen goes out as plain lines (LineOutput) and
// the keyboard is read a line at a time. The two meet at the typed line.
// When the question was written before the line was typed, the terminal's
// echo of it follows the question and stands for it: nothing is written
// while that line is taken key by key, and its rows are not written again.
// A line typed ahead of its question was echoed before it, and its rows are
// written as usual.
#pragma once

#include <string>

#include "terminal/key_decoder.h"
#include "terminal/line_output.h"
#include "terminal/screen_output.h"

class LineScreen final : public ScreenOutput {
 public:
  explicit LineScreen(cp437::Charset charset = cp437::Charset::Utf8) : lines_(charset) {}
  // The rows are written as they leave the screen or become final.
  void attach(Screen& screen) override { lines_.attach(screen); }
  // A line has no bell: the beeps are dropped.
  std::string render(Screen& screen) override;
  std::string finish(Screen& screen) override { return lines_.finish(screen); }
  // Lines keep no picture to repaint: a new size changes nothing.
  bool forget(TerminalSize) override { return false; }
  // Back from a stop, after what the shell wrote: the question again.
  bool resume(TerminalSize) override;

  // What the keyboard tells of the echo, for where the rows go.
  // Keys come in; `echoed`: the terminal showed them (and `lineEnd`, the
  // line end that came with them); `typedAhead`: keys of an earlier line
  // wait unread.
  void keysFed(bool echoed, bool typedAhead, bool lineEnd);
  // The screen was written and waits for a line; `typedAhead`: one already
  // waits, echoed before the question.
  void waitsForLine(bool typedAhead);

 private:
  LineOutput lines_;
  bool promptWritten_ = false;  // the question is shown, nothing typed ahead
};

// The keyboard of that terminal, whose lines end in a line feed: there it
// is Enter. It reads the keys with the key decoder and tells the screen
// when the terminal's echo of a line follows the question.
class LineKeys final : public KeyReader {
 public:
  // `inputFd`: the keyboard, looked at to tell whether a line waits.
  LineKeys(LineScreen& screen, int inputFd, cp437::Charset charset = cp437::Charset::Utf8)
      : screen_(screen), inputFd_(inputFd) {
    decoder_.setCharset(charset);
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
