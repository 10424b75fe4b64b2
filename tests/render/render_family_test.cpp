// SPDX-License-Identifier: MIT
// What each terminal family is sent: the same screens rendered for xterm,
// the Linux console, the VT220 and the VT100 must show the model's picture
// in the emulator, and every code in the bytes must be one of the family's
// own, as its documentation lists them (console_codes(4) for the console,
// DEC's manuals for the VTs), not xterm's.
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "tests/render/render_rig.h"
#include "vt/run_mode.h"
#include "vt/terminal_modes.h"
#include "vt/terminal_family.h"

namespace {

// A family's list of codes: control sequences by pattern (ESC written as
// "ESC"), the SGR parameters, the control characters.
struct CodeList {
  std::string family;
  std::vector<std::string> sequences;
  std::set<int> sgr;
  std::string controls;
  // Codes of the program's modes, sent around the run but never by the
  // renderer: the palette, the cursor colour, the Alt keys.
  std::vector<std::string> modes = {};
};

// OSC 4, 12, 104, 112, DECRQSS for the cursor's style (a DCS: its ESC P,
// its body, its ESC \) and the device attributes (xterm's ctlseqs); the
// string terminator written ST.
const std::vector<std::string> kOscPalette = {
    R"(ESC\]4;\d+;\?ST)",          R"(ESC\]12;\?ST)",           R"(ESC\[c)", "ESCP", R"(ESC\\)",
    R"(ESC\]4;\d+;rgb:[0-9a-f/]+ST)", R"(ESC\]12;rgb:[0-9a-f/]+ST)", R"(ESC\]104(;\d+)?ST)",
    R"(ESC\]112ST)"};

// CUP, CUU CUD CUF CUB, NEL IND RI, EL, ED, DECSTBM and DECAWM: in every
// family's list since the VT100.
const std::vector<std::string> kVt100Sequences = {
    R"(ESC\[(\d+(;\d+)?)?H)", R"(ESC\[\d*[ABCD])", "ESC[EDM]", R"(ESC\[K)", R"(ESC\[2J)",
    R"(ESC\[(1;24)?r)",      R"(ESC\[\?7[hl])"};

std::vector<std::string> plus(std::vector<std::string> list, std::vector<std::string> more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

std::set<int> colourCodes(bool blink = true) {
  std::set<int> codes = {0, 40};
  if (blink) codes.insert({5, 25});
  for (int c = 30; c <= 37; ++c) codes.insert(c);
  for (int c = 90; c <= 97; ++c) codes.insert(c);
  return codes;
}

const std::vector<CodeList>& codeLists() {
  static const std::vector<CodeList> lists = {
      {"xterm",
       plus(kVt100Sequences,
            {R"(ESC\[\?25[hl])", R"(ESC\[\d*S)", R"(ESC\[[013] q)"}),
       colourCodes(), "\r\n\a", plus(kOscPalette, {R"(ESC\[\?1036[shr])", R"(ESC\[[0-6] q)"})},
      // rxvt: xterm's codes but the blink, which it shows as a bright
      // background.
      {"rxvt",
       plus(kVt100Sequences,
            {R"(ESC\[\?25[hl])", R"(ESC\[\d*S)", R"(ESC\[[013] q)"}),
       colourCodes(false), "\r\n\a", plus(kOscPalette, {R"(ESC\[[0-6] q)"})},
      // console_codes(4): DECTCEM, SGR 5 25 30-37 40 90-97; no SU and no
      // DECSCUSR. The cursor size ESC [ ? n c comes from the kernel's soft
      // cursor notes (and the linux terminfo entry's cnorm and civis).
      // Its palette: ESC ] P n rrggbb and ESC ] R.
      {"linux", plus(kVt100Sequences, {R"(ESC\[\?25[hl])", R"(ESC\[\?[024]c)"}),
       colourCodes(), "\r\n\a", {R"(ESC\]P[0-9a-f]{7})", R"(ESC\]R)"}},
      // VT220: DECTCEM; SGR 0 5 25 of its renditions; no colour, no SU.
      {"vt220", plus(kVt100Sequences, {R"(ESC\[\?25[hl])"}), {0, 5, 25}, "\r\n\a"},
      // VT100: SGR 0 and 5 of its renditions; no DECTCEM.
      {"vt100", kVt100Sequences, {0, 5}, "\r\n\a"},
  };
  return lists;
}

// Every code of the bytes that is not in the list; with `modes`, the codes
// of the program's modes count as the family's too.
std::vector<std::string> codesOutside(std::string_view bytes, const CodeList& list,
                                      bool modes = false) {
  std::vector<std::regex> patterns;
  for (const std::string& p : list.sequences) patterns.emplace_back(p);
  if (modes) {
    for (const std::string& p : list.modes) patterns.emplace_back(p);
  }
  auto known = [&](const std::string& code) {
    for (const std::regex& r : patterns)
      if (std::regex_match(code, r)) return true;
    return false;
  };
  std::vector<std::string> out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b != 0x1b) {
      if ((b < 0x20 || b == 0x7f) && list.controls.find(static_cast<char>(b)) == std::string::npos)
        out.push_back("control " + std::to_string(b));
      ++i;
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == ']') {
      // The Linux console's palette codes have a length of their own; any
      // other OSC runs to its terminator.
      std::string code;
      if (i + 2 < bytes.size() && (bytes[i + 2] == 'P' || bytes[i + 2] == 'R')) {
        const std::size_t length = bytes[i + 2] == 'P' ? 10 : 3;
        code = "ESC" + std::string(bytes.substr(i + 1, length - 1));
        i += length;
      } else {
        const std::size_t st = bytes.find("\x1b\\", i);
        const std::size_t bel = bytes.find('\a', i);
        const std::size_t end = std::min(st, bel);
        code = "ESC" + std::string(bytes.substr(i + 1, end - (i + 1))) + "ST";
        i = end == std::string_view::npos ? bytes.size() : end + (end == st ? 2 : 1);
      }
      if (!known(code)) out.push_back(code);
      continue;
    }
    std::size_t j = i + 1;
    if (j < bytes.size() && bytes[j] == '[') {
      ++j;
      while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3f) ++j;
    } else {
      while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2f) ++j;
    }
    const std::string code = "ESC" + std::string(bytes.substr(i + 1, j + 1 - (i + 1)));
    i = j + 1;
    if (code.size() > 4 && code[3] == '[' && code.back() == 'm') {
      // SGR: each parameter must be one the family has.
      const std::string params = code.substr(4, code.size() - 5);
      std::size_t start = 0;
      while (start <= params.size()) {
        const std::size_t end = std::min(params.find(';', start), params.size());
        const std::string p = params.substr(start, end - start);
        const int n = p.empty() ? 0 : std::stoi(p);
        if (!list.sgr.count(n)) out.push_back(code + " (SGR " + std::to_string(n) + ")");
        start = end + 1;
      }
      continue;
    }
    if (!known(code)) out.push_back(code);
  }
  return out;
}

