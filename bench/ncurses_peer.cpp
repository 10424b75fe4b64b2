// SPDX-License-Identifier: MIT
#include "bench/ncurses_peer.h"

#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

// Last: curses.h defines macros (move, clear, erase...) that would clash
// with the standard library's names.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

constexpr int kBlack = 0;

// Sets an environment variable for the length of a scope: ncurses takes the
// size of a terminal it cannot ask from LINES and COLUMNS, and the programs
// the bench starts must not inherit them.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// DECSCUSR numbers, blinking or steady: block 1/2, underline 3/4, bar 5/6.
int cursorStyle(int shape, bool blink) { return shape * 2 - (blink ? 1 : 0); }

}  // namespace

NcursesPeer::NcursesPeer() {
  // The wide-character ncurses writes UTF-8 only in a UTF-8 locale.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    throw std::runtime_error("ncurses peer: no C.UTF-8 locale");
  }
  out_ = std::tmpfile();
  in_ = std::fopen("/dev/null", "r");
  if (out_ == nullptr || in_ == nullptr) throw std::runtime_error("ncurses peer: files");
  {
    const ScopedEnv lines("LINES", std::to_string(kScreenRows).c_str());
    const ScopedEnv columns("COLUMNS", std::to_string(kScreenColumns).c_str());
    screen_ = newterm("xterm-256color", out_, in_);
  }
  if (screen_ == nullptr) throw std::runtime_error("ncurses peer: newterm(xterm-256color)");
  set_term(screen_);
  typeahead(-1);
  start_color();
  // Colour pair 0, which ncurses goes back to after each refresh and at
  // the end, is the terminal's own colours, as in most ncurses programs.
  use_default_colors();
  if (LINES != kScreenRows || COLS != kScreenColumns || !has_colors() || COLORS < 16) {
    throw std::runtime_error("ncurses peer: not a 25 x 80 terminal of 16 colours");
  }
  for (int c = 0; c < 16; ++c) pairOf(c, kBlack);
  keypad(stdscr, TRUE);
  idlok(stdscr, TRUE);
}

NcursesPeer::~NcursesPeer() {
  if (screen_ != nullptr) {
    set_term(screen_);
    if (!ended_) endwin();
    delscreen(screen_);
  }
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
}

short NcursesPeer::pairOf(int foreground, int background) {
  const int key = foreground * 256 + background;
  for (const auto& [k, pair] : pairs_) {
    if (k == key) return pair;
  }
  const short pair = static_cast<short>(pairs_.size() + 1);
  if (init_pair(pair, static_cast<short>(foreground), static_cast<short>(background)) != OK) {
    throw std::runtime_error("ncurses peer: init_pair");
  }
  pairs_.emplace_back(key, pair);
  return pair;
}

std::string NcursesPeer::take() {
  std::fflush(out_);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::pread(fileno(out_), buffer, sizeof buffer, static_cast<off_t>(read_));
    if (n < 0) throw std::runtime_error("ncurses peer: reading its output");
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    read_ += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::string NcursesPeer::draw(const ShownScreen& screen) {
  set_term(screen_);
  for (int r = 0; r < kScreenRows; ++r) {
    if (drawnAny_ && drawn_.cells[r] == screen.cells[r]) continue;
    cchar_t row[kScreenColumns];
    for (int c = 0; c < kScreenColumns; ++c) {
      const ShownCell& cell = screen.cells[r][c];
      const wchar_t text[] = {static_cast<wchar_t>(cell.glyph), 0};
      setcchar(&row[c], text, cell.blink ? A_BLINK : A_NORMAL,
               pairOf(cell.foreground, cell.background), nullptr);
    }
    mvadd_wchnstr(r, 0, row, kScreenColumns);
  }
  drawn_ = screen;
  drawnAny_ = true;

  if (screen.cursorVisible) {
    leaveok(stdscr, FALSE);
    move(screen.cursorRow - 1, screen.cursorColumn - 1);
  } else {
    // No cursor to show: ncurses need not put it anywhere.
    leaveok(stdscr, TRUE);
    if (cursorShown_) curs_set(0);
    cursorShown_ = false;
  }
  wrefresh(stdscr);
  if (screen.cursorVisible && !cursorShown_) {
    curs_set(1);
    cursorShown_ = true;
  }
  // ncurses has no call for the cursor's shape: the terminal description's
  // Ss string (it has no padding), written after ncurses has flushed its
  // own output (putp would write to standard output, not to this terminal).
  if (screen.cursorVisible && screen.cursorShape != cursorShape_) {
    const char* ss = tigetstr("Ss");
    if (ss == nullptr || ss == reinterpret_cast<char*>(-1)) {
      throw std::runtime_error("ncurses peer: xterm-256color has no Ss");
    }
    std::fputs(tiparm(ss, cursorStyle(screen.cursorShape, screen.cursorBlink)), out_);
    cursorShape_ = screen.cursorShape;
  }
  return take();
}

std::string NcursesPeer::finish() {
  set_term(screen_);
  endwin();
  ended_ = true;
  return take();
}
