/* SPDX-License-Identifier: MIT */
/* The yardstick for start-up time: a C program that draws one screen of the
   size of Quelmar's first one, in one write, and waits as Quelmar waits for
   its first answer. */
#include <string.h>
#include <unistd.h>

static const char screen[] =
    "\x1b[?7l\x1b[?25l"
    "\x1b[r\x1b[0;37;40m\x1b[2J"
    "\x1b[H\x1b[5;96mQuelmar v1.4\r\n\x1b[90mPrograme de Tobrel\r\n"
    "\x1b[25;37m!un attribut doit \xc3\xaatre compris entre 2 et 18 pour \xc3\xaatre pris "
    "en compte dans le total\r\nDext\xc3\xa9rit\xc3\xa9 \x1b[3 q\x1b[?25h";

int main(void) {
  const char *p = screen;
  size_t left = sizeof screen - 1;
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, p, left);
    if (n <= 0) return 1;
    p += n;
    left -= (size_t)n;
  }
  for (;;) pause();
}
