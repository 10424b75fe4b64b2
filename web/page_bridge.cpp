// SPDX-License-Identifier: MIT
#include "web/page_bridge.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, quelmar_write, (const char* bytes, int size), {
  Module.quelmarPage.write(HEAPU8.slice(bytes, bytes + size));
});

// slice copies the bytes out of the program's memory, so the page may keep them after the caller's
// buffer has gone. The text goes over as bytes, the answer decoded from UTF-8 into a string.
EM_JS(void, quelmar_write_lines, (const char* text, int size, const char* answer, int answerSize), {
  Module.quelmarPage.writeLines(HEAPU8.slice(text, text + size),
                                new TextDecoder().decode(HEAPU8.slice(answer, answer + answerSize)));
});

EM_JS(void, quelmar_show_answer, (const char* answer, int size, int caret, int insert), {
  Module.quelmarPage.showAnswer(new TextDecoder().decode(HEAPU8.slice(answer, answer + size)),
                               caret, insert !== 0);
});

EM_JS(void, quelmar_show_legend, (const char* legend, int size), {
  Module.quelmarPage.showLegend(new TextDecoder().decode(HEAPU8.slice(legend, legend + size)));
});

// The program is suspended at this call until the promise settles, while the browser handles its
// events; its C++ locals are kept meanwhile.
EM_ASYNC_JS(void, quelmar_wait_input, (int timeoutMs), {
  await Module.quelmarPage.waitInput(timeoutMs);
});

// The page must return no more than `room` bytes: set copies whatever it is given and knows
// nothing of the buffer's size.
EM_JS(int, quelmar_take_input, (char* buffer, int room), {
  const bytes = Module.quelmarPage.takeInput(room);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(void, quelmar_drop_input, (), { Module.quelmarPage.dropInput(); });
EM_JS(void, quelmar_run_started, (), { Module.quelmarPage.runStarted(); });
EM_JS(void, quelmar_run_ended, (), { Module.quelmarPage.runEnded(); });

EM_ASYNC_JS(void, quelmar_wait_new_run, (), {
  await Module.quelmarPage.waitNewRun();
});
// clang-format on

namespace page {

void write(std::string_view bytes) {
  if (!bytes.empty()) quelmar_write(bytes.data(), static_cast<int>(bytes.size()));
}

// With no text the answer is not passed on either, since it only serves to be left out of that
// text.
void writeLines(std::string_view text, std::string_view answer) {
  if (!text.empty()) {
    quelmar_write_lines(text.data(), static_cast<int>(text.size()), answer.data(),
                        static_cast<int>(answer.size()));
  }
}

void showAnswer(std::string_view answer, int caret, bool insert) {
  quelmar_show_answer(answer.data(), static_cast<int>(answer.size()), caret, insert ? 1 : 0);
}

// An empty legend is sent on, unlike empty output in write, because it tells the page that the row
// has gone.
void showLegend(std::string_view legend) {
  quelmar_show_legend(legend.data(), static_cast<int>(legend.size()));
}

void waitInput(int timeoutMs) { quelmar_wait_input(timeoutMs); }

std::string takeInput() {
  std::string typed;
  char buffer[1024];
  for (;;) {
    const int n = quelmar_take_input(buffer, static_cast<int>(sizeof buffer));
    typed.append(buffer, static_cast<std::size_t>(n));
    // A full buffer may mean that more is waiting, so only a short read ends the loop. 1500 bytes
    // come as 1024 and 476; exactly 1024 take a second call that returns 0.
    if (n < static_cast<int>(sizeof buffer)) return typed;
  }
}

void dropInput() { quelmar_drop_input(); }

// `ms` must not be negative: the cast to unsigned would turn it into a very long wait.
void sleep(int ms) { emscripten_sleep(static_cast<unsigned>(ms)); }

double nowMs() { return emscripten_get_now(); }

void runStarted() { quelmar_run_started(); }
void runEnded() { quelmar_run_ended(); }
void waitNewRun() { quelmar_wait_new_run(); }

}  // namespace page
