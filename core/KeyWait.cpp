/*
 * Turns raw key texts into KeyPress records and runs the wait loop around them. Each round calls
 * the hook, drops type-ahead, blocks for a key and offers it to the hot-key table, which restarts
 * the round or lets the key out. The free functions drain pending keys and serve numbered prompts.
 */
#include "core/KeyWait.h"

#include "core/Core.h"
#include "core/Keys.h"

namespace golf {

namespace {

constexpr int typeAheadDropped = 22;

}  // namespace

KeyPress describeKey(std::string keyText) {
  KeyPress key;
  key.keyLower = keyText;
  // A scan code from 65 to 90 is shifted by 32 here as well; keyText and keyCode keep the raw
  // value.
  for (char& c : key.keyLower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (keyText.size() == 1 && keyText[0] >= '0' && keyText[0] <= '9') {
    key.keyValue = static_cast<float>(keyText[0] - '0');
  }
  if (!keyText.empty()) {
    key.keyCode = static_cast<unsigned char>(keyText.back());
  }
  key.keyText = std::move(keyText);
  return key;
}

HotKeyResult HotKeyTable::dispatch(KeyPress& key) const {
  for (const auto& row : rows_) {
    if (row.applies(key)) return row.act(key);
  }
  return HotKeyResult::ReturnKey;
}

KeyPress KeyWait::waitKey() {
  for (;;) {
    if (onEachWait_) onEachWait_();
    dropTypeAhead();
    KeyPress key = describe(core_.keyboard.readKey());
    // Starting over discards this key and leaves last_ as it was, as does an action that throws.
    if (hotKeys_.dispatch(key) == HotKeyResult::WaitAgain) continue;
    last_ = std::move(key);
    return last_;
  }
}

KeyPress KeyWait::describe(std::string keyText) const {
  KeyPress key = describeKey(std::move(keyText));
  // Only the code changes: keyText and keyLower still say F2.
  if (rules_.f2CountsAsF1 && key.keyCode == keys::scanF2) {
    key.keyCode = keys::scanF1;
  }
  return key;
}

void KeyWait::dropTypeAhead() {
  switch (rules_.typeAhead) {
    case TypeAhead::DropUpTo22:
      for (int i = 0; i < typeAheadDropped; ++i) core_.keyboard.readPending();
      return;
    case TypeAhead::DropEveryKey:
      dropEveryPendingKey(core_);
      return;
  }
}

void dropEveryPendingKey(Core& core) {
  while (core.keyboard.readPending()) {
  }
}

bool flushKeys(Core& core) {
  bool latch = false;
  for (int i = 0; i < typeAheadDropped; ++i) {
    core.keyboard.readPending();
    // Each reading clears the latch, so a press seen by an earlier round is forgotten.
    latch = core.keyboard.buttonLatch();
  }
  return latch;
}

void showNotAChoice(Core& core) {
  ConsoleScreen& screen = core.screen;
  screen.moveCursor(20, 22);
  screen.streamLine(" That Is Not A Choice. Please Try Again.");
  busyWait(core, 2000);
  screen.moveCursor(20, 1);
  screen.spaces(79, OutputPath::Screen);
}

// Both ends are included. A letter bound must be lower case, because keyLower is.
bool isChoiceBetween(const KeyPress& key, char first, char last) {
  // Compared as text: an extended key's character 0 sorts below "0".
  return key.keyLower >= std::string(1, first) &&
         key.keyLower <= std::string(1, last);
}

}  // namespace golf
