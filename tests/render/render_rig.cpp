// SPDX-License-Identifier: MIT
#include "tests/render/render_rig.h"

#include <algorithm>

#include "console/cp437.h"

namespace {

// What the program sends when it starts drawing: automatic wrap off, cursor
// hidden.
constexpr char kProgramStart[] = "\x1b[?7l\x1b[?25l";
constexpr char kProgramStartNoHide[] = "\x1b[?7l";

// A terminal is never clean when the program starts: text in odd colours, a
// scroll region and blinking left by whatever ran before.
constexpr char kLeftovers[] =
    "\x1b[44;33;5mleft over\x1b[12;40Hmore\x1b[25;70Htail text\x1b[3;10r\x1b[7;7H";

char32_t decodeUtf8(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return b0;
  if (b0 < 0xE0) return ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[1]) & 0x3Fu);
  return ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[1]) & 0x3Fu) << 6) |
         (static_cast<unsigned char>(s[2]) & 0x3Fu);
}

std::string where(int row, int column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

std::string hex(char32_t cp) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) s += digits[(cp >> shift) & 0xF];
  return s;
}

}  // namespace

int paletteIndexOf(int pcColor) {
  // PC: black blue green cyan red magenta brown grey; the terminal's palette:
  // black red green yellow blue magenta cyan white; bright colours 8 on.
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kBase[pcColor & 7] + (pcColor & 8);
}

std::vector<std::string> screenDifferences(const Screen& model, const EmulatedTerminal& term,
                                           bool colors, const TerminalFamily& family) {
  std::vector<std::string> out;
  auto fault = [&](std::string text) {
    if (out.size() < 12) out.push_back(std::move(text));
  };
  const int rows = std::min(term.rows(), kScreenRows);
  const int columns = std::min(term.columns(), kScreenColumns);
  // A terminal too small for the console shows its top-left part, moved
  // down and right just far enough to hold the cursor.
  const int column = std::min(model.column(), kScreenColumns);
  const int top = std::max(0, std::min(model.row(), kScreenRows) - rows);
  const int left = std::max(0, column - columns);
  for (int r = 1; r <= term.rows(); ++r) {
    for (int c = 1; c <= term.columns(); ++c) {
      const EmulatedCell shown = term.cell(r, c);
      if (r > rows || c > columns) {
        if (shown.glyph != U' ') fault(where(r, c) + ": " + hex(shown.glyph) + " outside the grid");
        continue;
      }
      const Cell& want = model.cell(r + top, c + left);
      const char32_t glyph = decodeUtf8(cp437::glyph(want.ch));
      if (shown.glyph != glyph) {
        fault(where(r, c) + ": shows " + hex(shown.glyph) + ", model has code " +
              std::to_string(want.ch) + " (" + hex(glyph) + ")");
        continue;
      }
      if (colors && shown.background != 0) {
        fault(where(r, c) + ": background " + std::to_string(shown.background) + ", not black");
      }
      if (glyph == U' ') continue;  // a blank shows no foreground
      const int fg = want.attr & 0x0F;
      if (colors && shown.foreground != paletteIndexOf(fg)) {
        fault(where(r, c) + ": foreground " + std::to_string(shown.foreground) + ", model colour " +
              std::to_string(fg) + " wants " + std::to_string(paletteIndexOf(fg)));
      }
      // A family that cannot show blinking well gets steady text.
      const bool blink = family.blink && (want.attr & 0x80) != 0;
      if (shown.blink != blink) {
        fault(where(r, c) + (blink ? ": not blinking" : ": blinking") + " against the model");
      }
    }
  }
  const int cursorRow = model.row() - top;
  const int cursorColumn = column - left;
  const bool shown = model.cursorShape() != CursorShape::Hidden && cursorRow <= term.rows();
  if (!family.hideCursor) {
    // The cursor stays shown throughout: only its place is checked.
    if (shown && (term.cursorRow() != cursorRow || term.cursorColumn() != cursorColumn)) {
      fault("cursor at " + where(term.cursorRow(), term.cursorColumn()) + ", model at " +
            where(model.row(), model.column()));
    }
  } else if (shown != term.cursorVisible()) {
    fault(std::string("cursor ") + (term.cursorVisible() ? "shown" : "hidden") +
          " against the model");
  } else if (shown) {
    if (term.cursorRow() != cursorRow || term.cursorColumn() != cursorColumn) {
      fault("cursor at " + where(term.cursorRow(), term.cursorColumn()) + ", model at " +
            where(model.row(), model.column()));
    }
    // Overwrite shows an underline, insert a block.
    const int shape = model.cursorShape() == CursorShape::Underline ? 2 : 1;
    if (family.shapes.underline == xtermFamily().shapes.underline &&
        term.cursorShape() != shape) {
      fault("cursor shape " + std::to_string(term.cursorShape()) + ", wanted " +
            std::to_string(shape));
    }
  }
  return out;
}

RenderRig::RenderRig(TerminalSize size, bool colors, const TerminalFamily& family)
    : colors_(colors && family.colors),
      family_(family),
      renderer_(colors, family),
      terminal_(size.rows, size.columns),
      size_(size) {
  renderer_.forget(size);
  watch_.setEdges(size);
  terminal_.feed(kLeftovers);
  // A terminal that cannot hide the cursor is sent automatic wrap off only.
  const std::string_view start = family.hideCursor ? kProgramStart : kProgramStartNoHide;
  if (!family.hideCursor) watch_.allowShownCursor();
  terminal_.feed(start);
  watch_.feed(start);
}

std::string RenderRig::render() {
  std::string bytes = renderer_.render(screen_);
  terminal_.feed(bytes);
  watch_.feed(bytes);
  bytes_ += bytes.size();
  return bytes;
}

void RenderRig::resize(TerminalSize size) {
  terminal_.resize(size.rows, size.columns);
  watch_.setEdges(size);
  size_ = size;
  renderer_.forget(size);
}

void RenderRig::scribble(const std::string& bytes) {
  terminal_.feed(bytes);
  renderer_.forget(size_);
}

std::vector<std::string> RenderRig::faults() {
  std::vector<std::string> out = screenDifferences(screen_, terminal_, colors_, family_);
  for (std::string& f : watch_.takeFaults()) out.push_back(std::move(f));
  return out;
}

std::string describe(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& f : faults) text += "\n  " + f;
  return text;
}
