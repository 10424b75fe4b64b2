// SPDX-License-Identifier: MIT
#include "pane_snapshot.h"

#include "golden_update.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

// Length of the UTF-8 sequence that starts with this byte; a stray
// continuation byte or an invalid lead counts as one character.
std::size_t sequenceLength(unsigned char lead) {
  // Bytes below 0x80 are ASCII and 0x80 to 0xBF are continuation bytes, so both return 1. The
  // result is what the lead byte promises; callers cap it at the bytes left in the text.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 1;
}

// Decodes one sequence already cut to length by the caller. It must not be empty, since the first
// byte is read at once. A lone invalid byte comes back as its own value, at most 0xFF, which is
// below every range in combining().
char32_t codePoint(std::string_view sequence) {
  auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  // The shift drops the length marker from the lead byte: the mask is 0x1F for two bytes, 0x0F for
  // three and 0x07 for four. For C3 A9 the lead gives 3, and 3 << 6 with 0x29 added gives 0xE9,
  // "é".
  char32_t value = lead & (0x7F >> sequence.size());
  for (std::size_t i = 1; i < sequence.size(); ++i)
    value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  return value;
}

// Tests for Unicode's blocks of combining marks, which share the cell of the character before
// them. A joining character outside these ranges, such as U+200D, counts as a glyph of its own.
bool combining(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

int toInt(std::string_view text, int fallback) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12x", an empty text or a value too large for int all give
  // the fallback. Callers pass -1 where they need to tell these from a real value.
  if (error != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

// The parts are views into the given text, which must outlive them. There is always at least one
// part: an empty text gives one empty part, and a separator at the end gives an empty last one.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    // Without a further separator, end is npos and the count is huge; substr cuts it to what
    // remains.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// The colour selected by the words that follow 38 or 48: "5;N" or "2;R;G;B".
// Only the first 16 indexed colours are PC colours.
int extendedColor(const std::vector<std::string_view>& words) {
  // A direct RGB colour, a missing index or an unreadable one gives -1, which PaneCell keeps for a
  // colour outside the 16.
  if (words.size() >= 2 && toInt(words[0], -1) == 5) {
    int index = toInt(words[1], -1);
    return index >= 0 && index < 16 ? pcColorOfAnsi(index) : -1;
  }
  return -1;
}

// Applies one SGR sequence (the parameters between "ESC [" and "m").
void applySgr(std::string_view parameters, PaneCell& pen) {
  // A fresh cell holds the default colours, so codes 0, 39 and 49 take their values from the same
  // place as a cell never written.
  const PaneCell reset;
  std::vector<std::string_view> params = split(parameters, ';');
  for (std::size_t i = 0; i < params.size(); ++i) {
    std::vector<std::string_view> sub = split(params[i], ':');
    // An empty parameter means 0, so "ESC [ m" resets like "ESC [ 0 m". An unreadable one becomes
    // -1, which matches no branch and leaves the pen alone.
    int code = sub[0].empty() ? 0 : toInt(sub[0], -1);
    // The colour words come either in the same parameter, as in 38:5:12, or in the following ones,
    // as in 38;5;12. Both give the words 5 and 12, and ANSI 12 becomes PC colour 9, light blue.
    if (code == 38 || code == 48) {
      std::vector<std::string_view> words;
      if (sub.size() > 1) {
        words.assign(sub.begin() + 1, sub.end());
      } else {
        // Semicolon form: 5;N takes two more parameters, 2;R;G;B four.
        std::size_t take = i + 1 < params.size() && toInt(params[i + 1], -1) == 2 ? 4 : 2;
        // The bound on i + k accepts a sequence cut short; extendedColor then sees too few words
        // and returns -1.
        for (std::size_t k = 1; k <= take && i + k < params.size(); ++k)
          words.push_back(params[i + k]);
        // Steps over the words just used. Otherwise the 5 and the 1 of 38;5;1 would be read again
        // as blinking and bold.
        i += words.size();
      }
      int color = extendedColor(words);
      if (code == 38) {
        pen.fg = color;
        // Cleared even when the colour is -1: the default flag records that SGR chose a colour,
        // not that the colour is one of the 16.
        pen.defaultFg = false;
      } else {
        pen.bg = color;
        pen.defaultBg = false;
      }
      continue;
    }
    if (code == 0) {
      pen.fg = reset.fg;
      pen.bg = reset.bg;
      pen.blink = pen.bold = pen.reverse = false;
      pen.defaultFg = pen.defaultBg = true;
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 5 || code == 6) {
      pen.blink = true;
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.fg = pcColorOfAnsi(code - 30);
      pen.defaultFg = false;
    } else if (code == 39) {
      pen.fg = reset.fg;
      pen.defaultFg = true;
    } else if (code >= 40 && code <= 47) {
      pen.bg = pcColorOfAnsi(code - 40);
      pen.defaultBg = false;
    } else if (code == 49) {
      pen.bg = reset.bg;
      pen.defaultBg = true;
    } else if (code >= 90 && code <= 97) {
      // The bright codes map to ANSI 8 to 15: 91 gives 9, which becomes PC colour 12, light red.
      pen.fg = pcColorOfAnsi(code - 90 + 8);
      pen.defaultFg = false;
    } else if (code >= 100 && code <= 107) {
      pen.bg = pcColorOfAnsi(code - 100 + 8);
      pen.defaultBg = false;
    }
    // Dim, italics, underline, strike-through and the rest do not matter here.
  }
}

std::string inQuotes(const std::string& glyph) { return "\"" + glyph + "\""; }

std::string describeColor(int number) {
  if (number < 0) return "a colour outside the 16";
  // The remainder strips the 16 added for blinking, so 30 reads "colour 30 (yellow, blinking)".
  std::string text = "colour " + std::to_string(number) + " (" + colorName(number % 16);
  if (number >= 16) text += ", blinking";
  return text + ")";
}

std::string describe(const PaneCell& cell) {
  std::string text = inQuotes(cell.glyph) + " in " + describeColor(cell.colorNumber());
  if (cell.bg != 0) text += " on " + (cell.bg < 0 ? std::string("an odd background")
                                                 : colorName(cell.bg));
  if (cell.bold) text += ", bold";
  if (cell.reverse) text += ", reversed";
  return text;
}

// The inverse of colorCode: '7' gives 7, 'C' gives 12 and 'S' gives 28, which is colour 12
// blinking. Lower case letters are not codes and give -1.
int colorOfCode(char code) {
  if (code >= '0' && code <= '9') return code - '0';
  if (code >= 'A' && code <= 'V') return code - 'A' + 10;
  return -1;
}

// Codes that make no demand on a cell's colour. They must be tested before colorOfCode, which
// answers -1 for them as it does for a malformed code.
bool unchecked(char code) { return code == ' ' || code == '.'; }

// Golden row lines need exactly two digits, so row 5 is written "05".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string where(int row, int column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

}  // namespace

int pcColorOfAnsi(int ansi) {
  // ANSI has red in bit 0 and blue in bit 2, PC colours the reverse, so the table swaps those two
  // bits: 1 becomes 4, 3 becomes 6, and 2 stays 2. The bright half repeats it with 8 added.
  static constexpr std::array<int, 8> kPc = {0, 4, 2, 6, 1, 5, 3, 7};
  if (ansi < 0 || ansi > 15) return -1;
  return ansi < 8 ? kPc[ansi] : 8 + kPc[ansi - 8];
}

std::string colorName(int pcColor) {
  static constexpr std::array<const char*, 16> kNames = {
      "black",      "blue",         "green",       "cyan",
      "red",        "magenta",      "brown",       "light grey",
      "dark grey",  "light blue",   "light green", "light cyan",
      "light red",  "light magenta", "yellow",     "bright white"};
  if (pcColor < 0 || pcColor > 15) return "not a PC colour";
  return kNames[pcColor];
}

// Codes run 0 to 9 and then A to V, so 10 is 'A' and 31 is 'V'. The -1 that colorNumber gives for
// a colour outside the 16 becomes '?', which Golden::parse rejects.
char colorCode(int colorNumber) {
  if (colorNumber < 0 || colorNumber > 31) return '?';
  return colorNumber < 10 ? static_cast<char>('0' + colorNumber)
                          : static_cast<char>('A' + colorNumber - 10);
}

std::vector<std::string> splitGlyphs(std::string_view text) {
  std::vector<std::string> glyphs;
  std::size_t i = 0;
  while (i < text.size()) {
    // A sequence cut off at the end of the text is shortened to the bytes present, so substr and
    // the step forward stay within it.
    std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])),
                                  text.size() - i);
    std::string_view sequence = text.substr(i, length);
    // A mark with nothing before it has no glyph to join and becomes one itself.
    if (combining(codePoint(sequence)) && !glyphs.empty())
      glyphs.back() += sequence;
    else
      glyphs.emplace_back(sequence);
    i += length;
  }
  return glyphs;
}

