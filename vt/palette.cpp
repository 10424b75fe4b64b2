// SPDX-License-Identifier: MIT
#include "vt/palette.h"

#include <cctype>

#include "console/pc_colours.h"
#include "vt/escape_codes.h"

namespace palette {

namespace {
// A terminal numbers its colours red 1, blue 4; the PC blue 1, red 4: the
// two bits swap.
constexpr std::array<std::uint32_t, 16> terminalOrder() {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::size_t pc = (i & 0b1010) | ((i & 1) << 2) | ((i >> 2) & 1);
    colours[i] = pc_colours::kByAttribute[pc];
  }
  return colours;
}
}  // namespace

const std::array<std::uint32_t, 16> kPcColours = terminalOrder();

namespace {

constexpr std::string_view kOsc = "\x1b]";
// BEL ends each OSC: rxvt-unicode shows the backslash of an ESC \ after
// OSC 104 and OSC 112 as text, and every terminal that takes OSC takes BEL.
constexpr std::string_view kSt = "\a";
constexpr char kHex[] = "0123456789abcdef";

void appendHexByte(std::string& out, std::uint32_t value) {
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

// rgb:rr/gg/bb, the colour form every terminal of the family reads.
void appendRgb(std::string& out, std::uint32_t rgb) {
  out += "rgb:";
  appendHexByte(out, rgb >> 16);
  out += '/';
  appendHexByte(out, rgb >> 8);
  out += '/';
  appendHexByte(out, rgb);
}

void appendIndex(std::string& out, int index) { escape_codes::appendNumber(out, index); }

// A colour as a terminal reports it: rgb: and three groups of 1 to 4 hex
// digits. Nothing else is given back, so no byte of an answer can act on
// the terminal at the end.
bool isReportedColour(std::string_view colour) {
  if (colour.substr(0, 4) != "rgb:") return false;
  colour.remove_prefix(4);
  for (int group = 0; group < 3; ++group) {
    std::size_t digits = 0;
    while (digits < colour.size() && std::isxdigit(static_cast<unsigned char>(colour[digits])))
      ++digits;
    if (digits < 1 || digits > 4) return false;
    colour.remove_prefix(digits);
    if (group < 2) {
      if (colour.empty() || colour.front() != '/') return false;
      colour.remove_prefix(1);
    }
  }
  return colour.empty();
}

// A colour number 0 to 15 at the start of `text`, followed by ';'.
std::optional<int> leadingIndex(std::string_view& text) {
  std::size_t digits = 0;
  int value = 0;
  while (digits < text.size() && digits < 3 && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits >= text.size() || text[digits] != ';' || value > 15)
    return std::nullopt;
  text.remove_prefix(digits + 1);
  return value;
}

}  // namespace

std::string questions(Codes codes) {
  if (codes != Codes::Osc) return {};
  std::string out;
  for (int i = 0; i < 16; ++i) {
    out += kOsc;
    out += "4;";
    appendIndex(out, i);
    out += ";?";
    out += kSt;
  }
  out += kOsc;
  out += "12;?";
  out += kSt;
  // DECRQSS for the cursor's style; a DCS ends with ST alone.
  out += "\x1bP$q q\x1b\\";
  out += "\x1b[c";
  return out;
}

std::string PlayerColours::pcColours(Codes codes, bool asked) const {
  std::string out;
  if (codes == Codes::LinuxConsole) {
    for (int i = 0; i < 16; ++i) {
      out += "\x1b]P";
      out += kHex[i];
      const std::uint32_t rgb = kPcColours[static_cast<std::size_t>(i)];
      appendHexByte(out, rgb >> 16);
      appendHexByte(out, rgb >> 8);
      appendHexByte(out, rgb);
    }
  } else if (codes == Codes::Osc && (!asked || answered_)) {
    for (int i = 0; i < 16; ++i) {
      if (asked && !colours_[static_cast<std::size_t>(i)]) continue;
      out += kOsc;
      out += "4;";
      appendIndex(out, i);
      out += ';';
      appendRgb(out, kPcColours[static_cast<std::size_t>(i)]);
      out += kSt;
    }
    if (asked && cursor_) {
      out += kOsc;
      out += "12;";
      appendRgb(out, kCursorColour);
      out += kSt;
    }
  }
  return out;
}

bool PlayerColours::take(std::string_view answer) {
  // The cursor's style, DECRQSS's answer: P 1 $ r n SP q.
  if (answer.substr(0, 4) == "P1$r") {
    answer.remove_prefix(4);
    if (answer.size() != 3 || answer[0] < '0' || answer[0] > '6' || answer.substr(1) != " q")
      return false;
    cursorStyle_ = answer[0] - '0';
    return true;
  }
  if (answer.substr(0, 2) == "4;") {
    answer.remove_prefix(2);
    const std::optional<int> index = leadingIndex(answer);
    if (!index || !isReportedColour(answer)) return false;
    colours_[static_cast<std::size_t>(*index)] = std::string(answer);
    return true;
  }
  if (answer.substr(0, 3) == "12;") {
    answer.remove_prefix(3);
    if (!isReportedColour(answer)) return false;
    cursor_ = std::string(answer);
    return true;
  }
  return false;
}

std::string PlayerColours::cursorStyleCodes(std::string_view otherwise) const {
  if (!cursorStyle_) return std::string(otherwise);
  std::string out = "\x1b[";
  escape_codes::appendNumber(out, *cursorStyle_);
  out += " q";
  return out;
}

std::string PlayerColours::restoreCodes(Codes codes, bool asked) const {
  if (codes == Codes::LinuxConsole) return "\x1b]R";
  if (codes != Codes::Osc) return {};
  std::string out;
  if (!asked) {
    out += kOsc;
    out += "104";
    out += kSt;
    return out;
  }
  if (!answered_) return out;
  for (int i = 0; i < 16; ++i) {
    const auto& colour = colours_[static_cast<std::size_t>(i)];
    if (!colour) continue;
    out += kOsc;
    out += "4;";
    appendIndex(out, i);
    out += ';';
    out += *colour;
    out += kSt;
  }
  if (cursor_) {
    out += kOsc;
    out += "12;";
    out += *cursor_;
    out += kSt;
  }
  return out;
}

}  // namespace palette
