// System names and identifier rules.
#include "foundation/SystemNames.h"

#include <cassert>

#include "foundation/Messages.h"
#include "foundation/NameHashTable.h"
#include "platform/component/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::foundation {

using component::TComponent;

namespace {

// Derives system names and identifiers from free text, checks and renames components, and quotes
// names for source languages. The characters in IsSpecialCharacter drive much of this: system
// names replace them, identifiers accept them (a dot only on request) and quoting reacts to them.
// Names that are too long are cut and end in a hash from NameHash. Renaming has two phases: checks
// over the owner's tree that may raise, then changes to fields, name and caption. The change goes
// through SetName, which comes back into ValidateComponentName with "@" in front.
bool IsSpecialCharacter(char c) {
  return c == ' ' || c == '$' || c == '-' || c == '.' || c == '~';
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The dot is tested before the special characters because that set contains it too; in the other
// order allowDot would have no effect.
bool IsIdentifierCharacter(char c, bool allowDot) {
  if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_')
    return true;
  if (c == '.')
    return allowDot;
  return IsSpecialCharacter(c);
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The whole UTF-8 character that starts at text[index], so that a message
// never shows half of one.
std::string_view CharacterAt(std::string_view text, size_t index) {
  const auto lead = static_cast<unsigned char>(text[index]);
  // The lead byte gives the length: 0xC3 means 2 bytes, 0xE2 means 3, 0xF0 and above 4. The loop
  // below stops early at the end of the text or at a byte that continues nothing, so malformed
  // UTF-8 yields a shorter piece.
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t end = index + 1;
  while (end < text.size() && end < index + length && IsUtf8Continuation(text[end]))
    ++end;
  return text.substr(index, end - index);
}

} // namespace

uint16_t NameHash(std::string_view text) {
  if (!NameHashTableFilled.load(std::memory_order_acquire))
    FillNameHashTable();
  // The running value stays below 65,535, so every lookup is in the table.
  uint32_t h = 0;
  for (char ch : text) {
    const uint32_t c = static_cast<unsigned char>(ch);
    // The previous h selects the table entry, so the order of the bytes counts as well as their
    // values. For "A" the result is 65 * 65 = 4,225 xor entry 0, modulo 65,535; an empty text
    // gives 0.
    h = ((c * c) ^ NameHashTable[h]) % 65535;
  }
  return static_cast<uint16_t>(h);
}

std::string NameHashHex(std::string_view text) {
  return rtl::IntToHex(NameHash(rtl::UpperCase(text)), 4);
}

std::string ShortenSystemName(std::string_view name, uint16_t maxLength) {
  if (name.size() <= maxLength)
    return std::string(name);
  if (maxLength <= 10)
    throw rtl::Exception(rtl::Format(msg::SystemNameTooLong, name, int(maxLength)));
  // Back off to a character boundary rather than keep a partial UTF-8 byte
  // sequence in a file or database name (a character has at most three
  // continuation bytes).
  size_t cut = maxLength - 8u;
  // name[cut] is the first byte dropped, and it exists because the name is longer than maxLength.
  // If it is a continuation byte, the cut would split a character.
  for (int i = 0; i < 3 && cut > 0 && IsUtf8Continuation(name[cut]); ++i)
    --cut;
  // The hash covers the whole name, so long names that share their first bytes usually still
  // differ in the suffix.
  return rtl::Trim(name.substr(0, cut)) + "~" + NameHashHex(name);
}

std::string MakeSystemName(std::string_view displayName, bool keepSpecial, int maxLength) {
  std::string result(displayName);
  if (!keepSpecial)
    for (char &c : result)
      if (IsSpecialCharacter(c))
        c = '_';
  // Shortening comes after the replacement, otherwise the "~" before the hash would itself become
  // "_".
  if (maxLength != -1)
    result = ShortenSystemName(result, static_cast<uint16_t>(maxLength));
  return result;
}

// Works byte by byte, so a two-byte UTF-8 character becomes "__"; "2nd-Unit" becomes "_2nd_Unit".
std::string MakeIdentifierName(std::string_view name) {
  std::string result(name);
  for (char &c : result)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      c = '_';
  if (result.empty() || (result[0] >= '0' && result[0] <= '9'))
    result.insert(0, "_");
  return result;
}

bool ValidateIdentifier(std::string_view name, std::string &message, bool allowDot) {
  if (name.empty()) {
    message = msg::EmptyIdentifier;
    return false;
  }
  if (name == "_") {
    message = msg::UnderscoreIdentifier;
    return false;
  }
  if (!IsAsciiLetter(name.front()) && name.front() != '_') {
    message = rtl::Format(msg::InvalidFirstCharacter, name);
    return false;
  }
  for (size_t i = 1; i < name.size(); ++i)
    if (!IsIdentifierCharacter(name[i], allowDot)) {
      message = rtl::Format(msg::CharacterNotAllowed, CharacterAt(name, i), name);
      return false;
    }
  // The loop above accepts spaces anywhere, so a trailing one needs its own test: "Order No"
  // passes, "Order " does not.
  if (name.back() == ' ') {
    message = rtl::Format(msg::InvalidLastCharacter, name);
    return false;
  }
  return true;
}

namespace {

// Visits owner and every component it owns at any depth, except the renamed
// component and those below it, and raises the first objection to newName.
void CheckNameInTree(TComponent *owner, TComponent *renamed, const std::string &newName,
                     const std::string &newSystemName) {
  // This cannot hit the renamed component itself, because the caller starts the walk only when the
  // new name differs from the old one by more than case.
  if (owner->FindComponent(newName))
    throw rtl::EComponentError(rtl::Format(msg::DuplicateComponentName, newName));
  // An empty name (allowed while loading) is no system name: unnamed
  // components are not "too similar" to each other.
  if (!newName.empty())
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      // Comparing system names catches names that differ as typed but meet after replacement:
      // "Order-1" and "order_1" are too similar.
      TComponent *sibling = owner->Components(i);
      if (sibling != renamed &&
          rtl::SameText(MakeSystemName(sibling->Name()), newSystemName))
        throw rtl::EComponentError(
            rtl::Format(msg::ComponentNameTooSimilar, newName, sibling->Name()));
    }
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (TComponent *child = owner->Components(i); child != renamed)
      CheckNameInTree(child, renamed, newName, newSystemName);
  // A form's designer is asked after everything below the form has passed. An exception from it
  // ends the walk while nothing has been changed yet.
  if (owner->IsForm())
    if (component::TDesignerHook *designer = owner->Designer())
      designer->ValidateRename(renamed, renamed->Name(), newName);
}

bool TextFollowsName(const TComponent *component) {
  if (!component->IsControl() || !component->CaptionFollowsName() || component->Loading())
    return false;
  if (component->Text() != component->Name())
    return false;
  const TComponent *owner = component->Owner();
  return !owner || !owner->IsControl() || !owner->Loading();
}

} // namespace

bool ValidateComponentName(TComponent *component, std::string &newName) {
  assert(component && "renaming needs a component");
  if (!newName.empty() && newName.front() == '@') {
    newName.erase(0, 1);
    return true;
  }
  TComponent *owner = component->Owner();
  // A change of case only, "button1" to "Button1", skips the checks, since the component's own
  // name would count as a duplicate. The renaming below still runs.
  if (!rtl::SameText(newName, component->Name())) {
    if (newName.empty() && !component->Loading())
      throw rtl::EComponentError(msg::BlankComponentName);
    if (owner)
      CheckNameInTree(owner, component, newName, MakeSystemName(newName));
  }

  // Must be read before SetName: afterwards the old caption would be compared with the new name
  // and no longer be seen as following it.
  const bool textFollows = TextFollowsName(component);
  // The old field is found by the name the component still has, so it is cleared before the
  // renaming and the new field is set after it. If both names lead to the same field, it ends up
  // pointing to the component.
  if (owner)
    if (TComponent **field = owner->FieldAddress(component->Name()))
      *field = nullptr;
  // The "@" makes the nested call to ValidateComponentName return true at once, which prevents a
  // second round of checks and endless recursion.
  component->SetName("@" + newName);
  assert(component->Name() == newName &&
         "the component's SetName must store names through ValidateComponentName");
  if (owner)
    if (TComponent **field = owner->FieldAddress(newName))
      *field = component;
  if (textFollows && component->Text() != newName)
    component->SetText(newName);
  return false;
}

TComponent *OwningForm(TComponent *component) {
  for (TComponent *c = component; c; c = c->Owner())
    if (c->IsForm())
      return c;
  return nullptr;
}

namespace {

bool OwnsNameAtAnyDepth(const TComponent *owner, std::string_view name) {
  if (owner->FindComponent(name))
    return true;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (OwnsNameAtAnyDepth(owner->Components(i), name))
      return true;
  return false;
}

} // namespace

bool IsComponentNameFree(TComponent *component, std::string_view name) {
  assert(component && "a name is free only relative to a component");
  TComponent *scope = OwningForm(component);
  if (!scope) {
    scope = component;
    while (scope->Owner())
      scope = scope->Owner();
  }
  // Only owned components are searched: the name of scope itself is not compared, while the
  // current name of a component owned within scope counts as taken.
  return !OwnsNameAtAnyDepth(scope, name);
}

// With "Button1" and "Button2" in use, "Button" gives "Button3"; a gap left by a removed component
// is filled first.
std::string UniqueComponentName(TComponent *component, std::string_view baseName) {
  for (int64_t i = 1;; ++i) {
    std::string name = std::string(baseName) + rtl::IntToStr(i);
    if (IsComponentNameFree(component, name))
      return name;
  }
}

std::string QuoteName(std::string_view name, char open, char close) {
  if (name.empty())
    return std::string(name);
  if (name.front() == open && name.back() == close)
    return std::string(name);
  // Tested before the scan below, because the blanks in "LIST OF " would otherwise cause quoting.
  if (rtl::UpperCase(name).starts_with("LIST OF "))
    return std::string(name);
  for (char c : name)
    if (IsSpecialCharacter(c))
      return open + std::string(name) + close;
  return std::string(name);
}

std::string QuoteNameForLanguage(std::string_view name, int languageCode) {
  switch (languageCode) {
  case 0:
    return QuoteName(name, '"', '"');
  case 1:
    return QuoteName(name, '[', ']');
  case 2:
  case 3:
    return QuoteName(name, '@', '@');
  }
  return {};
}

namespace {

struct TItemKindExtension {
  const char *Extension;
  uint8_t Kind;
};

// In the order an extension is matched; the project's "bvs" is written but
// never recognised.
constexpr TItemKindExtension RecognisedExtensions[] = {
    {"BTB", 0}, {"BQR", 1}, {"BFR", 2}, {"BPG", 8},
    {"BRP", 3}, {"BKD", 5}, {"BWS", 4}, {"BWG", 9},
};

// Indexed by kind; nullptr for a kind without an extension.
constexpr const char *WrittenExtensions[] = {"btb", "bqr", "bfr", "brp", "bws",
                                             "bkd", "bvs", nullptr, "bpg", "bwg"};

} // namespace

uint8_t ExtensionItemKind(std::string_view extension) {
  const std::string upper = rtl::UpperCase(extension);
  for (const auto &entry : RecognisedExtensions)
    if (upper == entry.Extension)
      return entry.Kind;
  return NoItemKind;
}

void ItemKindExtension(uint8_t kind, std::string &extension) {
  // Kind 0x83 becomes 3 and gives "brp". Kind 7 has a null entry and NoItemKind (10) lies past the
  // table, so both leave extension alone.
  const unsigned index = kind & 127u;
  if (index < std::size(WrittenExtensions) && WrittenExtensions[index])
    extension = WrittenExtensions[index];
}

} // namespace bravel::foundation