// Each cell starts as a blank in light grey on black, so whatever the capture leaves out already
// has its right value.
PaneSnapshot::PaneSnapshot() : cells_(kRows * kColumns) {}

PaneSnapshot PaneSnapshot::parse(std::string_view capture, int cursorRow, int cursorColumn,
                     bool cursorVisible) {
  PaneSnapshot screen;
  screen.cursorRow_ = cursorRow;
  screen.cursorColumn_ = cursorColumn;
  screen.cursorVisible_ = cursorVisible;

  // The pen lives outside the loop because its attributes carry over from one line to the next.
  // Its own glyph stays a blank throughout.
  PaneCell pen;
  int row = 1;
  int column = 1;
  std::size_t i = 0;
  // Lines beyond row 25 are ignored, which also keeps the row valid for cell() below.
  while (i < capture.size() && row <= kRows) {
    char c = capture[i];
    if (c == '\n') {
      ++row;
      column = 1;
      ++i;
    } else if (c == '\r') {
      ++i;
    } else if (c == '\033' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      // A control sequence ends at the first byte from 0x40 to 0x7E. Only those ending in 'm'
      // touch the pen; others are skipped whole, so their parameters do not land in cells as text.
      while (end < capture.size() &&
             !(capture[end] >= 0x40 && capture[end] <= 0x7E))
        ++end;
      if (end < capture.size() && capture[end] == 'm')
        applySgr(capture.substr(i + 2, end - i - 2), pen);
      // For a sequence that never ends this steps past the end of the capture, and the loop
      // condition stops there.
      i = end + 1;
    } else if (c == '\033' && i + 1 < capture.size() && capture[i + 1] == ']') {
      // An OSC string (a hyperlink, say): up to BEL or ESC backslash.
      std::size_t end = i + 2;
      while (end < capture.size() && capture[end] != '\a' &&
             !(capture[end] == '\033' && end + 1 < capture.size() && capture[end + 1] == '\\'))
        ++end;
      // The search stops at an ESC only when a backslash follows, so an ESC here means a two-byte
      // terminator; BEL takes one byte.
      i = end + (end < capture.size() && capture[end] == '\033' ? 2 : 1);
    } else if (c == '\033') {
      // Any other escape is taken as two bytes long, ESC and the one after it.
      i += 2;
    } else {
      std::size_t length =
          std::min(sequenceLength(static_cast<unsigned char>(c)), capture.size() - i);
      std::string_view sequence = capture.substr(i, length);
      i += length;
      // A mark joins the cell written last and does not move the column. At column 1 there is no
      // such cell in the row, so it takes one of its own.
      if (combining(codePoint(sequence)) && column > 1) {
        screen.cell(row, column - 1).glyph += sequence;
      } else if (column <= kColumns) {
        PaneCell& cell = screen.cell(row, column);
        // The order matters: copying the pen also copies its blank glyph, which the next line
        // replaces.
        cell = pen;
        cell.glyph = std::string(sequence);
        ++column;
      }
    }
  }
  return screen;
}

