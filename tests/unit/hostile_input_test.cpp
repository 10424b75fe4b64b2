// SPDX-License-Identifier: MIT
// No input, piped or typed, however hostile, makes the run crash or hang:
// the whole flow runs on seeded hostile bytes, fed to the reader a terminal
// or a file gets (the key decoder, redirected input) through the one
// key-wait loop, cut into reads at random places and times, and every run
// ends as a run ends. The sanitizer run (tests/sanitize.sh) runs these too.
// The end-to-end tests send some of the same input to the real program.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "creation/program_run.h"
#include "plain/key_wait.h"
#include "plain/redirected_input.h"
#include "tests/support/hostile_input.h"
#include "vt/key_decoder.h"

namespace {

// A run longer than this many screens shown has hung: no input here is
// that long.
constexpr int kMostPresents = 100000;

// The program's input as the terminal backend reads it: reads of bytes at
// times of their own, fed to the reader by the key-wait loop; a keyboard's
// type-ahead can be dropped, a file's cannot.
class BytesBackend : public Backend, public KeySource {
 public:
  BytesBackend(KeyReader& reader, std::vector<std::string> reads, bool keyboard)
      : reader_(reader), reads_(std::move(reads)), keyboard_(keyboard) {}

  void present(Screen&) override {
    if (++presents_ > kMostPresents) throw std::runtime_error("the run does not end");
  }
  std::optional<Key> waitKey() override { return nextKey(reader_, *this, Wait::Block); }
  std::optional<Key> readyKey() override { return nextKey(reader_, *this, Wait::Poll); }
  void discardTypeAhead() override {
    if (keyboard_) reader_.clear();
  }
  bool interactive() const override { return keyboard_; }
  void pause() override { nowMs_ += 500; }

  std::int64_t nowMs() const override { return nowMs_; }
  bool ended() const override { return next_ == reads_.size(); }
  // A fast typist: what was typed by now is there.
  void takeReady() override {
    if (next_ < reads_.size() && next_ % 2 == 0) feedNext();
  }
  void waitAndTake(int timeoutMs) override {
    nowMs_ += timeoutMs >= 0 ? timeoutMs : 7;
    if (next_ < reads_.size()) feedNext();
  }

 private:
  void feedNext() { reader_.feed(reads_[next_++], nowMs_); }

  KeyReader& reader_;
  std::vector<std::string> reads_;
  bool keyboard_;
  std::size_t next_ = 0;
  std::int64_t nowMs_ = 1000;
  int presents_ = 0;
};

// The bytes cut into reads of 1 to 40 bytes.
std::vector<std::string> cutIntoReads(const std::string& bytes, std::mt19937& rng) {
  std::vector<std::string> reads;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = static_cast<std::size_t>(hostile::pick(rng, 1, 40));
    reads.push_back(bytes.substr(at, n));
    at += n;
  }
  return reads;
}

// One run on the bytes; what went wrong, if anything.
std::optional<std::string> runOn(KeyReader& reader, std::vector<std::string> reads,
                                 bool keyboard) {
  BytesBackend backend(reader, std::move(reads), keyboard);
  Console console(backend);
  try {
    const RunOutcome outcome = runProgram(console);
    if (outcome.memoryRanOut) return "memory ran out";
    if (outcome.ending.signal != 0 || outcome.ending.writeError != 0)
      return "ended by a signal or a failed write";
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// A file or a pipe: the bytes as its lines' answers, the run's end at the
// input's end.
TEST(HostileInput, RandomBytesOnStandardInputEndTheRun) {
  for (unsigned seed = 0; seed < 2000; ++seed) {
    std::mt19937 rng(seed);
    const std::string bytes = hostile::input(rng, hostile::pick(rng, 1, 80));
    RedirectedInput reader;
    if (const auto failure = runOn(reader, cutIntoReads(bytes, rng), false))
      ADD_FAILURE() << "seed " << seed << ": " << *failure << "\ninput (" << bytes.size()
                    << " bytes): " << hostile::printable(bytes);
  }
}

// A keyboard in raw mode: the bytes typed in strokes, with the pauses a
// lone Esc waits out, the break key last (Ctrl+C among them would end the
// run early).
TEST(HostileInput, RandomKeysThenTheBreakKeyEndTheRun) {
  for (unsigned seed = 0; seed < 2000; ++seed) {
    std::mt19937 rng(50000 + seed);
    std::string bytes = hostile::input(rng, hostile::pick(rng, 1, 60));
    std::erase(bytes, '\x03');
    bytes += '\x03';
    KeyDecoder reader;
    if (seed % 3 == 0) reader.expectReplies();
    if (const auto failure = runOn(reader, cutIntoReads(bytes, rng), true))
      ADD_FAILURE() << "seed " << seed << ": " << *failure << "\ninput (" << bytes.size()
                    << " bytes): " << hostile::printable(bytes);
  }
}

}  // namespace
