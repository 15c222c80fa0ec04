// System names and identifier rules: the name hash, shortening of names with a
// hashed suffix, display to system names, identifiers, component renaming and
// unique component names, quoting per source language, item-kind extensions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::component {
class TComponent;
}

namespace bravel::foundation {

// Everything here may run on any thread, except the component routines
// (ValidateComponentName, OwningForm, IsComponentNameFree,
// UniqueComponentName), which are main thread only.

// The 16-bit hash of the bytes of a text, 0 to 65,534. The first call in the
// process fills the name-hash table.
uint16_t NameHash(std::string_view text);
// NameHash of the text in upper case (ASCII letters), as four upper-case
// hexadecimal digits.
std::string NameHashHex(std::string_view text);

// The name when it has at most maxLength bytes; otherwise its first
// maxLength - 8 bytes (never cutting a UTF-8 character), trimmed of blanks and
// control characters, then "~" and NameHashHex of the whole name: at most
// maxLength - 3 bytes. A longer name with maxLength of 10 or less raises
// rtl::Exception.
std::string ShortenSystemName(std::string_view name, uint16_t maxLength);

// The system name of a display name: the special characters (space, "$", "-",
// "." and "~") become "_" unless keepSpecial, then the name is shortened to
// maxLength (taken as 16 bits) unless maxLength is -1.
std::string MakeSystemName(std::string_view displayName, bool keepSpecial = false,
                           int maxLength = -1);

// The plain identifier a name stands for where only letters, digits and "_"
// may stand (a generated program's and its units' names): every other
// character becomes "_", and a name that is empty or starts with a digit
// gets "_" in front.
std::string MakeIdentifierName(std::string_view name);

// True when the name is a valid identifier: a letter or "_" first, then
// letters, digits, "_", space, "$", "-", "~" (and "." when allowDot), not
// ending in a space, and not "_" alone. Otherwise false with the reason in
// message; on success message is left as it was.
bool ValidateIdentifier(std::string_view name, std::string &message, bool allowDot);

// The renaming protocol of components whose SetName goes through the system's
// rules. A name beginning with "@" is taken without checks: the "@" is removed
// and the result is true, and the caller stores newName itself. Otherwise the
// new name is checked against the components of the owner's tree (blank,
// duplicate, too similar, the designer's own check) and raises
// rtl::EComponentError (or the designer's error) with nothing changed; when
// the checks pass the component is renamed, the owner's published fields and
// a caption that follows the name are updated, and the result is false.
bool ValidateComponentName(component::TComponent *component, std::string &newName);

// The component itself when it is a form, else its nearest owner that is a
// form, else nullptr.
component::TComponent *OwningForm(component::TComponent *component);
// True when no component owned, at any depth, by the component's owning form
// has the name (ignoring ASCII case). Without an owning form the component's
// topmost owner is searched instead.
bool IsComponentNameFree(component::TComponent *component, std::string_view name);
// The first of baseName + "1", baseName + "2", ... that is free in the sense
// of IsComponentNameFree.
std::string UniqueComponentName(component::TComponent *component, std::string_view baseName);

// The name enclosed in open and close when it holds a special character,
// unless it is empty, already so enclosed, or an SQL collection type name
// (beginning with "LIST OF ", in any case).
std::string QuoteName(std::string_view name, char open, char close);
// QuoteName for a source language: 0 Pascal with double quotes, 1 Basic with
// "[" and "]", 2 C# and 3 Java with "@" on both sides. Any other code gives an
// empty text.
std::string QuoteNameForLanguage(std::string_view name, int languageCode);

// The names of the source languages, indexed by their codes.
inline constexpr std::array<const char *, 4> SourceLanguageNames = {"Pascal", "Basic",
                                                                    "CSharp", "Java"};

// The item kind meaning "no item kind".
inline constexpr uint8_t NoItemKind = 10;
// The item kind of a file extension given without the dot, ignoring ASCII
// case; NoItemKind for every other extension, the project's included.
uint8_t ExtensionItemKind(std::string_view extension);
// Sets extension to the lower-case extension of the item kind (bit 7 of kind
// is ignored); kinds without an extension leave it as it was.
void ItemKindExtension(uint8_t kind, std::string &extension);

} // namespace bravel::foundation
