// A browser's keydown as the game's key text: the same codes the terminal
// gives, and nothing for the keys the browser keeps or the PC set lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "platform/KeyCodes.h"
#include "platform/web/KeyDown.h"

namespace golf {
namespace {

// Checks keydown::fromKey against tables of rows, each giving a browser key, the modifiers held
// and the expected result. One test body serves two suites: the first lists keys that must give
// text, the second keys that must give nullopt. Modifier constants and scan() keep the rows short,
// so a new case is normally just one more row in the suite that fits its result.
struct KeyCase {
  // Becomes the last part of the test's name through the lambda at the end of each suite, so it
  // must be unique within its suite and made of letters and digits.
  const char* name;
  // Either the character itself in UTF-8 or a key's name such as "Enter"; the rows also pass an
  // empty string and a lone lead byte, which must give nullopt.
  const char* key;
  keydown::Modifiers modifiers;
  // The exact bytes expected, with nullopt for a key left to the browser. It is a std::string
  // because scan() texts begin with a zero byte, at which a C string would end.
  std::optional<std::string> text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase;
// a failure then shows the row's name instead of its raw bytes.
void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

std::string scan(int code) {
  // The braces build a string of exactly two characters, zero and then the code: scan(59) is the
  // bytes 00 3B, expected for F1. The cast is needed because braces refuse to narrow an int to
  // char.
  return std::string{'\0', static_cast<char>(code)};
}

class KeyDown : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDown, GivesTheTerminalsKeyText) {
  const KeyCase& c = GetParam();
  // Compares optionals, so an empty string would not pass for nullopt, and embedded zero bytes
  // count in the comparison.
  EXPECT_EQ(keydown::fromKey(c.key, c.modifiers), c.text);
}

constexpr keydown::Modifiers none{};
// Shift leaves Enter as "\r" but turns F10 from a taken key into one for the browser.
constexpr keydown::Modifiers shift{.shift = true};
// Ctrl without Alt gives nullopt in each row that uses it, even for Enter.
constexpr keydown::Modifiers ctrl{.ctrl = true};
// Designated initializers must follow the order in which the members are declared, so shift stands
// before ctrl.
constexpr keydown::Modifiers ctrlShift{.shift = true, .ctrl = true};
// Alt alone does not settle the result: the rows take "\xC3\xB1" as "\xA4" but leave "d", "1" and
// ArrowLeft to the browser.
constexpr keydown::Modifiers alt{.alt = true};
// Meta outweighs a typed character: "@" with Alt and Meta is left to the browser.
constexpr keydown::Modifiers meta{.meta = true};
// Windows reports AltGr as Ctrl and Alt together.
constexpr keydown::Modifiers ctrlAlt{.ctrl = true, .alt = true};
// Unlike Ctrl and Alt together, which leave the letter "t" to the browser, this one lets the
// letter "q" through.
constexpr keydown::Modifiers altGraph{.altGraph = true};

// The keys the game takes: what its programs read.
INSTANTIATE_TEST_SUITE_P(
    Taken, KeyDown,
    ::testing::Values(
        KeyCase{"Letter", "a", none, "a"},
        KeyCase{"ShiftedLetter", "Y", shift, "Y"},
        KeyCase{"Digit", "7", none, "7"}, KeyCase{"Space", " ", none, " "},
        KeyCase{"Punctuation", "?", shift, "?"},
        KeyCase{"AccentedLetterIsItsPcCharacter", "\xC3\xA9", none, "\x82"},
        KeyCase{"PoundSign", "\xC2\xA3", none, "\x9C"},
        KeyCase{"Enter", "Enter", none, "\r"},
        KeyCase{"ShiftEnter", "Enter", shift, "\r"},
        KeyCase{"Backspace", "Backspace", none, "\b"},
        KeyCase{"Escape", "Escape", none, "\x1b"},
        KeyCase{"F1", "F1", none, scan(59)},
        KeyCase{"F2", "F2", none, scan(60)},
        KeyCase{"F10", "F10", none, scan(68)},
        KeyCase{"ArrowUp", "ArrowUp", none, scan(72)},
        KeyCase{"ArrowDown", "ArrowDown", none, scan(80)},
        KeyCase{"ArrowLeft", "ArrowLeft", none, scan(75)},
        KeyCase{"ArrowRight", "ArrowRight", none, scan(77)},
        KeyCase{"AltGrAtOnWindows", "@", ctrlAlt, "@"},
        KeyCase{"AltGrBackslashOnWindows", "\\", ctrlAlt, "\\"},
        KeyCase{"AltGrAccentedLetterOnWindows", "\xC3\xA4", ctrlAlt, "\x84"},
        KeyCase{"AltGrReported", "@", altGraph, "@"},
        KeyCase{"AltGrLetterReported", "q", altGraph, "q"},
        KeyCase{"MacOptionCharacter", "\xC3\xB1", alt, "\xA4"}),
    [](const auto& keyCase) { return std::string(keyCase.param.name); });

// The keys left to the browser: its shortcuts, focus, and what the PC set
// or the programs do not have.
INSTANTIATE_TEST_SUITE_P(
    LeftToTheBrowser, KeyDown,
    ::testing::Values(
        KeyCase{"CtrlR", "r", ctrl, std::nullopt},
        KeyCase{"CtrlShiftR", "R", ctrlShift, std::nullopt},
        KeyCase{"CtrlC", "c", ctrl, std::nullopt},
        KeyCase{"CtrlV", "v", ctrl, std::nullopt},
        KeyCase{"CtrlL", "l", ctrl, std::nullopt},
        KeyCase{"CtrlF", "f", ctrl, std::nullopt},
        KeyCase{"CtrlS", "s", ctrl, std::nullopt},
        KeyCase{"CtrlQ", "q", ctrl, std::nullopt},
        KeyCase{"CtrlW", "w", ctrl, std::nullopt},
        KeyCase{"CtrlShiftI", "I", ctrlShift, std::nullopt},
        KeyCase{"CtrlPlusZooms", "+", ctrl, std::nullopt},
        KeyCase{"CtrlDigit", "1", ctrl, std::nullopt},
        KeyCase{"CtrlSpace", " ", ctrl, std::nullopt},
        KeyCase{"CtrlAltLetter", "t", ctrlAlt, std::nullopt},
        KeyCase{"AltLetter", "d", alt, std::nullopt},
        KeyCase{"AltDigit", "1", alt, std::nullopt},
        KeyCase{"AltLeftGoesBack", "ArrowLeft", alt, std::nullopt},
        KeyCase{"MetaLetter", "c", meta, std::nullopt},
        KeyCase{"MetaOptionCharacter", "@",
                keydown::Modifiers{.alt = true, .meta = true}, std::nullopt},
        KeyCase{"CtrlEnter", "Enter", ctrl, std::nullopt},
        KeyCase{"ShiftF10OpensTheMenu", "F10", shift, std::nullopt},
        KeyCase{"Tab", "Tab", none, std::nullopt},
        KeyCase{"ShiftTab", "Tab", shift, std::nullopt},
        KeyCase{"Home", "Home", none, std::nullopt},
        KeyCase{"End", "End", none, std::nullopt},
        KeyCase{"PageDown", "PageDown", none, std::nullopt},
        KeyCase{"Delete", "Delete", none, std::nullopt},
        KeyCase{"EuroIsNotInThePcSet", "\xE2\x82\xAC", ctrlAlt, std::nullopt},
        KeyCase{"EmojiIsNotInThePcSet", "\xF0\x9F\x98\x80", none, std::nullopt},
        KeyCase{"DeadKey", "Dead", none, std::nullopt},
        KeyCase{"ModifierAlone", "Shift", none, std::nullopt},
        KeyCase{"AltGraphAlone", "AltGraph", none, std::nullopt},
        KeyCase{"Unidentified", "Unidentified", none, std::nullopt},
        KeyCase{"Empty", "", none, std::nullopt},
        KeyCase{"BrokenUtf8", "\xC3", none, std::nullopt}),
    [](const auto& keyCase) { return std::string(keyCase.param.name); });

// Each key of the page's table as the page meets it: alone and, where its
// row allows, with Shift it is the program's; in a chord the browser's.
TEST(KeyTable, EachNamedKeyIsTakenAloneAndLeftToTheBrowserInAChord) {
  for (const keydown::NamedKey& row : keydown::namedKeys()) {
    const std::string name(row.name);
    EXPECT_EQ(keydown::fromKey(name, none), row.text) << name;
    EXPECT_EQ(keydown::fromKey(name, shift),
              row.withShift ? std::optional(row.text) : std::nullopt)
        << name;
    for (const keydown::Modifiers chord : {ctrl, alt, meta, ctrlAlt}) {
      EXPECT_EQ(keydown::fromKey(name, chord), std::nullopt) << name;
    }
  }
}

// The function keys: those of the table give the terminal's key text (the
// PC's scan code), every other one is the browser's (F5 reloads, F11 is
// the full screen, F12 the developer tools).
TEST(KeyTable, AFunctionKeyIsTheTerminalsOrElseTheBrowsers) {
  const auto& table = keydown::namedKeys();
  for (int n = 1; n <= 12; ++n) {
    const std::string name = "F" + std::to_string(n);
    const auto row = std::find_if(
        table.begin(), table.end(),
        [&](const keydown::NamedKey& r) { return r.name == name; });
    if (row == table.end()) {
      EXPECT_EQ(keydown::fromKey(name, none), std::nullopt) << name;
    } else if (n <= 10) {
      EXPECT_EQ(row->text, keys::extended(keys::scanF1 + n - 1)) << name;
    }
  }
}

}  // namespace
}  // namespace golf
