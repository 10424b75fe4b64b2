// SPDX-License-Identifier: MIT
#include "tests/render/emulated_terminal.h"

#include <vterm.h>

// libvterm calls back through plain functions; they reach the objects here.
struct EmulatorHooks {
  // user is the object handed to vterm_screen_set_callbacks in the constructor, so each emulator
  // keeps its own cursor state. Returning 1 tells libvterm the property was handled.
  static int termProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }

  // Runs in the middle of EdgeWatch::feed, once for each glyph, in byte order. Positions count
  // from 0: on 25 rows, pos.row 24 is the last one inside, and the texts add 1.
  static int glyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    auto* self = static_cast<EdgeWatch*>(user);
    if (pos.row >= self->edges_.rows || pos.col >= self->edges_.columns) {
      self->fault("glyph U+" + std::to_string(info->chars[0]) + " at row " +
                  std::to_string(pos.row + 1) + ", column " + std::to_string(pos.col + 1) +
                  ", outside the terminal");
    }
    // The row is judged later, in feed, because the row the cursor ends on is unknown until all
    // the bytes are read.
    if (self->cursorVisible_) self->rowsWrittenInView_.push_back(pos.row + 1);
    if (info->width != 1) {
      self->fault("glyph U+" + std::to_string(info->chars[0]) + " is " +
                  std::to_string(info->width) + " cells wide");
    }
    return 1;
  }
  // With 80 columns, pos.col 80 passes and 81 is a fault.
  static int move(VTermPos pos, VTermPos, int, void* user) {
    auto* self = static_cast<EdgeWatch*>(user);
    // One column past the right edge is where writing the last column leaves
    // this wider emulator's cursor; a real terminal keeps it on the edge.
    if (pos.row >= self->edges_.rows || pos.col > self->edges_.columns) {
      self->fault("cursor moved to row " + std::to_string(pos.row + 1) + ", column " +
                  std::to_string(pos.col + 1) + ", outside the terminal");
    }
    return 1;
  }
  static int scroll(VTermRect rect, int downward, int rightward, void* user) {
    auto* self = static_cast<EdgeWatch*>(user);
    // The text window's rows, or the whole terminal (its rows past 25 are
    // blank and scroll in as blanks).
    const bool rows = rect.end_row == kWindowRows || rect.end_row == EdgeWatch::kRows;
    // end_row is exclusive and rows count from 0, so start_row 0 means the scroll begins at the
    // top row. A positive downward moves the text up. On a terminal of 20 rows by 60 columns every
    // scroll is a fault.
    const bool windowScroll = rect.start_row == 0 && rows && rightward == 0 && downward > 0 &&
                              self->edges_.rows >= kWindowRows &&
                              self->edges_.columns >= kScreenColumns;
    if (!windowScroll) {
      self->fault("scroll of rows " + std::to_string(rect.start_row + 1) + " to " +
                  std::to_string(rect.end_row) + " by " + std::to_string(downward) +
                  " on a terminal of " + std::to_string(self->edges_.rows) + " rows and " +
                  std::to_string(self->edges_.columns) + " columns");
    }
    return 1;  // nothing to move: only places matter here
  }
  static int watchProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<EdgeWatch*>(user)->cursorVisible_ = value->boolean != 0;
    }
    return 1;
  }
};

namespace {

// Filled by position, so the order must stay that of libvterm's struct: the fourth slot is
// settermprop.
const VTermScreenCallbacks kScreenHooks = {
    nullptr, nullptr, nullptr, EmulatorHooks::termProp, nullptr, nullptr, nullptr, nullptr};

// By position as well: putglyph, movecursor and scrollrect come first, settermprop is eighth.
const VTermStateCallbacks kStateHooks = {
    EmulatorHooks::glyph, EmulatorHooks::move, EmulatorHooks::scroll, nullptr, nullptr,
    nullptr, nullptr, EmulatorHooks::watchProp, nullptr, nullptr, nullptr};

int colorIndex(const VTermColor& c, bool foreground) {
  // Tested first because the default flag is separate from the colour's type: a default colour may
  // also count as indexed.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // The callbacks go in before the reset, so that the cursor properties it announces reach this
  // object.
  vterm_screen_set_callbacks(screen_, &kScreenHooks, this);
  vterm_screen_reset(screen_, 1);
}

// This also frees the screen and state layers, which belong to vt_.
EmulatedTerminal::~EmulatedTerminal() { vterm_free(vt_); }

void EmulatedTerminal::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void EmulatedTerminal::resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

// cell(1, 1) reads position 0, 0. A place outside the screen leaves c zeroed and so gives a blank
// glyph.
EmulatedCell EmulatedTerminal::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  EmulatedCell out;
  out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.foreground = colorIndex(c.fg, true);
  out.background = colorIndex(c.bg, false);
  out.blink = c.attrs.blink != 0;
  return out;
}

int EmulatedTerminal::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int EmulatedTerminal::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// Works on the state layer alone and stores no cells. The grid keeps its 40 by 120 size, so a move
// past the edges under test is reported where it lands instead of being clamped.
EdgeWatch::EdgeWatch() : vt_(vterm_new(kRows, kColumns)) {
  vterm_set_utf8(vt_, 1);
  state_ = vterm_obtain_state(vt_);
  vterm_state_set_callbacks(state_, &kStateHooks, this);
  vterm_state_reset(state_, 1);
}

EdgeWatch::~EdgeWatch() { vterm_free(vt_); }

void EdgeWatch::feed(std::string_view bytes) {
  VTermPos before{};
  vterm_state_get_cursorpos(state_, &before);
  rowsWrittenInView_.clear();
  vterm_input_write(vt_, bytes.data(), bytes.size());
  VTermPos after{};
  vterm_state_get_cursorpos(state_, &after);
  for (int row : rowsWrittenInView_) {
    if (shownCursorAllowed_) break;
    // An update going from row 10 to row 12 may write on both with the cursor shown, but a glyph
    // on row 11 is a fault.
    if (row != before.row + 1 && row != after.row + 1) {
      fault("glyph written on row " + std::to_string(row) + " with the cursor shown, moving from row " +
            std::to_string(before.row + 1) + " to row " + std::to_string(after.row + 1));
      break;
    }
  }
}

void EdgeWatch::fault(std::string text) {
  // The first 20 faults are kept and later ones dropped until takeFaults empties the list.
  if (faults_.size() < 20) faults_.push_back(std::move(text));
}

std::vector<std::string> EdgeWatch::takeFaults() {
  std::vector<std::string> out;
  out.swap(faults_);
  return out;
}
