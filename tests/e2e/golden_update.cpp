// SPDX-License-Identifier: MIT
#include "golden_update.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace e2e::golden_update {
namespace {

// The guard objects below count themselves in these two, and rewrite() reads them: with polling
// above zero and settled at zero it writes nothing. Counts rather than flags let guards nest. They
// are plain ints, so guards and rewrite() belong on one thread.
int polling = 0;
int settled = 0;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Counts characters rather than bytes, so an accented letter is not cut in half; a count beyond
// the list takes the whole list.
std::string joined(const std::vector<std::string>& glyphs, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < glyphs.size(); ++i) text += glyphs[i];
  return text;
}

// For a text of nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the
// erase empties it.
std::string trimmedRight(std::string text, char blank) {
  text.erase(text.find_last_not_of(blank) + 1);
  return text;
}

// A bare "02" counts too: it lists a blank row. The casts are needed because isdigit is undefined
// for the negative values a UTF-8 byte can have as a char.
bool isRowLine(std::string_view line) {
  return line.size() >= 2 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) &&
         (line.size() == 2 || line[2] == ' ' || line[2] == '<');
}

// Written whole or not at all: a run of several tests may write the same
// golden at once.
void writeFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new." + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
  }
  // The block above has closed and flushed the stream; renaming earlier could put a file in place
  // whose end is still in the buffer.
  std::filesystem::rename(temporary, path);
  std::fprintf(stderr, "golden written again: %s\n", path.c_str());
}

// A row the golden lists: its line, the colour line under it if any, and
// the comments just above it.
struct ListedRow {
  std::vector<std::string> comments;
  std::string line;
  // Held without its three leading blanks, so index i here is the same cell as index i of the
  // screen's colours.
  std::optional<std::string> colors;
};

std::string rowLines(const PaneSnapshot& screen, int row, const ListedRow* listed) {
  const std::vector<std::string> glyphs = splitGlyphs(screen.rowText(row));
  std::string colors = screen.rowColors(row);
  const bool prefixOnly = listed != nullptr && listed->line.size() > 2 && listed->line[2] == '<';
  std::string text;
  if (prefixOnly) {
    // "02<Programe" gives 8 cells after its three-character prefix, so text and colours both stop
    // at the eighth cell.
    const std::size_t cells = splitGlyphs(listed->line.substr(3)).size();
    text = joined(glyphs, cells);
    colors.resize(std::min(colors.size(), cells));
  } else {
    text = trimmedRight(screen.rowText(row), ' ');
  }
  // A blank's colour is checked only where the golden checked it; a cell
  // left unchecked with a dot stays so.
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // No golden row, no colour line, or a line that ends before this cell: each counts as
    // unchecked.
    const char was = listed != nullptr && listed->colors && i < listed->colors->size()
                         ? (*listed->colors)[i]
                         : ' ';
    if (was == '.') {
      colors[i] = '.';
    } else if (was == ' ' && i < glyphs.size() && glyphs[i] == " ") {
      // Without this a newly listed "Dextérité " with a light blue trailing blank would get ten
      // colour codes instead of nine.
      colors[i] = ' ';
    }
  }
  colors = trimmedRight(colors, ' ');
  std::string out = twoDigits(row) + (prefixOnly ? "<" : text.empty() ? "" : " ") + text + "\n";
  // A listed row gets a colour line back if it had one; a new row gets one if some colour is left
  // after the trimming.
  const bool wantsColors = listed == nullptr ? !colors.empty() : listed->colors.has_value();
  if (wantsColors && !colors.empty()) out += "   " + colors + "\n";
  return out;
}

}  // namespace

bool enabled() {
  const char* value = std::getenv("QUELMAR_UPDATE_GOLDENS");
  return value != nullptr && std::string_view(value) == "1";
}

Polling::Polling() { ++polling; }
Polling::~Polling() { --polling; }
Settled::Settled() { ++settled; }
Settled::~Settled() { --settled; }

std::string rewritten(const Golden& golden, const PaneSnapshot& screen) {
  std::vector<std::string> lines;
  std::istringstream in(golden.source());
  for (std::string line; std::getline(in, line);) {
    // A file with CRLF line ends would otherwise fail the ends_with tests below; it is written
    // back with plain newlines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::string head;  // everything before the first row line
  std::map<int, ListedRow> listed;
  std::vector<std::string> pending;  // comments waiting for their row
  bool othersBlank = true;
  bool rowsBegun = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "others any") othersBlank = false;
    if (isRowLine(line)) {
      ListedRow row{std::move(pending), line, std::nullopt};
      pending.clear();
      // Stepping i past the colour line keeps the loop from taking it for a comment of the next
      // row.
      if (i + 1 < lines.size() && lines[i + 1].starts_with("   ")) row.colors = lines[++i].substr(3);
      listed[std::stoi(line.substr(0, 2))] = std::move(row);
      rowsBegun = true;
      continue;
    }
    std::string kept = line;
    if (line.starts_with("cursor ")) {
      const bool any = line.ends_with(" any");
      const bool given = line.ends_with(" on") || line.ends_with(" off") || any;
      kept = "cursor " + std::to_string(screen.cursorRow()) + " " +
             std::to_string(screen.cursorColumn());
      if (given) kept += any ? " any" : screen.cursorVisible() ? " on" : " off";
    }
    if (rowsBegun) {
      pending.push_back(kept);
    } else {
      head += kept + "\n";
    }
  }
  std::string out = head;
  for (int row = 1; row <= kRows; ++row) {
    auto found = listed.find(row);
    if (found != listed.end()) {
      for (const std::string& comment : found->second.comments) out += comment + "\n";
      out += rowLines(screen, row, &found->second);
    } else if (othersBlank && !trimmedRight(screen.rowText(row), ' ').empty()) {
      out += rowLines(screen, row, nullptr);
    } else if (othersBlank && !trimmedRight(screen.rowColors(row), ' ').empty()) {
      // No text but coloured blanks: rowLines() clears the colours of unlisted blanks, so the row
      // comes out as its bare number.
      out += rowLines(screen, row, nullptr);
    }
  }
  // What followed the last row: its comments, and the blank line at the
  // end of the file that getline does not give.
  for (const std::string& comment : pending) out += comment + "\n";
  return out;
}

bool rewrite(const Golden& golden, const PaneSnapshot& screen) {
  if (!enabled() || golden.path().empty() || (polling > 0 && settled == 0)) return false;
  writeFile(golden.path(), rewritten(golden, screen));
  return true;
}

::testing::AssertionResult matchesGoldenText(const std::string& text,
                                             const std::string& fileName) {
  const std::string path = std::string(QUELMAR_FIXTURES) + "/" + fileName;
  std::ifstream in(path, std::ios::binary);
  const std::string golden{std::istreambuf_iterator<char>(in), {}};
  // The iterators read the buffer directly and set no failure on the stream at its end, so a false
  // stream here means the file did not open.
  if (in && text == golden) return ::testing::AssertionSuccess();
  if (enabled()) {
    // Reached for a missing file as well as a differing one, so an enabled run creates a new
    // golden. The polling counters are not asked here.
    writeFile(path, text);
    return ::testing::AssertionSuccess();
  }
  if (!in) return ::testing::AssertionFailure() << "cannot read " << path;
  return ::testing::AssertionFailure() << fileName << " differs; expected:\n"
                                       << golden << "\nfound:\n" << text;
}

}  // namespace e2e::golden_update
