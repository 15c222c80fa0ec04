// Keyboard shortcuts as 16-bit values (modifier bits over a virtual key code)
// and their stored text form ("Shift+Ctrl+Z", "Ctrl+Num +", "F9").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::shell {

using TShortCut = uint16_t;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

// Key codes of the stored shortcuts: letters and digits are their upper-case
// characters; the others follow the usual virtual-key numbering, which the
// stored values (Ctrl+Num + is 0x406B) rely on.
namespace vk {
inline constexpr uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20,
                          Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26,
                          Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E, Multiply = 0x6A,
                          Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70,
                          OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE;
} // namespace vk

// Modifiers in the order Shift, Ctrl, Alt, then the key name, joined by "+";
// empty for scNone and for a key without a name. Any thread.
std::string ShortCutToText(TShortCut shortCut);
// The reverse, ignoring case ("SHIFT+DEL" reads as Shift+Del); scNone for an
// empty text or one that names no key. Any thread.
TShortCut TextToShortCut(std::string_view text);
// The key code of a Qt key (Qt::Key value) with keypad flag; 0 when the key
// has no code here.
uint16_t KeyCodeOfQtKey(int qtKey, bool keypad);

} // namespace bravel::shell
