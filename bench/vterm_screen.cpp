// SPDX-License-Identifier: MIT
#include "bench/vterm_screen.h"

#include <cstdio>

#include <vterm.h>

// libvterm calls back through plain functions; they reach the object here.
struct VtermScreenHooks {
  // Marks whole rows and ignores the columns. end_row is exclusive: a rect from row 3 to 5 marks
  // rows 3 and 4, which shown() then reads again.
  static int damage(VTermRect rect, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    for (int r = rect.start_row; r < rect.end_row && r < kScreenRows; ++r) self->dirty_[r] = true;
    return 1;
  }
  // Cursor visibility, shape and blinking go straight into shown_ while feed() runs; the cursor's
  // position is fetched in shown() instead.
  static int termProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->shown_.cursorVisible = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->shown_.cursorShape = value->number;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->shown_.cursorBlink = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        // The switch puts another buffer on view, so no row read earlier can be kept.
        self->dirty_.fill(true);
        break;
      default:
        break;
    }
    return 1;
  }
};

namespace {

// No moverect hook: libvterm reports what a scroll moves as damage.
const VTermScreenCallbacks kHooks = {VtermScreenHooks::damage, nullptr, nullptr,
                                     VtermScreenHooks::termProp, nullptr, nullptr,
                                     nullptr, nullptr};

int colorIndex(const VTermColor& c, bool foreground) {
  // Must come before the indexed test: a default colour is marked by a flag and may hold an RGB
  // value, which would end as -1 below.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    return foreground ? 7 : 0;
  }
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -1;  // a true colour: neither side writes one
}

bool isBlank(char32_t glyph) { return glyph == U' '; }

std::string cellText(const ShownCell& c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.glyph));
  return code + std::string(" fg ") +
         std::to_string(c.foreground) + " bg " + std::to_string(c.background) +
         (c.blink ? " blinking" : "") + (c.otherAttributes ? " with other attributes" : "");
}

}  // namespace

// Goes row by row, left to right, and stops at the first difference; the cursor is looked at only
// once every cell matches.
std::string lookDifference(const ShownScreen& want, const ShownScreen& got) {
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const ShownCell& w = want.cell(r, c);
      const ShownCell& g = got.cell(r, c);
      bool same = w.glyph == g.glyph && w.background == g.background &&
                  w.otherAttributes == g.otherAttributes;
      // The glyphs are equal here, so testing one for blank covers both. Background and other
      // attributes count even on a blank, where reverse or underline can be seen.
      if (same && !isBlank(w.glyph)) same = w.foreground == g.foreground && w.blink == g.blink;
      if (!same) {
        return "row " + std::to_string(r) + ", column " + std::to_string(c) + ": " +
               cellText(w) + " wanted, " + cellText(g) + " shown";
      }
    }
  }
  if (want.cursorVisible != got.cursorVisible) {
    return std::string("cursor ") + (want.cursorVisible ? "shown" : "hidden") + " wanted";
  }
  // Both visibilities agree by now, so a hidden cursor may differ in place and shape and still
  // give an empty result.
  if (want.cursorVisible && (want.cursorRow != got.cursorRow ||
                             want.cursorColumn != got.cursorColumn)) {
    return "cursor at " + std::to_string(want.cursorRow) + ";" + std::to_string(want.cursorColumn) +
           " wanted, at " + std::to_string(got.cursorRow) + ";" + std::to_string(got.cursorColumn);
  }
  if (want.cursorVisible && want.cursorShape != got.cursorShape) {
    return "cursor shape " + std::to_string(want.cursorShape) + " wanted, " +
           std::to_string(got.cursorShape) + " shown";
  }
  return {};
}

VtermScreen::VtermScreen() : vt_(vterm_new(kScreenRows, kScreenColumns)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps both pointers: kHooks has to outlive the terminal, and this object has to stay
  // at its address.
  vterm_screen_set_callbacks(screen_, &kHooks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  dirty_.fill(true);
}

// Frees the screen along with the terminal, so screen_ needs no release of its own.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  // Delivers damage libvterm still holds back, so dirty_ is complete before shown() relies on it.
  vterm_screen_flush_damage(screen_);
}

// The reference is to shown_ itself, which later feed() and shown() calls alter; copy it to keep a
// snapshot.
const ShownScreen& VtermScreen::shown() {
  for (int r = 0; r < kScreenRows; ++r) {
    if (!dirty_[r]) continue;
    dirty_[r] = false;
    for (int c = 0; c < kScreenColumns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      ShownCell& out = shown_.cells[r][c];
      // libvterm gives 0 for a cell with nothing in it. Only the first code point is kept, so
      // combining marks are dropped.
      out.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
      out.foreground = colorIndex(cell.fg, true);
      out.background = colorIndex(cell.bg, false);
      out.blink = cell.attrs.blink != 0;
      out.otherAttributes = cell.attrs.bold || cell.attrs.underline || cell.attrs.italic ||
                            cell.attrs.reverse || cell.attrs.strike;
    }
  }
  VTermPos pos{};
  // Read on every call, since a cursor move alone marks no row dirty. libvterm counts from 0: its
  // 4, 10 becomes row 5, column 11.
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  shown_.cursorRow = pos.row + 1;
  shown_.cursorColumn = pos.col + 1;
  return shown_;
}
