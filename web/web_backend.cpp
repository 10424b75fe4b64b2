#include "web/web_backend.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "web/page_bridge.h"

namespace {

// What the renderer takes for granted of the terminal: automatic wrap off.
constexpr std::string_view kProgramModes = "\x1b[?7l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr int kAbortPauseMs = 300;

std::int64_t nowMs() { return static_cast<std::int64_t>(page::nowMs()); }

}  // namespace

WebBackend::WebBackend() { renderer_.setSize({kScreenRows, kScreenColumns}); }

void WebBackend::present(Screen& screen) {
  std::string bytes;
  if (!modesSent_) {
    bytes = kProgramModes;
    modesSent_ = true;
  }
  bytes += renderer_.render(screen);
  page::write(bytes);
}

void WebBackend::takeTyped() {
  const std::string typed = page::takeInput();
  if (!typed.empty()) decoder_.feed(typed, nowMs());
}

std::optional<Key> WebBackend::nextKey(bool wait) {
  for (;;) {
    takeTyped();
    if (auto key = decoder_.next(nowMs())) return key;
    if (!wait) return std::nullopt;
    int timeout = -1;
    if (auto deadline = decoder_.deadline())
      timeout = static_cast<int>(std::max<std::int64_t>(*deadline - nowMs(), 0));
    page::waitInput(timeout);
  }
}

std::optional<Key> WebBackend::waitKey() { return nextKey(true); }

std::optional<Key> WebBackend::readyKey() { return nextKey(false); }

void WebBackend::discardTypeAhead() {
  page::dropInput();
  decoder_.clear();
}

void WebBackend::pause() { page::sleep(kAbortPauseMs); }

void WebBackend::start() {
  discardTypeAhead();
  page::runStarted();
}

void WebBackend::finish(Screen& screen) {
  std::string last = renderer_.render(screen);
  last += renderer_.park(screen);
  last += kShowCursor;
  page::write(last);
  // The next run starts from a page it knows nothing of.
  renderer_.invalidate();
  page::runEnded();
}
