/*
 * Checks how a key's text is turned into a KeyPress and what a key wait does with it before
 * handing it to the caller. The tests script keys into the fake platform: keyAt delivers one at a
 * virtual time, so it can lie typed ahead, while type supplies one to a wait that finds nothing
 * else. A wait first drops typed-ahead keys by its rule, then reads a key, then offers it to the
 * hot keys, which may send it back to the start. The last tests cover the message for a wrong
 * choice and the flush that comes before a meter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CoreFixture.h"
#include "core/KeyWait.h"
#include "core/Keys.h"

namespace golf::test {
namespace {

TEST(DescribeKey, TextLowerValueAndCode) {
  struct Case {
    std::string text, lower;
    float value;
    int code;
  };
  // A one-character key has its byte as code, so "A" gives 65 and "\xe9" gives 233 rather than a
  // negative number; F1 gives its scan code, 59. The value is 0 for "0" as well as for keys that
  // are no digit, so it cannot tell them apart.
  const Case cases[] = {
      {"A", "a", 0, 65},
      {"7", "7", 7, 55},
      {"0", "0", 0, 48},
      {keys::F1, keys::F1, 0, 59},
      {keys::Esc, keys::Esc, 0, 27},
      {"\r", "\r", 0, 13},
      {"\xe9", "\xe9", 0, 0xe9},
      {"z", "z", 0, 122},
  };
  for (const Case& c : cases) {
    const KeyPress key = describeKey(c.text);
    EXPECT_EQ(key.keyText, c.text);
    EXPECT_EQ(key.keyLower, c.lower);
    EXPECT_EQ(key.keyValue, c.value);
    EXPECT_EQ(key.keyCode, c.code);
  }
  EXPECT_EQ(describeKey(keys::F1).keyText.size(), 2u);
}

TEST(IsChoiceBetween, ComparesTheLowerCasedText) {
  // Both ends of the range count. F1 fails although its code is 59, and 0xb3, which is '3' (0x33)
  // with the top bit set, must not pass for a 3.
  EXPECT_TRUE(isChoiceBetween(describeKey("0"), '0', '5'));
  EXPECT_TRUE(isChoiceBetween(describeKey("5"), '0', '5'));
  EXPECT_FALSE(isChoiceBetween(describeKey("6"), '0', '5'));
  EXPECT_FALSE(isChoiceBetween(describeKey(keys::F1), '0', '5'));
  EXPECT_FALSE(isChoiceBetween(describeKey("\xb3"), '0', '5'));
  EXPECT_TRUE(isChoiceBetween(describeKey("B"), 'a', 'c'));
}

class KeyWaitTest : public CoreTest {
 protected:
  KeyWait wait{core};
};

TEST_F(KeyWaitTest, FlushDropsTwentyTwoTypedAheadKeys) {
  // 23 keys typed while a pause ran: the wait drops 22, the 23rd answers.
  for (char c = 'a'; c < 'a' + 23; ++c) fake.keyAt(0.1, std::string(1, c));
  // The keys arrive at 0.1 s, so a pause of 0.5 s leaves all 23 pending. The 23rd is 'a' + 22,
  // which is "w".
  pauseFor(core, 0.5f);
  EXPECT_TRUE(core.keyboard.keyPending());
  EXPECT_EQ(wait.waitKey().keyText, "w");
  // With nothing typed ahead the wait takes the next key.
  fake.type("k");
  EXPECT_EQ(wait.waitKey().keyText, "k");
}

TEST_F(KeyWaitTest, EachTypeAheadRuleDropsWhatItSays) {
  struct Case {
    TypeAhead rule;
    int typedAhead;
    std::string answer;
  };
  const Case cases[] = {
      {TypeAhead::DropUpTo22, 23, "w"},  // the 23rd key answers
      {TypeAhead::DropUpTo22, 22, "next"},
      {TypeAhead::DropEveryKey, 23, "next"},
      {TypeAhead::DropEveryKey, 60, "next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typedAhead);
    // Each case has its own platform and core, because keys a rule leaves unread would otherwise
    // reach the next case.
    FakePlatform platform;
    Core other{platform};
    KeyWait ruled{other,
                  KeyWaitRules{.typeAhead = c.rule, .f2CountsAsF1 = false}};
    for (int i = 0; i < c.typedAhead; ++i) {
      // The letters start again after z, so that 60 keys can be typed ahead.
      platform.keyAt(0.1, std::string(1, static_cast<char>('a' + i % 26)));
    }
    pauseFor(other, 0.5f);
    platform.type("next");
    EXPECT_EQ(ruled.waitKey().keyText, c.answer);
  }
}

TEST_F(KeyWaitTest, FoldingGivesF2AndTheLessThanSignF1sCode) {
  struct Case {
    std::string key;
    bool folded;
    int code;
  };
  // Character codes and scan codes overlap: ";" is 59 like F1, "<" is 60 like F2 and "=" is 61
  // like F3. Folding turns code 60 into 59, whichever key gave it, and leaves 61 alone.
  const Case cases[] = {
      {keys::F2, true, keys::scanF1},  {"<", true, keys::scanF1},
      {keys::F1, true, keys::scanF1},  {";", true, keys::scanF1},
      {keys::F3, true, keys::scanF3},  {"=", true, 61},
      {keys::F2, false, keys::scanF2}, {"<", false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + (c.folded ? " folded" : " as it is"));
    KeyWait ruled{core, KeyWaitRules{.typeAhead = TypeAhead::DropEveryKey,
                                     .f2CountsAsF1 = c.folded}};
    fake.type(c.key);
    const KeyPress key = ruled.waitKey();
    EXPECT_EQ(key.keyCode, c.code);
    EXPECT_EQ(key.keyText, c.key);  // the text stays what was typed
    EXPECT_EQ(ruled.describe(c.key).keyCode, c.code);
  }
}

TEST_F(KeyWaitTest, HotKeysActInOrderAndTheFirstThatAppliesWins) {
  std::vector<std::string> acted;
  wait.hotKeys().add({[](const KeyPress& k) { return k.keyText == keys::F1; },
                      [&](KeyPress&) {
                        acted.push_back("redraw");
                        return HotKeyResult::WaitAgain;
                      }});
  // This row matches F1 as well, by its code, but stands second, so "never" must not show up in
  // the list.
  wait.hotKeys().add({[](const KeyPress& k) { return k.keyCode == 59; },
                      [&](KeyPress&) {
                        acted.push_back("never");
                        return HotKeyResult::ReturnKey;
                      }});
  wait.hotKeys().add({[](const KeyPress& k) { return k.keyText == keys::Esc; },
                      [&](KeyPress& k) {
                        acted.push_back("menu");
                        // The action gets the key by reference and may swap it: Esc goes in, and
                        // both the caller and lastKey see "R".
                        k = describeKey("R");
                        return HotKeyResult::ReturnKey;
                      }});
  int waits = 0;
  wait.onEachWait([&] { ++waits; });
  fake.typeKeys({keys::F1, keys::Esc});
  const KeyPress key = wait.waitKey();
  EXPECT_EQ(acted, (std::vector<std::string>{"redraw", "menu"}));
  // One wait took F1 and, after WaitAgain, a second one took Esc; the callback ran for both.
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(key.keyLower, "r");
  EXPECT_EQ(wait.lastKey().keyText, "R");
  fake.type(keys::F2);  // no row applies: an ordinary key
  EXPECT_EQ(wait.waitKey().keyCode, 60);
}

TEST_F(KeyWaitTest, WaitingAgainFlushesWhatTheRedrawLetThrough) {
  wait.hotKeys().add({[](const KeyPress& k) { return k.keyText == keys::F1; },
                      [&](KeyPress&) {
                        // Keys typed while the view is redrawn.
                        fake.keyAt(fake.seconds(), "q");
                        // The pause lets virtual time pass so that "q" is pending when the action
                        // returns. The new wait flushes it, and "5" answers.
                        pauseFor(core, 0.1f);
                        return HotKeyResult::WaitAgain;
                      }});
  fake.typeKeys({keys::F1, "5"});
  EXPECT_EQ(wait.waitKey().keyText, "5");
}

TEST_F(KeyWaitTest, NotAChoiceIsShownThenBlanked) {
  screen.moveCursor(20, 1);
  screen.writeText(std::string(80, '#'));
  // An F10 during the delay looks at the screen while the message stands.
  std::string shown;
  // The leave handler serves as a probe here: it copies row 20 at 0.25 s, in the middle of the
  // delay.
  core.keyboard.armLeaveKey([&] { shown = fake.rowText(20); });
  fake.keyAt(0.25, keys::F10);
  fake.keyAt(0.3, "k");
  showNotAChoice(core);
  EXPECT_EQ(shown.substr(0, 21), std::string(21, '#'));
  EXPECT_EQ(shown.substr(21, 40), " That Is Not A Choice. Please Try Again.");
  EXPECT_GE(fake.seconds(), 0.4);
  EXPECT_LE(fake.seconds(), 1.0);
  // The message covers columns 22 to 61, but the blanking runs from column 1 to 79 and spares the
  // # in column 80.
  EXPECT_EQ(fake.rowText(20), std::string(79, ' ') + "#");
  EXPECT_EQ(fake.cursorRow(), 20);
  EXPECT_EQ(fake.cursorColumn(), 80);
  EXPECT_EQ(core.keyboard.readPending(), "k");  // the delay reads no keys
}

TEST_F(KeyWaitTest, FlushKeysDropsKeysAndClearsTheButtonLatch) {
  // Press and key fall in the same note, so a latched button and a pending key are both there when
  // the flush begins.
  fake.buttonDuringNote(1);
  fake.keyDuringNote(1, "a");
  core.tones.playMusic("l64n 30");
  // A press before the meter does not count: the last of 22 readings is
  // the one left.
  EXPECT_FALSE(flushKeys(core));
  EXPECT_FALSE(core.keyboard.buttonLatch());
  EXPECT_FALSE(core.keyboard.keyPending());
}

}  // namespace
}  // namespace golf::test
