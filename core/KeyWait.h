// The common key wait of the three programs: flush the type-ahead, wait for
// one key, describe it, and give the program's hot keys their turn before
// the caller sees it.
//
// Each program fills its own HotKeyTable (recall keys, the exit menu). A
// row's action may redraw a view and ask for the wait to start over, let
// the (possibly replaced) key go to the caller, or abandon the prompt by
// throwing the program's own transfer, which unwinds to the screen named.
// Where the programs differ (how much type-ahead goes, whether F2 is a
// second F1) is said once, in the KeyWaitRules each one builds its wait
// with.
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

// What a wait throws away before it waits.
enum class TypeAhead {
  DropUpTo22,    // 22 pending keys read and dropped (kavrin)
  DropEveryKey,  // pending keys read and dropped until none is left
};

struct KeyWaitRules {
  TypeAhead typeAhead = TypeAhead::DropUpTo22;
  // F2 carries F1's code, and so "<" carries ";"'s: the small programs
  // have one recall key and test the code, not the text.
  bool f2CountsAsF1 = false;
};
// tolvek's and murzel's wait: no type-ahead at all, and one recall key.
inline constexpr KeyWaitRules oneRecallKeyWait{
    .typeAhead = TypeAhead::DropEveryKey, .f2CountsAsF1 = true};

class KeyWait {
 public:
  explicit KeyWait(Core& core, KeyWaitRules rules = {})
      : core_(core), rules_(rules) {}

  HotKeyTable& hotKeys() { return hotKeys_; }
  // Runs at the first step of every wait, each time it starts over.
  void onEachWait(std::function<void()> hook) { onEachWait_ = std::move(hook); }

  // Drop the type-ahead, wait for a key, describe it, dispatch.
  KeyPress waitKey();
  // A key text described as this wait describes the keys it reads (the
  // leave questions' answers, which no hot key sees).
  KeyPress describe(std::string keyText) const;
  // The one KeyPress instance, overwritten by every wait.
  KeyPress& lastKey() { return last_; }

 private:
  void dropTypeAhead();

  Core& core_;
  KeyWaitRules rules_;
  HotKeyTable hotKeys_;
  std::function<void()> onEachWait_;
  KeyPress last_;
};

// Reads and drops pending keys until none is left.
void dropEveryPendingKey(Core& core);
// Before a meter: 22 times drop a pending key and read the button latch.
// Returns the last latch reading (the game keeps it in keyValue).
bool flushKeys(Core& core);
// Row 20: " That Is Not A Choice. Please Try Again.", a short wait, blanked.
void showNotAChoice(Core& core);

// The range test of numbered-choice prompts, on the lower-cased text.
bool isChoiceBetween(const KeyPress& key, char first, char last);

}  // namespace golf