const PaneCell& PaneSnapshot::cell(int row, int column) const {
  // The single range check for both overloads. Cells are stored row by row, so row 2, column 3 is
  // at index 82.
  if (row < 1 || row > kRows || column < 1 || column > kColumns)
    throw std::out_of_range("no cell at " + where(row, column));
  return cells_[(row - 1) * kColumns + (column - 1)];
}

PaneCell& PaneSnapshot::cell(int row, int column) {
  // Reuses the checked const lookup. Casting const away is sound because this overload runs only
  // on a non-const snapshot.
  return const_cast<PaneCell&>(static_cast<const PaneSnapshot&>(*this).cell(row, column));
}

std::string PaneSnapshot::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += cell(row, column).glyph;
  return text;
}

std::string PaneSnapshot::rowTextTrimmed(int row) const {
  std::string text = rowText(row);
  // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased. text() and dump() rely on the same wrap.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PaneSnapshot::text() const {
  std::string all;
  for (int row = 1; row <= kRows; ++row) all += rowTextTrimmed(row) + "\n";
  all.erase(all.find_last_not_of('\n') + 1);
  return all;
}

std::optional<std::pair<int, int>> PaneSnapshot::find(std::string_view text) const {
  std::vector<std::string> wanted = splitGlyphs(text);
  // An empty text counts as found at the top left, so contains("") is true.
  if (wanted.empty()) return std::pair{1, 1};
  // The last column where the text still fits, counted in glyphs and not bytes: five glyphs can
  // start no later than column 76. A text longer than a row gives 0 or less and the inner loop
  // never runs.
  int last = kColumns - static_cast<int>(wanted.size()) + 1;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= last; ++column) {
      bool match = true;
      for (std::size_t k = 0; k < wanted.size() && match; ++k)
        match = cell(row, column + static_cast<int>(k)).glyph == wanted[k];
      if (match) return std::pair{row, column};
    }
  }
  return std::nullopt;
}

