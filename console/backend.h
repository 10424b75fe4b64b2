// SPDX-License-Identifier: MIT
// What the console needs of the outside world: a place to show the screen
// and a source of keys. The real terminal implements it; the unit tests use
// a scripted fake with no terminal at all.
#pragma once

#include <optional>

#include "console/keys.h"
#include "console/screen.h"

class Backend {
 public:
  virtual ~Backend() = default;

  // The screen this backend will show, from the console's start on.
  virtual void attach(Screen& screen) { (void)screen; }

  // Brings what the user sees up to date with the screen, beeps included.
  // Called before every wait for a key and at the end of the run.
  virtual void present(Screen& screen) = 0;

  // Waits for the next key; nothing when the input has ended.
  virtual std::optional<Key> waitKey() = 0;

  // Waits for one key press of any kind, as the abnormal end does: a
  // terminal read a line at a time takes a single key for it.
  virtual std::optional<Key> waitAnyKey() { return waitKey(); }

  // A key that is already waiting, if any, without waiting for one.
  virtual std::optional<Key> readyKey() = 0;

  // Drops every key typed ahead.
  virtual void discardTypeAhead() = 0;

  // Whether standard input and output are both the terminal: only then does
  // the abnormal end show its message and wait for a key.
  virtual bool interactive() const = 0;

  // The short pause before that key wait.
  virtual void pause() = 0;
};