const CodeList& listOf(const TerminalFamily& family) {
  for (const CodeList& l : codeLists())
    if (l.family == family.name) return l;
  throw std::runtime_error("no list for " + std::string(family.name));
}

// The screens a run goes through: blinking title, coloured text, the typing
// cursor in both shapes, the text window scrolling under a kept row 25,
// blinking text next to steady text, beeps, a clear.
std::vector<std::function<void(Screen&)>> steps() {
  auto text = [](Screen& s, int color, std::string_view utf8) {
    s.setColor(color);
    s.printText(cp437::fromUtf8(utf8), PrintSeparator::LineEnd);
  };
  return {
      [=](Screen& s) {
        s.clearScreen();
        text(s, 19, "Création de personnage");
        text(s, 24, "pour le jeu de rôle");
        for (int c = 9; c <= 15; ++c) text(s, c, "Couleur " + std::to_string(c));
        text(s, 5, "magenta");
        s.setColor(14);
        s.printText("Dextérité ", PrintSeparator::Semicolon);
        s.setCursorShape(CursorShape::Underline);
      },
      [](Screen& s) {
        s.writeText("12");
        s.setCursorShape(CursorShape::LowerHalf);
      },
      [=](Screen& s) {
        s.setCursorShape(CursorShape::Hidden);
        s.newLine();
        s.locate(25, 1);
        text(s, 10, "rang 25");
        for (int r = 0; r < 30; ++r) text(s, 9 + r % 7, "Ligne " + std::to_string(r));
      },
      [=](Screen& s) {
        for (int r = 0; r < 3; ++r) text(s, 7, "Encore " + std::to_string(r));
        s.setColor(19);
        s.printText("clignote", PrintSeparator::Semicolon);
        s.setColor(7);
        s.printText(" fixe", PrintSeparator::Semicolon);
        s.setColor(24);
        s.printText(" clignote", PrintSeparator::Semicolon);
        s.setColor(15);
        s.printText(" fixe", PrintSeparator::LineEnd);
        s.beep();
        s.setCursorShape(CursorShape::Underline);
      },
      [=](Screen& s) {
        s.setCursorShape(CursorShape::Hidden);
        s.setColor(13);
        s.clearScreen();
        text(s, 13, "Après l'effacement");
      },
  };
}

