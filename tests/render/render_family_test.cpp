// What each terminal family is sent: the same screens rendered for xterm,
// the Linux console, the VT220 and the VT100 must show the model's picture
// in the emulator, and every code in the bytes must be one of the family's
// own, as its documentation lists them (console_codes(4) for the console,
// DEC's manuals for the VTs), not xterm's.
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "terminal/terminal_family.h"
#include "tests/render/render_rig.h"

namespace {

// A family's list of codes: control sequences by pattern (ESC written as
// "ESC"), the SGR parameters, the control characters.
struct CodeList {
  std::string family;
  std::vector<std::string> sequences;
  std::set<int> sgr;
  std::string controls;
};

// CUP, CUU CUD CUF CUB, NEL IND RI, EL, ED, DECSTBM and DECAWM: in every
// family's list since the VT100.
const std::vector<std::string> kVt100Sequences = {
    R"(ESC\[(\d+(;\d+)?)?H)", R"(ESC\[\d*[ABCD])", "ESC[EDM]", R"(ESC\[K)", R"(ESC\[2J)",
    R"(ESC\[(1;24)?r)",      R"(ESC\[\?7[hl])"};

std::vector<std::string> plus(std::vector<std::string> list, std::vector<std::string> more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

std::set<int> colourCodes() {
  std::set<int> codes = {0, 5, 25, 40};
  for (int c = 30; c <= 37; ++c) codes.insert(c);
  for (int c = 90; c <= 97; ++c) codes.insert(c);
  return codes;
}

const std::vector<CodeList>& codeLists() {
  static const std::vector<CodeList> lists = {
      {"xterm",
       plus(kVt100Sequences,
            {R"(ESC\[\?25[hl])", R"(ESC\[\d*S)", R"(ESC\[[013] q)"}),
       colourCodes(), "\r\n\a"},
      // console_codes(4): DECTCEM, SGR 5 25 30-37 40 90-97; no SU and no
      // DECSCUSR. The cursor size ESC [ ? n c comes from the kernel's soft
      // cursor notes (and the linux terminfo entry's cnorm and civis).
      {"linux", plus(kVt100Sequences, {R"(ESC\[\?25[hl])", R"(ESC\[\?[024]c)"}),
       colourCodes(), "\r\n\a"},
      // VT220: DECTCEM; SGR 0 5 25 of its renditions; no colour, no SU.
      {"vt220", plus(kVt100Sequences, {R"(ESC\[\?25[hl])"}), {0, 5, 25}, "\r\n\a"},
      // VT100: SGR 0 and 5 of its renditions; no DECTCEM.
      {"vt100", kVt100Sequences, {0, 5}, "\r\n\a"},
  };
  return lists;
}

// Every code of the bytes that is not in the list.
std::vector<std::string> codesOutside(std::string_view bytes, const CodeList& list) {
  std::vector<std::regex> patterns;
  for (const std::string& p : list.sequences) patterns.emplace_back(p);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b != 0x1b) {
      if ((b < 0x20 || b == 0x7f) && list.controls.find(static_cast<char>(b)) == std::string::npos)
        out.push_back("control " + std::to_string(b));
      ++i;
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
    bool known = false;
    for (const std::regex& r : patterns) known = known || std::regex_match(code, r);
    if (!known) out.push_back(code);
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
    if (family.shapes == TerminalFamily::CursorShapes::LinuxCursorSize) {
      const char* want = step == 1 ? "\x1b[?2c" : step == 2 ? "\x1b[?4c" : nullptr;
      if (want != nullptr) {
        EXPECT_NE(bytes.find(want), std::string::npos) << "cursor size";
      }
    }
  }
  // The text window scrolled as it should, row 25 kept: checked in the
  // picture above; the codes that put the terminal back fit the list too.
  EXPECT_EQ(codesOutside(family.undo, list), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Families, RenderFamily,
                         ::testing::Values("xterm", "linux", "vt220", "vt100"),
                         [](const auto& info) { return info.param; });

// TERM to family: the console and the VTs by name, everything else is
// xterm's kin.
TEST(TerminalFamily, ByTerm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"linux", "linux"},         {"linux-16color", "linux"}, {"vt100", "vt100"},
      {"vt102", "vt100"},         {"vt100-am", "vt100"},      {"vt220", "vt220"},
      {"vt320", "vt220"},         {"vt520", "vt220"},         {"xterm-256color", "xterm"},
      {"screen", "xterm"},        {"screen.linux", "xterm"},  {"tmux-256color", "xterm"},
      {"rxvt-unicode", "xterm"},  {"st-256color", "xterm"},   {"", "xterm"},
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
