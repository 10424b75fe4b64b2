// A terminal that cannot place its cursor (TERM dumb, empty or unset): the
// screen goes out as plain lines (LineOutput) and the keyboard is read a
// line at a time, with the terminal's own echo and erase. The two meet at
// the typed line. When the question was written before the line was typed,
// the terminal's echo of it and of its line end follows the question, and
// its row is on the terminal whole: nothing is written while that line is
// taken key by key, and the row is not written again. A line typed ahead of
// its question was echoed before it, and its row is written as usual.
#pragma once

#include <string>

#include "terminal/key_decoder.h"
#include "terminal/line_output.h"
#include "terminal/screen_output.h"

class LineScreen final : public ScreenOutput {
 public:
  // The rows are written as they leave the screen or become final.
  void attach(Screen& screen) override { screen.keepTranscript(true); }
  // A line has no bell: the beeps are dropped.
  std::string render(Screen& screen) override;
  std::string finish(Screen& screen) override { return lines_.finish(screen); }
  // Lines keep no picture to repaint.
  bool forget(TerminalSize) override { return false; }

  // What the keyboard tells of the echo, for where the rows go.
  // A line comes in; `typedAhead`: keys of an earlier one wait unread.
  void lineFed(bool typedAhead);
  // Its Enter is taken: a line echoed after its question is on the terminal.
  void lineTaken();
  // The keys fed were dropped.
  void linesDropped() { echoFollowsPrompt_ = false; }
  // The screen was written and waits for a line; `typedAhead`: one already
  // waits, echoed before the question.
  void waitsForLine(bool typedAhead);

 private:
  LineOutput lines_;
  bool promptWritten_ = false;      // the question is shown, nothing typed ahead
  bool echoFollowsPrompt_ = false;  // the line being taken was echoed after it
};

// The keyboard of that terminal, whose lines end in a line feed: there it
// is Enter. It reads the keys with the key decoder and tells the screen
// where the echo of each line went.
class LineKeys final : public KeyReader {
 public:
  // `inputFd`: the keyboard, looked at to tell whether a line waits.
  LineKeys(LineScreen& screen, int inputFd) : screen_(screen), inputFd_(inputFd) {}

  void feed(std::string_view bytes, std::int64_t nowMs) override;
  std::optional<Key> next(std::int64_t nowMs) override;
  std::optional<std::int64_t> deadline() const override { return decoder_.deadline(); }
  void clear() override;
  // A line typed from now on is echoed after the question; one typed ahead
  // already was, before it.
  void screenShown() override;

 private:
  bool inputWaiting() const;

  LineScreen& screen_;
  int inputFd_;
  KeyDecoder decoder_;
};