std::string PaneSnapshot::rowColors(int row) const {
  std::string codes;
  for (int column = 1; column <= kColumns; ++column) {
    const PaneCell& c = cell(row, column);
    // A blank is left uncoded only if nothing would show in it. One with another foreground, a
    // background or blinking still gets its code, so the golden line records it.
    bool plain = c.blank() && c.fg == 7 && c.bg == 0 && !c.blink;
    codes += plain ? ' ' : colorCode(c.colorNumber());
  }
  return codes;
}

std::string PaneSnapshot::dump() const {
  std::ostringstream out;
  out << "cursor " << cursorRow_ << ' ' << cursorColumn_ << ' '
      << (cursorVisible_ ? "on" : "off") << '\n';
  for (int row = 1; row <= kRows; ++row) {
    std::string text = rowTextTrimmed(row);
    std::string codes = rowColors(row);
    codes.erase(codes.find_last_not_of(' ') + 1);
    // Tests the codes as well as the text, so a row of blanks that carry a colour is still
    // written.
    if (text.empty() && codes.empty()) continue;
    out << twoDigits(row) << ' ' << text << '\n';
    if (!codes.empty()) out << "   " << codes << '\n';
    // A colour code holds only foreground and blinking. The first cell with a background, bold or
    // reverse is therefore reported on a '#' line, which Golden::parse skips as a comment.
    for (int column = 1; column <= kColumns; ++column) {
      const PaneCell& c = cell(row, column);
      if (c.bg != 0 || c.bold || c.reverse) {
        out << "# row " << row << " has cells with more than a colour, first at column "
            << column << ": " << describe(c) << '\n';
        break;
      }
    }
  }
  return out.str();
}

