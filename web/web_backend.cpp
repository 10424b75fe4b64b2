// SPDX-License-Identifier: MIT
#include "web/web_backend.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "vt/terminal_modes.h"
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
    bytes = drawingModes(xtermFamily()).start;
    modesSent_ = true;
  }
  bytes += output_.render(screen);
  page::write(bytes);
  const std::string lines = lines_.take(screen);
  // The answer shown before this update: the page leaves it out of the
  // answered question's line.
  page::writeLines(lines, answer_);
  if (!lines.empty() && lines.back() != '\n') noteQuestion(screen);
  showAnswer(screen);
  if (screen.legendShown() != legendShown_) {
    legendShown_ = screen.legendShown();
    page::showLegend(legendShown_ ? cp437::toText(trimmed(screen.rowText(kScreenRows)),
                                                  cp437::Charset::Utf8)
                                  : std::string());
  }
}

void WebBackend::noteQuestion(const Screen& screen) {
  questionRow_ = screen.row();
  questionColumn_ = screen.column();
  questionScrolls_ = screen.scrollCount();
}

// The answer runs from the prompt's end to the cursor, or further along its
// rows to their last glyph; blanks after both are left out.
void WebBackend::showAnswer(const Screen& screen) {
  if (questionRow_ == 0) return;
  const auto scrolled = static_cast<std::int64_t>(screen.scrollCount() - questionScrolls_);
  const std::int64_t top = questionRow_ - scrolled;
  if (top < 1 || screen.row() < top) return;
  std::string cells;
  for (int row = static_cast<int>(top); row <= screen.row(); ++row) {
    const std::string text = screen.rowText(row);
    cells += row == top ? text.substr(static_cast<std::size_t>(questionColumn_ - 1)) : text;
  }
  const auto caret = static_cast<std::size_t>((screen.row() - top) * kScreenColumns +
                                              screen.column() - questionColumn_);
  const std::size_t end = std::max(cells.find_last_not_of(' ') + 1, std::min(caret, cells.size()));
  cells.resize(end);
  answer_ = cp437::toText(cells, cp437::Charset::Utf8);
  page::showAnswer(answer_, static_cast<int>(caret),
                   screen.cursorShape() == CursorShape::LowerHalf);
}

std::int64_t WebBackend::nowMs() const { return static_cast<std::int64_t>(page::nowMs()); }

void WebBackend::takeTyped() {
  const std::string typed = page::takeInput();
  if (!typed.empty()) keys_.feed(typed, nowMs());
}

// What was typed meanwhile is fed before every look at the keys.
std::optional<Key> WebBackend::ownKey() {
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
  page::writeLines(lines_.finish(screen), answer_);
  questionRow_ = 0;
  answer_.clear();
  legendShown_ = false;
  // The next run starts from a page it knows nothing of.
  output_.forget(kPageSize);
  page::runEnded();
}
