// Keeps a libvterm terminal in step with the game's cell grid, translating in both directions. The
// constructor draws the starting grid into the terminal as escape sequences; from then on program
// output enters through write() and keystrokes through key(). Both may make libvterm produce bytes
// for the program, which its output callback gathers in output_ until takeOutput() hands them
// over, so a caller collects them after either call. Nothing is pushed to the game's grid:
// copyTo() converts the whole screen when asked, mapping glyphs to code page 437 and colours to PC
// attributes.
#define NCURSES_WIDECHAR 1
#include "platform/linux/shell/EmulatedScreen.h"

#include <curses.h>
#include <vterm.h>

#include <array>
#include <limits>
#include <string>

#include "platform/Cp437.h"

namespace golf {
namespace {

// The PC's sixteen colours as a colour monitor shows them.
constexpr std::array<std::array<int, 3>, 16> pcRgb{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// ANSI colour order (black red green yellow blue magenta cyan white) and the
// PC's (black blue green cyan red magenta brown white) differ in bits 0
// and 2; the same swap goes either way.
int swapRedBlue(int colour) {
  // The mask keeps green and intensity (bits 1 and 3) while bits 0 and 2 trade places: PC bright
  // red 12 becomes 8 | 1 = 9, and 9 becomes 12 again.
  return (colour & 0x0A) | ((colour & 1) << 2) | ((colour & 4) >> 2);
}

// The escape sequences that draw `grid` on the emulated terminal as it is,
// with the cursor left at `row`, `column`.
std::string seedSequence(const CellGrid& grid, int row, int column) {
  std::string out;
  // Each row is addressed absolutely, so the seed doesn't depend on how the terminal wraps after
  // the last column.
  for (int r = 1; r <= screenRows; ++r) {
    out += "\x1b[" + std::to_string(r) + ";1H";
    for (int c = 1; c <= screenColumns; ++c) {
      const Cell& cell = grid.at(r, c);
      int fg = cell.attribute & 0x0F;
      int bg = (cell.attribute >> 4) & 0x07;
      // The leading 0 clears the blink of the cell before. Palette indexes carry the bright
      // foregrounds without using bold. Attribute 0x9E (foreground 14, background 1, blink) gives
      // 0;38;5;11;48;5;4;5.
      out += "\x1b[0;38;5;" + std::to_string(swapRedBlue(fg)) + ";48;5;" +
             std::to_string(swapRedBlue(bg));
      if (cell.attribute & 0x80) out += ";5";
      out += 'm';
      char32_t glyph = cp437::toUnicode(cell.character);
      cp437::appendUtf8(out, glyph == 0 ? U' ' : glyph);
    }
  }
  // What the shell writes starts in the terminal's own colours.
  out +=
      "\x1b[0m\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  return out;
}

// The defaults are tested first because a default colour also carries an ordinary indexed or
// direct value, which would otherwise be converted instead of giving 7 or 0.
int pcColour(const VTermColor& colour, bool foreground) {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    return EmulatedScreen::colourFor(colour.indexed.idx);
  }
  return EmulatedScreen::colourFor(colour.rgb.red, colour.rgb.green,
                                   colour.rgb.blue);
}

std::uint8_t attributeFor(const VTermScreenCell& cell) {
  int fg = pcColour(cell.fg, true);
  int bg = pcColour(cell.bg, false);
  // Bold must act before the swap, since it belongs to the foreground as the program set it. Bold
  // and reverse on default colours go from 7 on 0 to 15 on 0, then 0 on 15, and the background
  // mask leaves attribute 0x70.
  if (cell.attrs.bold && fg < 8) fg += 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  int attribute = fg | ((bg & 0x07) << 4);
  if (cell.attrs.blink) attribute |= 0x80;
  return static_cast<std::uint8_t>(attribute);
}

// Finds the emulator's key and modifier for a curses key code. An unknown code gives nullopt, with
// the modifier left at none.
std::optional<VTermKey> vtermKeyFor(int keyCode, VTermModifier* modifier) {
  *modifier = VTERM_MOD_NONE;
  if (keyCode >= KEY_F(1) && keyCode <= KEY_F(12)) {
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(keyCode - KEY_F0));
  }
  // Curses numbers shifted function keys on from F12, so F13 is Shift-F1 (13 - 12 = 1), and in the
  // next block F25 is Ctrl-F1 (25 - 24 = 1).
  if (keyCode >= KEY_F(13) && keyCode <= KEY_F(24)) {
    *modifier = VTERM_MOD_SHIFT;
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(keyCode - KEY_F(12)));
  }
  if (keyCode >= KEY_F(25) && keyCode <= KEY_F(36)) {
    *modifier = VTERM_MOD_CTRL;
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(keyCode - KEY_F(24)));
  }
  struct Entry {
    int curses;
    VTermKey key;
    VTermModifier modifier;
  };
  static constexpr Entry table[] = {
      {KEY_UP, VTERM_KEY_UP, VTERM_MOD_NONE},
      {KEY_DOWN, VTERM_KEY_DOWN, VTERM_MOD_NONE},
      {KEY_LEFT, VTERM_KEY_LEFT, VTERM_MOD_NONE},
      {KEY_RIGHT, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
      {KEY_HOME, VTERM_KEY_HOME, VTERM_MOD_NONE},
      {KEY_END, VTERM_KEY_END, VTERM_MOD_NONE},
      {KEY_IC, VTERM_KEY_INS, VTERM_MOD_NONE},
      {KEY_DC, VTERM_KEY_DEL, VTERM_MOD_NONE},
      {KEY_PPAGE, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
      {KEY_NPAGE, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
      {KEY_BACKSPACE, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE},
      {KEY_ENTER, VTERM_KEY_ENTER, VTERM_MOD_NONE},
      {KEY_BTAB, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
      {KEY_SR, VTERM_KEY_UP, VTERM_MOD_SHIFT},
      {KEY_SF, VTERM_KEY_DOWN, VTERM_MOD_SHIFT},
      {KEY_SLEFT, VTERM_KEY_LEFT, VTERM_MOD_SHIFT},
      {KEY_SRIGHT, VTERM_KEY_RIGHT, VTERM_MOD_SHIFT},
      {KEY_SHOME, VTERM_KEY_HOME, VTERM_MOD_SHIFT},
      {KEY_SEND, VTERM_KEY_END, VTERM_MOD_SHIFT},
      {KEY_SIC, VTERM_KEY_INS, VTERM_MOD_SHIFT},
      {KEY_SDC, VTERM_KEY_DEL, VTERM_MOD_SHIFT},
      {KEY_A1, VTERM_KEY_KP_7, VTERM_MOD_NONE},
      {KEY_A3, VTERM_KEY_KP_9, VTERM_MOD_NONE},
      {KEY_B2, VTERM_KEY_KP_5, VTERM_MOD_NONE},
      {KEY_C1, VTERM_KEY_KP_1, VTERM_MOD_NONE},
      {KEY_C3, VTERM_KEY_KP_3, VTERM_MOD_NONE},
  };
  for (const Entry& entry : table) {
    if (entry.curses == keyCode) {
      *modifier = entry.modifier;
      return entry.key;
    }
  }
  return std::nullopt;
}

}  // namespace

// Callbacks libvterm calls with the EmulatedScreen as `user`; the class befriends this struct so
// that they can reach its private members.
struct EmulatedScreenEvents {
  // Everything the terminal sends back, kept whole: its own buffer holds
  // only a line's worth of keys.
  static void output(const char* bytes, std::size_t length, void* user) {
    static_cast<EmulatedScreen*>(user)->output_.append(bytes, length);
  }
  static int termProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<EmulatedScreen*>(user)->cursorVisible_ = value->boolean != 0;
    }
    // Nonzero tells libvterm the property was accepted; the ones not stored here are accepted too.
    return 1;
  }
};