Golden Golden::parse(std::string_view text, std::string name) {
  Golden golden;
  golden.name_ = std::move(name);
  golden.source_ = std::string(text);
  int lineNumber = 0;
  int lastRow = 0;  // the row line just read, waiting for its colour line
  // Captures by reference, so each message carries the line number reached at that moment, as in
  // "name:12: why". It always throws, so the code after a call can rely on the check.
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(golden.name_ + ":" + std::to_string(lineNumber) + ": " + why);
  };
  for (std::string_view line : split(text, '\n')) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Three spaces stand where a row line has its two digits and a separator, which lines each
    // code up under its character.
    bool colorLine = line.size() >= 3 && line.substr(0, 3) == "   ";
    if (colorLine && lastRow != 0) {
      std::string codes(line.substr(3));
      if (codes.size() > static_cast<std::size_t>(kColumns)) fail("more than 80 colour codes");
      for (char code : codes)
        if (!unchecked(code) && colorOfCode(code) < 0)
          fail(std::string("not a colour code: '") + code + "'");
      // The row is present here: lastRow is set only after the row has been stored. Clearing it
      // afterwards allows one colour line per row.
      golden.rows_[lastRow - 1]->colors = std::move(codes);
      lastRow = 0;
      continue;
    }
    // Any other line, even a comment or an empty one, ends the wait: a colour line must follow its
    // row line directly.
    lastRow = 0;
    if (line.find_first_not_of(' ') == std::string_view::npos || line[0] == '#') continue;
    if (line.substr(0, 7) == "cursor ") {
      std::vector<std::string_view> words = split(line.substr(7), ' ');
      if (golden.cursor_) fail("cursor given twice");
      if (words.size() < 2 || words.size() > 3) fail("cursor ROW COLUMN [on|off|any]");
      int row = toInt(words[0], -1);
      int column = toInt(words[1], -1);
      // Column 81 is allowed for a cursor held back after column 80.
      if (row < 1 || row > kRows || column < 1 || column > kColumns + 1)
        fail("cursor outside the screen");
      golden.cursor_ = std::pair{row, column};
      std::string_view shown = words.size() == 3 ? words[2] : "any";
      if (shown == "on")
        golden.cursorVisibility_ = Visibility::Shown;
      else if (shown == "off")
        golden.cursorVisibility_ = Visibility::Hidden;
      else if (shown != "any")
        fail("cursor visibility is on, off or any");
      continue;
    }
    if (line == "others any" || line == "others blank") {
      golden.othersBlank_ = line == "others blank";
      continue;
    }
    // The third character chooses the kind of row: a space asks for the whole row, '<' only for
    // its beginning. Two digits alone ask for a blank row. The casts matter because isdigit is
    // undefined for negative char values.
    bool rowLine = line.size() >= 2 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                   std::isdigit(static_cast<unsigned char>(line[1])) &&
                   (line.size() == 2 || line[2] == ' ' || line[2] == '<');
    if (!rowLine) fail("expected a row line like \"01 text\"");
    int row = toInt(line.substr(0, 2), -1);
    if (row < 1 || row > kRows) fail("row outside 1 to 25");
    if (golden.rows_[row - 1]) fail("row " + std::to_string(row) + " given twice");
    Row expected;
    expected.prefixOnly = line.size() > 2 && line[2] == '<';
    // Splitting into glyphs here makes each entry match one cell, so accented text keeps its
    // columns.
    expected.glyphs = splitGlyphs(line.size() > 3 ? line.substr(3) : std::string_view());
    if (expected.glyphs.size() > static_cast<std::size_t>(kColumns)) fail("more than 80 characters");
    golden.rows_[row - 1] = std::move(expected);
    lastRow = row;
  }
  return golden;
}

Golden Golden::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read golden screen " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // The path doubles as the name, so parse errors and failed comparisons point at the file. Only
  // load sets path_; a golden parsed from a string leaves it empty.
  Golden golden = parse(text.str(), path);
  golden.path_ = path;
  return golden;
}

Golden Golden::fixture(const std::string& fileName) {
  return load(std::string(QUELMAR_FIXTURES) + "/" + fileName);
}

