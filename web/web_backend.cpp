#include "web/web_backend.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/program_modes.h"
#include "web/page_bridge.h"

namespace {

constexpr TerminalSize kPageSize{kScreenRows, kScreenColumns};
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr int kAbortPauseMs = 300;

std::int64_t nowMs() { return static_cast<std::int64_t>(page::nowMs()); }

}  // namespace

WebBackend::WebBackend() { output_.forget(kPageSize); }

void WebBackend::present(Screen& screen) {
  std::string bytes;
  if (!modesSent_) {
    bytes = kProgramModes;
    modesSent_ = true;
  }
  bytes += output_.render(screen);
  page::write(bytes);
  keys_.screenShown();
}

void WebBackend::takeTyped() {
  const std::string typed = page::takeInput();
  if (!typed.empty()) keys_.feed(typed, nowMs());
}

std::optional<Key> WebBackend::nextKey(bool wait) {
  for (;;) {
    takeTyped();
    if (auto key = keys_.next(nowMs())) return key;
    if (!wait) return std::nullopt;
    int timeout = -1;
    if (auto deadline = keys_.deadline())
      timeout = static_cast<int>(std::max<std::int64_t>(*deadline - nowMs(), 0));
    page::waitInput(timeout);
  }
}

std::optional<Key> WebBackend::waitKey() { return nextKey(true); }

std::optional<Key> WebBackend::readyKey() { return nextKey(false); }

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
  // The next run starts from a page it knows nothing of.
  output_.forget(kPageSize);
  page::runEnded();
}
