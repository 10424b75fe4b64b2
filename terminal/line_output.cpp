#include "terminal/line_output.h"

#include <algorithm>
#include <cstddef>

#include "console/cp437.h"

namespace {

std::string trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

void LineOutput::writeRow(std::string& out, const std::string& text) {
  const auto from = std::min(static_cast<std::size_t>(partial_), text.size());
  out += cp437::toUtf8(trimmed(text.substr(from)));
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
    const std::string now = screen.rowText(static_cast<int>(i) + 1);
    if (!shown_[i]) shown_[i] = now;  // ended by the echo: as it reads now
    if (*shown_[i] != now) {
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

// The echoed line counts once the program has gone past the question's row
// (the Enter that ends it may still wait to be handled): the cursor moved,
// or rows left the screen.
void LineOutput::settleEcho(const Screen& screen, bool rowsLeft) {
  if (!echoed_) return;
  if (screen.row() == askedRow_ && screen.scrollCount() == askedScrolls_ && !rowsLeft) return;
  echoed_ = false;
  shown_.emplace_back();
  partial_ = 0;
  asked_ = false;
}

std::string LineOutput::take(Screen& screen) {
  const std::vector<std::string> rows = screen.takeTranscript();
  settleEcho(screen, !rows.empty());
  std::string out = leftRows(rows);
  rewriteChanged(out, screen);
  const int row = screen.row();
  while (done() + 1 < row) writeRow(out, screen.rowText(done() + 1));
  // The question: its row up to the cursor, blanks included, for the typed
  // text to follow. Once asked, the row grows only with what is typed, and
  // that the terminal shows itself, or it is written when final.
  if (!asked_) {
    const std::string text = screen.rowText(row);
    const int upTo = std::min(screen.column() - 1, kScreenColumns);
    if (upTo < partial_) endPartial(out);
    out += cp437::toUtf8(text.substr(static_cast<std::size_t>(partial_),
                                     static_cast<std::size_t>(upTo - partial_)));
    partial_ = upTo;
    asked_ = true;
    askedRow_ = row;
    askedScrolls_ = screen.scrollCount();
  }
  return out;
}

void LineOutput::lineEchoed() {
  if (asked_) echoed_ = true;
}

std::string LineOutput::finish(Screen& screen) {
  const std::vector<std::string> rows = screen.takeTranscript();
  settleEcho(screen, !rows.empty());
  std::string out = leftRows(rows);
  rewriteChanged(out, screen);
  int last = kScreenRows;
  while (last > done() && screen.rowText(last).find_first_not_of(' ') == std::string::npos)
    --last;
  if (last == done()) endPartial(out);
  while (done() < last) writeRow(out, screen.rowText(done() + 1));
  return out;
}
