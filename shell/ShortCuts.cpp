// Shortcut values and their text form.
#include "shell/ShortCuts.h"

#include <array>
#include <cctype>
#include <utility>

#include <Qt>

#include "platform/rtl/SysUtils.h"

namespace bravel::shell {

namespace {

// Translates keys between a 16-bit shortcut value, its text and a Qt key number. KeyName and
// KeyCodeOfName look up the same KeyNames table in opposite directions and handle letters, digits,
// function keys and the period in code. ShortCutToText and TextToShortCut add the modifier bits
// around those two, while KeyCodeOfQtKey yields a bare key code without modifiers. An unknown key
// comes out as an empty text or 0, and nothing here changes shared state.
struct TKeyName {
  uint16_t Code;
  const char *Name;
};

// The named keys other than letters, digits and function keys.
constexpr std::array<TKeyName, 23> KeyNames{{
    {vk::Back, "BkSp"},      {vk::Tab, "Tab"},       {vk::Return, "Enter"},     {vk::Escape, "Esc"},
    {vk::Space, "Space"},    {vk::Prior, "PgUp"},    {vk::Next, "PgDn"},        {vk::End, "End"},
    {vk::Home, "Home"},      {vk::Left, "Left"},     {vk::Up, "Up"},            {vk::Right, "Right"},
    {vk::Down, "Down"},      {vk::Insert, "Ins"},    {vk::Delete, "Del"},       {vk::Multiply, "Num *"},
    {vk::Add, "Num +"},      {vk::Subtract, "Num -"}, {vk::Decimal, "Num Del"}, {vk::Divide, "Num /"},
    {vk::OemPlus, "="},      {vk::OemMinus, "-"},    {vk::OemComma, ","},
}};

std::string KeyName(uint16_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
    return std::string(1, char(code));
  // The 24 function keys have consecutive codes: 0x70 gives F1 and 0x87 gives F24.
  if (code >= vk::F1 && code < vk::F1 + 24)
    return "F" + std::to_string(code - vk::F1 + 1);
  if (code == vk::OemPeriod)
    return ".";
  for (const TKeyName &key : KeyNames)
    if (key.Code == code)
      return key.Name;
  return {};
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  // The text must be longer than the prefix, so a bare "Ctrl+" is not taken as a modifier and then
  // fails as a key name.
  return text.size() > prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

uint16_t KeyCodeOfName(std::string_view name) {
  if (name.size() == 1) {
    const char c = char(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      return uint16_t(c);
    if (c == '.')
      return vk::OemPeriod;
  }
  // A lone "F" has already returned as the letter. One non-digit resets n to 0, which sends the
  // name on to the table.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
        n = 0;
        break;
      }
      n = n * 10 + (name[i] - '0');
    }
    if (n >= 1 && n <= 24)
      return uint16_t(vk::F1 + n - 1);
  }
  // The one-character names "=", "-" and "," are found here, as the block above returns only for
  // letters, digits and the period.
  for (const TKeyName &key : KeyNames)
    if (rtl::SameText(name, key.Name))
      return key.Code;
  return 0;
}

} // namespace

std::string ShortCutToText(TShortCut shortCut) {
  // The mask drops the modifier bits: 0x406B leaves 0x6B, "Num +", and 0x4000 then puts "Ctrl+"
  // before it.
  const std::string key = KeyName(shortCut & 0x0FFF);
  if (key.empty())
    return {};
  std::string text;
  if (shortCut & scShift)
    text += "Shift+";
  if (shortCut & scCtrl)
    text += "Ctrl+";
  if (shortCut & scAlt)
    text += "Alt+";
  return text + key;
}

TShortCut TextToShortCut(std::string_view text) {
  TShortCut modifiers = 0;
  // Strips modifiers in whatever order they come; a repeated one sets the same bit again. Only
  // leading prefixes go, so the plus sign in "Num +" survives: "Ctrl+Num +" becomes 0x4000 | 0x6B.
  for (;;) {
    if (StartsWithText(text, "Shift+")) {
      modifiers |= scShift;
      text.remove_prefix(6);
    } else if (StartsWithText(text, "Ctrl+")) {
      modifiers |= scCtrl;
      text.remove_prefix(5);
    } else if (StartsWithText(text, "Alt+")) {
      modifiers |= scAlt;
      text.remove_prefix(4);
    } else {
      break;
    }
  }
  const uint16_t code = KeyCodeOfName(text);
  // Without a key the modifiers are discarded too, so no value holds modifiers alone.
  return code == 0 ? scNone : TShortCut(modifiers | code);
}

uint16_t KeyCodeOfQtKey(int qtKey, bool keypad) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
    return uint16_t('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return uint16_t('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return uint16_t(vk::F1 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
  case Qt::Key_Backspace: return vk::Back;
  case Qt::Key_Tab:
  // Qt reports Tab pressed with Shift as Backtab; both must give the same code for a Shift+Tab
  // shortcut to match.
  case Qt::Key_Backtab: return vk::Tab;
  case Qt::Key_Return:
  case Qt::Key_Enter: return vk::Return;
  case Qt::Key_Escape: return vk::Escape;
  case Qt::Key_Space: return vk::Space;
  case Qt::Key_PageUp: return vk::Prior;
  case Qt::Key_PageDown: return vk::Next;
  case Qt::Key_End: return vk::End;
  case Qt::Key_Home: return vk::Home;
  case Qt::Key_Left: return vk::Left;
  case Qt::Key_Up: return vk::Up;
  case Qt::Key_Right: return vk::Right;
  case Qt::Key_Down: return vk::Down;
  case Qt::Key_Insert: return vk::Insert;
  case Qt::Key_Delete: return keypad ? vk::Decimal : vk::Delete;
  case Qt::Key_Asterisk: return keypad ? vk::Multiply : 0;
  // Off the keypad, plus and equals share one code, whose text is "=".
  case Qt::Key_Plus: return keypad ? vk::Add : vk::OemPlus;
  case Qt::Key_Minus: return keypad ? vk::Subtract : vk::OemMinus;
  case Qt::Key_Slash: return keypad ? vk::Divide : 0;
  case Qt::Key_Equal: return vk::OemPlus;
  case Qt::Key_Comma: return vk::OemComma;
  case Qt::Key_Period: return vk::OemPeriod;
  default: return 0;
  }
}

} // namespace bravel::shell
