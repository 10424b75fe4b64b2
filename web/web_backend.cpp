// SPDX-License-Identifier: MIT
#include "web/web_backend.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "vt/program_modes.h"
#include "web/page_bridge.h"

namespace {

constexpr TerminalSize kPageSize{kScreenRows, kScreenColumns};
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr int kAbortPauseMs = 300;

}  // namespace

WebBackend::WebBackend() { output_.forget(kPageSize); }

void WebBackend::attach(Screen& screen) {
  output_.attach(screen);
  // The lines take the rows that leave the screen; each run starts them
  // afresh.
  lines_ = LineOutput();
  lines_.attach(screen);
}

void WebBackend::present(Screen& screen) {
  std::string bytes;
  if (!modesSent_) {
    bytes = kProgramModes;
    modesSent_ = true;
  }
  bytes += output_.render(screen);
  page::write(bytes);
  page::writeLines(lines_.take(screen));
  keys_.screenShown();
}

std::int64_t WebBackend::nowMs() const { return static_cast<std::int64_t>(page::nowMs()); }

void WebBackend::takeTyped() {
  const std::string typed = page::takeInput();
  if (!typed.empty()) keys_.feed(typed, nowMs());
}

// What was typed meanwhile is fed before every look at the keys.
std::optional<Key> WebBackend::before() {
  takeTyped();
  return std::nullopt;
}

void WebBackend::waitAndTake(int timeoutMs) { page::waitInput(timeoutMs); }

std::optional<Key> WebBackend::waitKey() { return nextKey(keys_, *this, Wait::Block); }

std::optional<Key> WebBackend::readyKey() { return nextKey(keys_, *this, Wait::Poll); }

void WebBackend::discardTypeAhead() {
  page::dropInput();
  keys_.clear();
}

void WebBackend::pause() { page::sleep(kAbortPauseMs); }

void WebBackend::start() {
  discardTypeAhead();
  page::runStarted();
}

void WebBackend::finish(Screen& screen) {
  std::string last = output_.finish(screen);
  last += kShowCursor;
  page::write(last);
  page::writeLines(lines_.finish(screen));
  // The next run starts from a page it knows nothing of.
  output_.forget(kPageSize);
  page::runEnded();
}
