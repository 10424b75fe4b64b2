// SPDX-License-Identifier: MIT
#include "plain/line_output.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "console/cp437.h"

void LineOutput::writeRow(std::string& out, const std::string& text) {
  const auto from = std::min(static_cast<std::size_t>(partial_), text.size());
  out += cp437::toText(trimmed(text.substr(from)), charset_);
  out += '\n';
  shown_.push_back(text);
  partial_ = 0;
  asked_ = false;
}

void LineOutput::endPartial(std::string& out) {
  if (partial_ > 0) out += '\n';
  partial_ = 0;
  asked_ = false;
}

// The rows that left the screen since the last call. Those already written
// leave first, in order: the top row goes when the window scrolls, and a
// clear queues its rows from the top. What a clear wipes beyond the rows it
// queues (blank rows at the bottom) shows up as changed rows afterwards.
std::string LineOutput::leftRows(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) {
    if (!shown_.empty()) {
      shown_.erase(shown_.begin());
    } else {
      writeRow(out, row);
      shown_.clear();
    }
  }
  return out;
}

// A written row that no longer reads as written, or the cursor back on a
// written row: from there on the rows are written again once final.
void LineOutput::rewriteChanged(std::string& out, const Screen& screen) {
  std::size_t keep = shown_.size();
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (shown_[i] != screen.rowText(static_cast<int>(i) + 1)) {
      keep = i;
      break;
    }
  }
  keep = std::min(keep, static_cast<std::size_t>(std::max(screen.row() - 1, 0)));
  if (keep < shown_.size()) {
    endPartial(out);
    shown_.resize(keep);
  }
}

void LineOutput::typedAfterQuestion() {
  if (asked_ && echo_ == Echo::None) echo_ = Echo::Typing;
}

void LineOutput::lineEndTyped() {
  if (echo_ == Echo::Typing) echo_ = Echo::LineEnded;
}

void LineOutput::askAgain() {
  if (asked_ && echo_ == Echo::None) askAgain_ = true;
}

// Where the line typed after the question stands: its rows from the
// question's, which may have scrolled up meanwhile, to the cursor's.
void LineOutput::noteEcho(const Screen& screen) {
  const auto scrolled = static_cast<int>(
      std::min<std::uint64_t>(screen.scrollCount() - askedScrolls_, kScreenRows));
  echoRows_.clear();
  for (int r = std::max(askedRow_ - scrolled, 1); r <= screen.row(); ++r)
    echoRows_.push_back(screen.rowText(r));
  echoEndColumn_ = screen.column();
}

// The program ended the typed line: the terminal shows its rows as they
// read when last looked at, up to where the line ended.
void LineOutput::settleEcho() {
  std::vector<std::string> rows = std::move(echoRows_);
  int endColumn = echoEndColumn_;
  // A line that filled its last row to column 80 left the cursor on the
  // next one, where nothing was typed.
  if (rows.size() > 1 && endColumn == 1) {
    rows.pop_back();
    endColumn = kPendingWrapColumn;
  }
  const bool lineEnded = echo_ == Echo::LineEnded;
  echo_ = Echo::None;
  asked_ = false;
  partial_ = 0;
  if (rows.empty()) return;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) shown_.push_back(rows[i]);
  if (lineEnded) {
    shown_.push_back(rows.back());
  } else {
    partial_ = endColumn - 1;
  }
}

std::string LineOutput::take(Screen& screen) {
  if (echo_ != Echo::None) {
    // The line is still being taken: the terminal shows it.
    if (screen.lineEndCount() == askedLineEnds_) {
      noteEcho(screen);
      return {};
    }
    settleEcho();
  }
  std::string out = leftRows(left_.take());
  rewriteChanged(out, screen);
  if (std::exchange(askAgain_, false) && asked_) endPartial(out);
  const int row = screen.row();
  while (done() + 1 < row) writeRow(out, screen.rowText(done() + 1));
  // The question: its row up to the cursor, blanks included, for the typed
  // text to follow. Once asked, the row grows only with what is typed, and
  // that the terminal shows itself, or it is written when final.
  if (!asked_) {
    const std::string text = screen.rowText(row);
    const int upTo = std::min(screen.column() - 1, kScreenColumns);
    if (upTo < partial_) endPartial(out);
    out += cp437::toText(text.substr(static_cast<std::size_t>(partial_),
                                     static_cast<std::size_t>(upTo - partial_)),
                         charset_);
    partial_ = upTo;
    asked_ = true;
    askedRow_ = row;
    askedScrolls_ = screen.scrollCount();
    askedLineEnds_ = screen.lineEndCount();
    noteEcho(screen);
  }
  return out;
}

std::string LineOutput::finish(Screen& screen) {
  if (echo_ != Echo::None) {
    if (screen.lineEndCount() == askedLineEnds_) noteEcho(screen);
    settleEcho();
  }
  std::string out = leftRows(left_.take());
  rewriteChanged(out, screen);
  const int last = std::max(screen.lastShownRow(), done());
  if (last == done()) endPartial(out);
  while (done() < last) writeRow(out, screen.rowText(done() + 1));
  return out;
}
