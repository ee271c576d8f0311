// The common key wait: flush the type-ahead, wait for one key, describe it,
// and give the program's hot keys their turn before the caller sees it.
//
// Each program fills its own HotKeyTable (recall keys, the exit menu). A
// row's action may redraw a view and ask for the wait to start over, let
// the (possibly replaced) key go to the caller, or abandon the prompt by
// throwing the program's own transfer, which unwinds to the screen named.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace golf {

struct Core;

struct KeyPress {
  std::string keyText;   // one character, or character 0 and a scan code
  std::string keyLower;  // keyText with A..Z turned into a..z
  float keyValue = 0;    // a digit key's digit, every other key 0
  int keyCode = 0;       // code of the last character of keyText
};

KeyPress describeKey(std::string keyText);

enum class HotKeyResult {
  WaitAgain,  // the wait starts over from its first step
  ReturnKey,  // the wait ends with the KeyPress as the action left it
};

struct HotKey {
  std::function<bool(const KeyPress&)> applies;  // the key and its condition
  std::function<HotKeyResult(KeyPress&)> act;
};

class HotKeyTable {
 public:
  void add(HotKey row) { rows_.push_back(std::move(row)); }
  void clear() { rows_.clear(); }
  // The first row that applies acts; with none the key is returned.
  HotKeyResult dispatch(KeyPress& key) const;

 private:
  std::vector<HotKey> rows_;
};

class KeyWait {
 public:
  explicit KeyWait(Core& core) : core_(core) {}

  HotKeyTable& hotKeys() { return hotKeys_; }
  // Runs at the first step of every wait, each time it starts over.
  void onEachWait(std::function<void()> hook) { onEachWait_ = std::move(hook); }

  // Read and drop 22 pending keys, wait for a key, describe it, dispatch.
  KeyPress waitKey();
  // The one KeyPress instance, overwritten by every wait.
  KeyPress& lastKey() { return last_; }

 private:
  Core& core_;
  HotKeyTable hotKeys_;
  std::function<void()> onEachWait_;
  KeyPress last_;
};

// Reads and drops up to 22 pending keys.
void dropTypeAhead(Core& core);
// Before a meter: 22 times drop a pending key and read the button latch.
// Returns the last latch reading (the game keeps it in keyValue).
bool flushKeys(Core& core);
// Row 20: " That Is Not A Choice. Please Try Again.", a short wait, blanked.
void showNotAChoice(Core& core);

// The range test of numbered-choice prompts, on the lower-cased text.
bool isChoiceBetween(const KeyPress& key, char first, char last);

}  // namespace golf
