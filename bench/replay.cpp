// SPDX-License-Identifier: MIT
#include "bench/replay.h"

#include <optional>

#include "bench/ink_meter.h"
#include "console/backend.h"
#include "console/console.h"
#include "console/run_end.h"
#include "creation/program_flow.h"
#include "tests/support/pty_program.h"
#include "vt/key_decoder.h"
#include "vt/terminal_modes.h"
#include "vt/renderer.h"
#include "vt/run_mode.h"

namespace {

// Keys come only as whole chunks; the clock never moves, as no chunk ends in
// a lone Esc.
constexpr std::int64_t kNow = 0;

// Stands in for the terminal: waitKey() opens a new reply whenever it takes a chunk, and present()
// and finish() add to the newest reply, so whatever is rendered before the next chunk is charged
// to the chunk that caused it.
class ReplayBackend final : public Backend {
 public:
  ReplayBackend(const std::vector<std::string>& chunks, bool keepScreens, Replay& out)
      : chunks_(chunks), keepScreens_(keepScreens), out_(out) {
    // Reply 0 has to exist before the first present(), which writes to replies.back() before any
    // key is asked for.
    out_.replies.emplace_back();
  }

  void attach(Screen& screen) override {
    screen_ = &screen;
    screen.watch(&ink_);
  }

  std::uint64_t inkBytes() const { return ink_.bytes(); }

  void present(Screen& screen) override {
    const std::string bytes = renderer_.render(screen);
    ChunkReply& reply = out_.replies.back();
    reply.bytes += bytes.size();
    // An empty render counts neither as an update nor as a write, so renders stays in step with
    // the updates.
    if (!bytes.empty()) {
      ++reply.updates;
      out_.renders.push_back(bytes);
    }
  }

  std::optional<Key> waitKey() override {
    // Keys left from the current chunk go first: "10\r" is fed once, and its later keys come from
    // here without opening another reply.
    if (auto key = decoder_.next(kNow)) return key;
    if (next_ == chunks_.size()) return std::nullopt;
    ChunkReply reply;
    reply.inkBefore = ink_.bytes();
    // Copied before the chunk is fed, so it shows the outcome of the previous chunks; the effect
    // of chunk i is the difference between replies i + 1 and i + 2.
    if (keepScreens_) reply.before = *screen_;
    out_.replies.push_back(std::move(reply));
    decoder_.feed(chunks_[next_++], kNow);
    // A chunk from which the decoder gives no key returns nullopt, just as the end of the chunks
    // does, so each chunk should hold at least one whole key.
    return decoder_.next(kNow);
  }

  std::optional<Key> readyKey() override { return decoder_.next(kNow); }
  void discardTypeAhead() override { decoder_.clear(); }
  bool interactive() const override { return true; }
  void pause() override {}

  // The end of the run, as the terminal finishes it.
  void finish(Screen& screen) {
    const std::string last = renderer_.finish(screen);
    out_.replies.back().bytes += last.size();
    // Pushed even when empty, unlike in present(): renders then has at least one element, which
    // front() and back() in programWrites() and drawingWrites() rely on.
    out_.renders.push_back(last);
  }

 private:
  const std::vector<std::string>& chunks_;
  bool keepScreens_;
  Replay& out_;
  Screen* screen_ = nullptr;
  InkMeter ink_;
  KeyDecoder decoder_;
  Renderer renderer_{true};
  // Index of the next chunk to feed; out_.replies holds next_ + 1 entries between calls.
  std::size_t next_ = 0;
};

}  // namespace

std::size_t Replay::totalBytes(const ModeCodesSent& codes) const {
  // Equals the summed sizes of programWrites() for the same codes, as the replies already include
  // what finish() wrote.
  std::size_t n = codes.bytes();
  for (const ChunkReply& r : replies) n += r.bytes;
  return n;
}

std::size_t Replay::totalUpdates() const {
  std::size_t n = 0;
  for (const ChunkReply& r : replies) n += r.updates;
  return n;
}

std::vector<std::string> Replay::programWrites(const ModeCodesSent& codes) const {
  std::vector<std::string> writes = renders;
  writes.front().insert(0, codes.start);
  writes.back() += codes.undo;
  // Renders {a, b} become {start + a, colours, b + undo}.
  if (!codes.colours.empty()) writes.insert(writes.begin() + 1, codes.colours);
  return writes;
}

std::vector<std::string> Replay::drawingWrites(const ModeCodesSent& codes) const {
  std::vector<std::string> writes = renders;
  writes.front().insert(0, codes.drawingStart);
  writes.back() += codes.drawingUndo;
  return writes;
}

ModeCodesSent modeCodesSent(bool answered) {
  const RunMode mode = runMode({.inputIsTerminal = true,
                                .outputIsTerminal = true,
                                .term = "xterm-256color",
                                .noColor = std::nullopt,
                                .options = {}});
  palette::PlayerColours reported;
  if (answered) {
    const pty::Answers xterm = pty::xtermAnswers();
    for (int i = 0; i < 16; ++i)
      reported.take("4;" + std::to_string(i) + ";" + (*xterm.colours)[static_cast<std::size_t>(i)]);
    reported.take("12;" + *xterm.cursor);
  }
  ModeCodesSent codes;
  codes.start = modeCodes(mode, reported).start;
  if (answered) reported.answered();
  codes.colours = reported.pcColours(mode.palette, mode.asksColours);
  codes.undo = undoCodes(mode, reported);
  codes.drawingStart = drawingModes(*mode.family).start;
  codes.drawingUndo = drawingUndo(*mode.family);
  return codes;
}

Replay replaySession(const std::vector<std::string>& chunks, bool keepScreens) {
  Replay out;
  ReplayBackend backend(chunks, keepScreens, out);
  Console console(backend);
  try {
    ProgramFlow flow(console);
    flow.run();
    console.endProgram();
  } catch (const RunEnded&) {
  }
  // Reached whether the flow returns or RunEnded cuts it short; the ink total and last screen are
  // taken after it.
  backend.finish(console.screen());
  out.inkBytes = backend.inkBytes();
  out.last = console.screen();
  return out;
}
