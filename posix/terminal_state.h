// SPDX-License-Identifier: MIT
// What must be put back when the run ends, however it ends: the terminal
// modes found at start and the escape codes that undo the program's own
// (cursor hidden and reshaped, colours, automatic wrap off). Kept in static
// storage so the signal handlers can restore it with async-safe calls only.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <termios.h>


namespace terminal_state {

// The codes of the program's modes: sent at arm(), sent again after a stop,
// and those that undo them at the end (until said: automatic wrap off, and
// xterm's codes that undo it and the renderer's). Called before arm().
void setModeCodes(std::string_view start, std::string_view again, std::string_view undo);

// New undo codes while the run goes on (the terminal has reported the
// player's colours). Safe against the handlers, which see the old codes or
// the new ones, whole.
void setUndo(std::string_view undo);
// New codes to set again after a stop (the PC colours now set), as safe.
void setAgain(std::string_view again);

// The terminal's answers to the start's questions are still to come (the
// key decoder knows; this is its copy for the handlers). An end meanwhile
// reads them off the keyboard's terminal, so that none reaches the shell
// as typing: up to kAnswersWaitMs after the questions were asked, and from
// a handler no longer than its own stall limit.
void setAnswersAwaited(bool awaited);
// How long after the questions their answers are waited for at an end: a
// slow link's round trip (a satellite link's is about 600 ms), and no
// longer than the main path's own stall limit (output_channel::kStallMs).
inline constexpr int kAnswersWaitMs = 1000;
// When an end stops waiting for the answers, on the monotonic clock: the
// questions' time (arm()) and kAnswersWaitMs.
std::int64_t answersDueMs();
// A stop waits for them too, and keeps what it read (the answers and the
// keys among them): taken back here on the return.
std::string takeReadAtStop();

// Remembers the modes found on `modesFd` (the keyboard's terminal, -1 when
// there is none) and the ones the program sets there, and whether the output
// is a terminal that is sent the program's modes. Changes nothing: called,
// with installSignalHandlers(), before the terminal changes, so that from
// its first change on every end finds what puts it back.
void arm(int modesFd, const termios* saved, const termios* changed, int outputFd,
         bool outputModes);
// Sets the program's modes on the keyboard's terminal; from now on an end
// puts them back.
void enterModes();
// Sends the codes of the program's modes to the output (those given by
// setModeCodes()).
void sendModeCodes();

// Puts the terminal back as it was found. Safe to call more than once, and
// from a signal handler.
void restore();

// The same, for a caller that has just written undoModes() itself as the
// tail of its last update, so that the end of the run is one write.
std::string_view undoModes();

// The codes that undo the program's modes on a terminal it draws on.
std::string_view programModesUndone();
// Each code longer than this is cut; the longest the program makes (every
// colour reported) is about half of it.
inline constexpr std::size_t kMaxModeCodes = 1024;
void restoreAfterUndoWritten();

// Enters the program's modes again after a stop (SIGCONT).
void reenter();

// Whether the run was sent on in the background, its terminal left to the
// shell (the job then stops again at its next read, unless SIGTTIN was
// found ignored: then it waits, reading nothing).
bool leftToTheShell();
// Once the job is the terminal's foreground job again without a SIGCONT
// (fg sends none to a job that runs): the program's modes are entered
// again and a redraw asked, as after a continue in the foreground.
void takeBackInForeground();

// The program's modes on the keyboard's terminal change while it runs (a
// single key read without echo in the line mode): set now, and entered
// again after a stop.
void changeModes(const termios& modes);

// Installs the handlers: SIGTERM and SIGHUP ask the run to end (a second
// one lets an end whose output takes what it is given finish, cuts short
// one whose output takes nothing, and ends from the handler, a second
// later, one that makes no progress at all, unless SIGALRM was found
// ignored; a third ends it at once); every other
// signal whose default ends the process, and the faults (SIGSEGV, SIGABRT
// ...), restore, then hand the signal on to the action found at start (the
// default, which ends the process as the signal would, or a sanitizer's
// handler, which reports it first), on a stack of their own; SIGINT acts as
// the break key; SIGTSTP restores and stops; SIGCONT re-enters and asks for
// a redraw when the program is the terminal's foreground job, and otherwise
// leaves the terminal to the shell and stops again (SIGTTIN) until it is,
// or, with SIGTTIN found ignored, waits reading nothing (leftToTheShell());
// SIGWINCH asks for a redraw. SIGPIPE is ignored, so that a reader gone
// shows as a failed write. A signal found ignored at start is left ignored.
// Every handler that leaves work for the main loop also makes the wake pipe
// (handler_flags::wakeFd()) readable. No handler waits more than a quarter
// of a second for an output that takes nothing.
void installSignalHandlers();

// The self-pipe that wakes every wait, and the end asked: handler_flags.h.

// Ends the process by the signal, as its default action would, once the
// terminal is put back. Returns the exit status to use only if the signal
// did not end the process.
int endBySignal(int sig);

// Whether SIGPIPE was found ignored at start: then a reader gone is a write
// failure like any other, not a death by SIGPIPE.
bool pipeSignalInheritedIgnored();

// Whether any handler has left work since the last call (true the first
// time): when not, the flags below need no look, which keeps a key read
// from a file to a few instructions.
bool takeHandlerWork();

// Flags set by the handlers, taken (read and cleared) by the main loop.
// How many SIGINTs since the last look (the break key typed, or the signal
// sent from outside: the kernel sends one signal for presses it takes
// before the program has been given the first), and how many times
// meanwhile the terminal showed the key typed ("^C"), in the modes the
// program had set then. With `quiet` (modes that do not echo), taking an
// interrupt while the terminal echoes the break key sets those modes from
// then on, as changeModes() does; the presses it echoed before are counted.
struct Interrupt {
  int asked = 0;
  int echoed = 0;
};
Interrupt takeInterrupt(const termios* quiet = nullptr);
bool takeRedraw();
// Whether the run came back from a stop since the last call.
bool takeResumed();

}  // namespace terminal_state