std::optional<std::string> Golden::firstDifference(const PaneSnapshot& screen) const {
  for (int row = 1; row <= kRows; ++row) {
    const std::optional<Row>& expected = rows_[row - 1];
    if (!expected) {
      // Rows the golden does not list are skipped under "others any". Otherwise only their glyphs
      // must be blank; their colours are not compared.
      if (!othersBlank_) continue;
      for (int column = 1; column <= kColumns; ++column) {
        const PaneCell& found = screen.cell(row, column);
        if (!found.blank())
          return where(row, column) + ": expected a blank row, found " + describe(found);
      }
      continue;
    }
    for (int column = 1; column <= kColumns; ++column) {
      auto index = static_cast<std::size_t>(column - 1);
      const PaneCell& found = screen.cell(row, column);
      // A colour line may be shorter than the row, or absent; the cells past its end are
      // unchecked.
      char code = index < expected->colors.size() ? expected->colors[index] : ' ';
      int color = unchecked(code) ? -1 : colorOfCode(code);
      // Stays empty past the end of a '<' row, where any character will do. In a full row the
      // cells past the text must be blanks.
      std::optional<std::string> glyph;
      if (index < expected->glyphs.size())
        glyph = expected->glyphs[index];
      else if (!expected->prefixOnly)
        glyph = " ";
      bool glyphWrong = glyph && *glyph != found.glyph;
      // A code also demands a black background, since it cannot name another. Bold and reverse are
      // not compared.
      bool colorWrong = color >= 0 && (found.colorNumber() != color || found.bg != 0);
      if (glyphWrong || colorWrong) {
        std::string wanted = glyph ? inQuotes(*glyph) : std::string("any character");
        if (color >= 0) wanted += " in " + describeColor(color);
        return where(row, column) + ": expected " + wanted + ", found " + describe(found);
      }
    }
  }
  // Without a cursor line the cursor is not compared at all; with one that leaves out the
  // visibility, only its place counts.
  if (cursor_) {
    bool placeWrong = screen.cursorRow() != cursor_->first ||
                      screen.cursorColumn() != cursor_->second;
    bool shownWrong = (cursorVisibility_ == Visibility::Shown && !screen.cursorVisible()) ||
                      (cursorVisibility_ == Visibility::Hidden && screen.cursorVisible());
    if (placeWrong || shownWrong) {
      std::string wanted = where(cursor_->first, cursor_->second);
      if (cursorVisibility_ != Visibility::Any)
        wanted += cursorVisibility_ == Visibility::Shown ? ", shown" : ", hidden";
      return "cursor: expected " + wanted + ", found " +
             where(screen.cursorRow(), screen.cursorColumn()) +
             (screen.cursorVisible() ? ", shown" : ", hidden");
    }
  }
  return std::nullopt;
}

std::optional<std::string> topLeftDifference(const PaneSnapshot& shown, const PaneSnapshot& full,
                                             int rows, int columns) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const PaneCell& have = shown.cell(r, c);
      const std::string where = "row " + std::to_string(r) + ", column " + std::to_string(c);
      // The loops cover the whole screen, not just the part, so anything left over outside it is
      // found too.
      if (r > rows || c > columns) {
        if (!have.blank()) return where + " should be blank, shows \"" + have.glyph + "\"";
        continue;
      }
      const PaneCell& want = full.cell(r, c);
      if (have.glyph != want.glyph)
        return where + " shows \"" + have.glyph + "\" instead of \"" + want.glyph + "\"";
      // A blank's colours are ignored. colorNumber includes blinking, so a steady cell differs
      // from a blinking one of the same colour.
      if (!want.blank() && (have.colorNumber() != want.colorNumber() || have.bg != want.bg))
        return where + " has colour " + std::to_string(have.colorNumber()) + " instead of " +
               std::to_string(want.colorNumber());
    }
  }
  // The cursor is compared as it stands in the full screen, without being limited to the part
  // shown.
  if (shown.cursorRow() != full.cursorRow() || shown.cursorColumn() != full.cursorColumn() ||
      shown.cursorVisible() != full.cursorVisible())
    return "the cursor is at " + std::to_string(shown.cursorRow()) + "," +
           std::to_string(shown.cursorColumn()) + " instead of " +
           std::to_string(full.cursorRow()) + "," + std::to_string(full.cursorColumn());
  return std::nullopt;
}

::testing::AssertionResult matchesGolden(const PaneSnapshot& screen, const Golden& golden) {
  std::optional<std::string> difference = golden.firstDifference(screen);
  if (!difference) return ::testing::AssertionSuccess();
  // Reached only on a difference, so a golden that matches is never rewritten. When rewrite
  // returns true the assertion succeeds despite the difference; when it returns false the failure
  // is reported.
  if (golden_update::rewrite(golden, screen)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << golden.name() << ": " << *difference
                                       << "\nscreen:\n" << screen.dump();
}

}  // namespace e2e