// screen_ is obtained from terminal_, so terminal_ must stay declared before it in the class. Both
// callbacks receive `this`, which ties the terminal to this object's address.
EmulatedScreen::EmulatedScreen(const CellGrid& seed, int row, int column)
    : terminal_(vterm_new(screenRows, screenColumns)),
      screen_(vterm_obtain_screen(terminal_)) {
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, &EmulatedScreenEvents::output, this);
  // Static because libvterm keeps the pointer to this table rather than a copy of it.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &EmulatedScreenEvents::termProp;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Full-screen programs get a screen of their own and leave the shell's
  // as it was, as on the terminal the child's TERM names.
  vterm_screen_enable_altscreen(screen_, 1);
  // The screen has to be reset before its first use, and before the seed is written, as a reset
  // would wipe it.
  vterm_screen_reset(screen_, 1);
  std::string sequence = seedSequence(seed, row, column);
  vterm_input_write(terminal_, sequence.data(), sequence.size());
}

// Frees the screen as well, which belongs to the terminal.
EmulatedScreen::~EmulatedScreen() { vterm_free(terminal_); }

void EmulatedScreen::write(const char* bytes, std::size_t length) {
  vterm_input_write(terminal_, bytes, length);
}

void EmulatedScreen::key(std::uint32_t code, bool isKeyCode) {
  if (isKeyCode) {
    VTermModifier modifier = VTERM_MOD_NONE;
    // A key code with no counterpart is dropped without sending anything.
    if (auto key = vtermKeyFor(static_cast<int>(code), &modifier)) {
      vterm_keyboard_key(terminal_, *key, modifier);
    }
    return;
  }
  // These go in as named keys, so that the emulator chooses the bytes they send. Carriage return
  // and line feed both count as Enter.
  switch (code) {
    case '\r':
    case '\n':
      vterm_keyboard_key(terminal_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
      return;
    case '\t':
      vterm_keyboard_key(terminal_, VTERM_KEY_TAB, VTERM_MOD_NONE);
      return;
    case 0x1B:
      vterm_keyboard_key(terminal_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
      return;
    case 0x7F:
      vterm_keyboard_key(terminal_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
      return;
    default:
      // Other control characters (Ctrl-C, Ctrl-D, Ctrl-H...) go as they
      // are, for the pseudo-terminal's own line discipline to act on.
      vterm_keyboard_unichar(terminal_, code, VTERM_MOD_NONE);
      return;
  }
}

std::string EmulatedScreen::takeOutput() {
  std::string out;
  // The swap leaves output_ empty, so no byte is handed out twice.
  out.swap(output_);
  return out;
}

void EmulatedScreen::copyTo(CellGrid& grid) const {
  for (int r = 1; r <= screenRows; ++r) {
    for (int c = 1; c <= screenColumns; ++c) {
      VTermScreenCell cell{};
      // The grid counts from 1, libvterm from 0. A cell that can't be read keeps what the grid
      // already held.
      VTermPos position{r - 1, c - 1};
      if (vterm_screen_get_cell(screen_, position, &cell) == 0) continue;
      grid.at(r, c) = Cell{characterFor(cell.chars[0]), attributeFor(cell)};
    }
  }
}

int EmulatedScreen::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  // Converted to the grid's count from 1 and clamped, so the result is a valid row whatever the
  // emulator reports.
  return std::clamp(position.row + 1, 1, screenRows);
}

int EmulatedScreen::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return std::clamp(position.col + 1, 1, screenColumns);
}

std::uint8_t EmulatedScreen::characterFor(std::uint32_t codePoint) {
  // An empty cell and the second half of a wide character.
  if (codePoint == 0 || codePoint == std::numeric_limits<std::uint32_t>::max())
    return ' ';
  // Control codes and 127 skip this lookup. What it doesn't find falls through to the picture
  // characters below, which are matched by converting each PC code to Unicode, and ends as a
  // question mark.
  if (codePoint >= 0x20 && codePoint != 0x7F) {
    if (auto character = cp437::fromUnicode(codePoint)) return *character;
  }
  // The PC's own no-break space.
  if (codePoint == 0xA0) return 255;
  // The PC's picture characters at the control codes.
  for (int c :
       {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 127}) {
    if (cp437::toUnicode(static_cast<std::uint8_t>(c)) == codePoint) {
      return static_cast<std::uint8_t>(c);
    }
  }
  return '?';
}

int EmulatedScreen::colourFor(int index) {
  // The first sixteen are the same colours in another order, so they need no nearest match.
  if (index < 16) return swapRedBlue(index);
  if (index < 232) {
    static constexpr int levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    // The 6x6x6 cube, red changing slowest: 208 gives 192, whose digits 5, 2, 0 stand for FF, 87,
    // 00.
    int i = index - 16;
    return colourFor(levels[i / 36], levels[(i / 6) % 6], levels[i % 6]);
  }
  // The grey ramp runs from 8 to 238 in steps of 10. Index 244 is 128, slightly nearer to AA than
  // to 55, so it becomes colour 7.
  int grey = 8 + 10 * (index - 232);
  return colourFor(grey, grey, grey);
}

// Picks the smallest squared distance in RGB over the sixteen PC colours.
int EmulatedScreen::colourFor(int red, int green, int blue) {
  int best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  for (int i = 0; i < 16; ++i) {
    long dr = red - pcRgb[i][0];
    long dg = green - pcRgb[i][1];
    long db = blue - pcRgb[i][2];
    long distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the lower index wins a tie: FF, 87, 00 is 9725 away from both 6 and 12,
    // and becomes 6.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace golf