class RenderFamily : public ::testing::TestWithParam<std::string> {};

TEST_P(RenderFamily, PictureAndCodesFitTheFamily) {
  const TerminalFamily& family = terminalFamily(GetParam());
  ASSERT_EQ(family.name, GetParam());
  const CodeList& list = listOf(family);
  RenderRig rig({kScreenRows, kScreenColumns}, true, family);
  int step = 0;
  for (const auto& draw : steps()) {
    SCOPED_TRACE("step " + std::to_string(++step));
    draw(rig.screen());
    const std::string bytes = rig.render();
    EXPECT_EQ(describe(rig.faults()), "");
    EXPECT_EQ(codesOutside(bytes, list), std::vector<std::string>{});
    // The console's cursor size, which the emulator does not show.
    if (family.name == "linux") {
      const char* want = step == 1 ? "\x1b[?2c" : step == 2 ? "\x1b[?4c" : nullptr;
      if (want != nullptr) {
        EXPECT_NE(bytes.find(want), std::string::npos) << "cursor size";
      }
    }
  }
  // The text window scrolled as it should, row 25 kept: checked in the
  // picture above; the codes that put the terminal back fit the list too.
  EXPECT_EQ(codesOutside(drawingUndo(family), list), std::vector<std::string>{});
}

// The codes of the program's modes, around the run: each is one of the
// family's, the palette and the Alt keys only where the family has them, and
// what the run sent at the start shows the same picture in the emulator.
TEST_P(RenderFamily, ModeCodesFitTheFamily) {
  const TerminalFamily& family = terminalFamily(GetParam());
  const CodeList& list = listOf(family);
  const RunMode mode = runMode({.inputIsTerminal = true,
                                .outputIsTerminal = true,
                                .term = GetParam(),
                                .noColor = std::nullopt,
                                .options = {}});
  palette::PlayerColours player;
  ASSERT_TRUE(player.take("4;3;rgb:8080/8080/0000"));
  ASSERT_TRUE(player.take("4;15;rgb:ffff/ffff/ffff"));
  ASSERT_TRUE(player.take("P1$r2 q"));
  const ModeCodes codes = modeCodes(mode, player);
  player.answered();
  const ModeCodes answered = modeCodes(mode, player);
  const std::string undo = undoCodes(mode, player);
  EXPECT_EQ(codesOutside(codes.start, list, true), std::vector<std::string>{});
  EXPECT_EQ(codesOutside(codes.again, list, true), std::vector<std::string>{});
  EXPECT_EQ(codesOutside(answered.again, list, true), std::vector<std::string>{});
  EXPECT_EQ(codesOutside(undo, list, true), std::vector<std::string>{});
  // Always automatic wrap off at the start, and the family's own undo last,
  // the cursor's style as reported where the family has one.
  EXPECT_EQ(codes.start.substr(0, 5), "\x1b[?7l");
  std::string familyUndo = drawingUndo(family);
  if (const std::size_t shape = familyUndo.find("\x1b[0 q"); shape != std::string::npos)
    familyUndo.replace(shape, 5, "\x1b[2 q");
  EXPECT_EQ(undo.substr(undo.size() - familyUndo.size()), familyUndo);

  const bool osc = family.palette == palette::Codes::Osc;
  const std::size_t lastQuestion = codes.start.rfind(";?\a");
  const std::size_t attributes = codes.start.find("\x1b[c");
  const std::size_t firstColour = codes.start.find("rgb:");
  if (osc) {
    // Asked, the questions ended by the device attributes; nothing set
    // before the answers, then only the colours reported, set again after
    // a stop and given back; nothing reset.
    ASSERT_NE(lastQuestion, std::string::npos);
    EXPECT_LT(lastQuestion, attributes);
    EXPECT_EQ(firstColour, std::string::npos);
    EXPECT_EQ(answered.again.find(";?"), std::string::npos) << "asked again after a stop";
    EXPECT_NE(answered.again.find("\x1b]4;15;rgb:ff/ff/ff"), std::string::npos);
    EXPECT_EQ(answered.again.find("\x1b]4;0;"), std::string::npos) << "a colour not reported set";
    EXPECT_NE(undo.find("\x1b]4;3;rgb:8080/8080/0000\a"), std::string::npos);
    EXPECT_EQ(undo.find("\x1b]104"), std::string::npos);
    EXPECT_EQ(undo.find("\x1b]112"), std::string::npos);
  } else {
    EXPECT_EQ(attributes, std::string::npos);
    EXPECT_EQ(firstColour, std::string::npos);
  }
  const bool linux = family.palette == palette::Codes::LinuxConsole;
  EXPECT_EQ(codes.start.find("\x1b]P3aa5500") != std::string::npos, linux);
  EXPECT_EQ(undo.find("\x1b]R") != std::string::npos, linux);
  const bool anyPalette = osc || linux;
  EXPECT_EQ(codes.start.find("\x1b]") != std::string::npos, anyPalette);
  EXPECT_EQ(undo.find("\x1b]") != std::string::npos, anyPalette);
  const bool alt = family.altSendsEscape;
  EXPECT_EQ(codes.start.find("\x1b[?1036s\x1b[?1036h") != std::string::npos, alt);
  EXPECT_EQ(undo.find("\x1b[?1036r") != std::string::npos, alt);

  // The picture after the start codes is the model's.
  RenderRig rig({kScreenRows, kScreenColumns}, true, family);
  rig.terminal().feed(codes.start);
  steps().front()(rig.screen());
  rig.render();
  EXPECT_EQ(describe(rig.faults()), "");
}

