// SPDX-License-Identifier: MIT
// The page the program runs in: what the web backend asks of it. Each call
// goes to a hook of the page's script (web/page/page.js). The waits suspend
// the program and give the browser back its event loop until they end.
#pragma once

#include <string>
#include <string_view>

namespace page {

// Bytes for xterm.js to show, as a terminal's output.
void write(std::string_view bytes);

// The run as UTF-8 lines for screen readers, each ended by a line feed; the
// last may be a question's row up to its prompt, which the next text goes
// on. `answer`: what the screen showed after the last prompt before this
// text (the answer typed), which the page leaves out of what it reads.
void writeLines(std::string_view text, std::string_view answer);

// The answer being typed after the last prompt, in UTF-8, the cursor's
// place in it (0: before its first glyph) and whether the editor inserts.
void showAnswer(std::string_view answer, int caret, bool insert);

// The legend's row, in UTF-8, when it comes; empty when it goes.
void showLegend(std::string_view legend);

// Returns once keys have been typed, or after timeoutMs (never when < 0).
void waitInput(int timeoutMs);

// What was typed since the last call: the bytes xterm.js sends for the keys.
std::string takeInput();

// Forgets what was typed and not yet taken.
void dropInput();

// Waits this long, the page going on meanwhile.
void sleep(int ms);

// Milliseconds on the page's monotonic clock.
double nowMs();

// The page shows whether a run is going on; when it has ended, the player
// may start a new one, which waitNewRun waits for.
void runStarted();
void runEnded();
void waitNewRun();

}  // namespace page
