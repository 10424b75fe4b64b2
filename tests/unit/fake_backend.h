// SPDX-License-Identifier: MIT
// A backend with no terminal: it hands out the keys queued by the test, one
// at a time, and counts how often the screen would have been shown.
#pragma once

#include <deque>
#include <optional>
#include <string_view>

#include "console/backend.h"
#include "console/keys.h"

class FakeBackend : public Backend {
 public:
  // When set, readyKey hands over queued keys too, so typed characters
  // arrive in groups as they do from a fast typist; otherwise each key is
  // its own group.
  bool keysWaiting = false;

  void present(Screen&) override { ++presents_; }

  std::optional<Key> waitKey() override { return take(); }

  std::optional<Key> readyKey() override {
    if (!keysWaiting) return std::nullopt;
    return take();
  }

  void discardTypeAhead() override { keys_.clear(); }
  bool interactive() const override { return false; }
  void pause() override {}

  void queue(Key key) { keys_.push_back(key); }

  // The characters of `text` (ASCII) followed by Enter.
  void typeLine(std::string_view text) {
    for (char c : text) queue(Key::ch(static_cast<unsigned char>(c)));
    queue(Key::ch(13));
  }

  std::size_t keysLeft() const { return keys_.size(); }
  int presents() const { return presents_; }

 private:
  std::optional<Key> take() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  std::deque<Key> keys_;
  int presents_ = 0;
};
