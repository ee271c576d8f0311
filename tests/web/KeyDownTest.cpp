// A browser's keydown as the game's key text: the same codes the terminal
// gives, and nothing for the keys the browser keeps or the PC set lacks.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/web/KeyDown.h"

namespace golf {
namespace {

struct KeyCase {
  const char* name;
  const char* key;
  keydown::Modifiers modifiers;
  std::optional<std::string> text;
};
void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

std::string scan(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

class KeyDown : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDown, GivesTheTerminalsKeyText) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(keydown::fromKey(c.key, c.modifiers), c.text);
}

constexpr keydown::Modifiers none{};
constexpr keydown::Modifiers shift{.shift = true};
constexpr keydown::Modifiers ctrl{.ctrl = true};
constexpr keydown::Modifiers alt{.alt = true};
constexpr keydown::Modifiers meta{.meta = true};

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDown,
    ::testing::Values(
        KeyCase{"Letter", "a", none, "a"},
        KeyCase{"ShiftedLetter", "Y", shift, "Y"},
        KeyCase{"Digit", "7", none, "7"}, KeyCase{"Space", " ", none, " "},
        KeyCase{"AccentedLetterIsItsPcCharacter", "\xC3\xA9", none, "\x82"},
        KeyCase{"PoundSign", "\xC2\xA3", none, "\x9C"},
        KeyCase{"EuroIsNotInThePcSet", "\xE2\x82\xAC", none, std::nullopt},
        KeyCase{"EmojiIsNotInThePcSet", "\xF0\x9F\x98\x80", none, std::nullopt},
        KeyCase{"Enter", "Enter", none, "\r"},
        KeyCase{"Backspace", "Backspace", none, "\b"},
        KeyCase{"Escape", "Escape", none, "\x1b"},
        KeyCase{"Tab", "Tab", none, "\t"},
        KeyCase{"ShiftTab", "Tab", shift, scan(15)},
        KeyCase{"F1", "F1", none, scan(59)},
        KeyCase{"F2", "F2", none, scan(60)},
        KeyCase{"F10", "F10", none, scan(68)},
        KeyCase{"ShiftF1", "F1", shift, scan(84)},
        KeyCase{"F11StaysTheBrowsers", "F11", none, std::nullopt},
        KeyCase{"F12StaysTheBrowsers", "F12", none, std::nullopt},
        KeyCase{"ArrowUp", "ArrowUp", none, scan(72)},
        KeyCase{"ArrowDown", "ArrowDown", none, scan(80)},
        KeyCase{"ArrowLeft", "ArrowLeft", none, scan(75)},
        KeyCase{"ArrowRight", "ArrowRight", none, scan(77)},
        KeyCase{"Home", "Home", none, scan(71)},
        KeyCase{"End", "End", none, scan(79)},
        KeyCase{"Delete", "Delete", none, scan(83)},
        KeyCase{"CtrlLetter", "a", ctrl, "\x01"},
        KeyCase{"CtrlShiftLetter", "C", ctrl, "\x03"},
        KeyCase{"CtrlWClosesTheTab", "w", ctrl, std::nullopt},
        KeyCase{"CtrlTOpensATab", "t", ctrl, std::nullopt},
        KeyCase{"CtrlDigit", "1", ctrl, std::nullopt},
        KeyCase{"AltLetter", "x", alt, std::nullopt},
        KeyCase{"MetaLetter", "x", meta, std::nullopt},
        KeyCase{"DeadKey", "Dead", none, std::nullopt},
        KeyCase{"ModifierAlone", "Shift", none, std::nullopt},
        KeyCase{"Unidentified", "Unidentified", none, std::nullopt},
        KeyCase{"Empty", "", none, std::nullopt},
        KeyCase{"BrokenUtf8", "\xC3", none, std::nullopt}),
    [](const auto& keyCase) { return std::string(keyCase.param.name); });

}  // namespace
}  // namespace golf