// Where no palette is touched: NO_COLOR, the player's wish, a transcript,
// the line mode; and where the player's colours cannot be asked, because the
// answers could not be read: they are set and then reset at the end.
TEST(ModeCodes, ThePaletteOnlyWhereItBelongs) {
  struct Case {
    const char* what;
    bool input, output;
    std::optional<std::string_view> noColor;
    bool sameTerminal;
    StartOptions options;
    bool asked, set, alt;
  };
  const Case cases[] = {
      // Asked: the colours are set only once the answers have come.
      {"a terminal", true, true, std::nullopt, true, {}, true, false, true},
      {"NO_COLOR", true, true, "1", true, {}, false, false, true},
      {"the terminal's colours kept", true, true, std::nullopt, true, {.terminalColours = true},
       false, false, true},
      {"the line mode", true, true, std::nullopt, true, {.lines = true}, false, false, false},
      {"a transcript", true, false, std::nullopt, true, {}, false, false, false},
      {"answers from a file", false, true, std::nullopt, true, {}, false, true, false},
      // The answers would reach the output terminal's shell.
      {"keys and screen on two terminals", true, true, std::nullopt, false, {}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunMode mode = runMode({.inputIsTerminal = c.input,
                                  .outputIsTerminal = c.output,
                                  .sameTerminal = c.sameTerminal,
                                  .term = "xterm-256color",
                                  .noColor = c.noColor,
                                  .options = c.options});
    const ModeCodes codes = modeCodes(mode);
    const std::string undo = undoCodes(mode, palette::PlayerColours{});
    EXPECT_EQ(mode.asksColours, c.asked);
    EXPECT_EQ(codes.start.find("\x1b]4;0;?") != std::string::npos, c.asked);
    // Not asked, the colours are set blind and reset at the end; the cursor
    // colour is left alone.
    EXPECT_EQ(codes.start.find("\x1b]4;0;rgb:") != std::string::npos, c.set);
    EXPECT_EQ(undo.find("\x1b]104\a") != std::string::npos, c.set);
    EXPECT_EQ(codes.start.find("\x1b]12;rgb"), std::string::npos);
    EXPECT_EQ(undo.find("\x1b]112"), std::string::npos);
    EXPECT_EQ(codes.start.find("1036") != std::string::npos, c.alt);
    EXPECT_EQ(undo.find("1036") != std::string::npos, c.alt);
    if (mode.output != RunMode::Output::Escapes) {
      EXPECT_EQ(codes.start, "");
      EXPECT_EQ(undo, "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, RenderFamily,
                         ::testing::Values("xterm", "rxvt", "linux", "vt220", "vt100"),
                         [](const auto& info) { return info.param; });

// TERM to family: the console and the VTs by name, everything else is
// xterm's kin.
TEST(TerminalFamily, ByTerm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"linux", "linux"},         {"linux-16color", "linux"}, {"vt100", "vt100"},
      {"vt102", "vt100"},         {"vt100-am", "vt100"},      {"vt220", "vt220"},
      {"vt320", "vt220"},         {"vt520", "vt220"},         {"xterm-256color", "xterm"},
      {"screen", "xterm"},        {"screen.linux", "xterm"},  {"tmux-256color", "xterm"},
      {"rxvt-unicode", "rxvt"},   {"rxvt", "rxvt"},           {"rxvt-unicode-256color", "rxvt"},
      {"st-256color", "xterm"},   {"kitty", "xterm"},         {"", "xterm"},
      {"vt52", "xterm"},          {"vt", "xterm"},
  };
  for (const auto& [term, family] : cases) EXPECT_EQ(terminalFamily(term).name, family) << term;
}

// The list check itself: codes outside a family's list are found.
TEST(TerminalFamily, CodesOutsideTheListAreFound) {
  const CodeList& vt100 = listOf(terminalFamily("vt100"));
  EXPECT_EQ(codesOutside("\x1b[1;24r\x1b[24H\n\n\x1b[r\x1b[0;5mA\x1b[0m", vt100),
            std::vector<std::string>{});
  EXPECT_EQ(codesOutside("\x1b[2S\x1b[3 q\x1b[?25l\x1b[0;92mB\x1b[25m\x1b[?2c", vt100),
            (std::vector<std::string>{"ESC[2S", "ESC[3 q", "ESC[?25l", "ESC[0;92m (SGR 92)",
                                      "ESC[25m (SGR 25)", "ESC[?2c"}));
}

}  // namespace
