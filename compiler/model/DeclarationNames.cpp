// Attributes of declarations and the names under which they are written
// into generated code.
#include "compiler/model/DeclarationNames.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <vector>

namespace bravel::compiler::model {

// Works out the name a declaration gets in generated code and reads the attributes that steer it.
// GetTargetName passes the source name to TargetNameFor, which consults the thread's naming
// switches, then the attributes, then the programme's own switches. Attribute values may differ by
// build target, so GetAttribute sends listed values through the target options, which come from an
// installed hook. The switches are per thread, so a change made on one thread does not reach names
// made on another.
TNamingSwitches &NamingSwitches() {
  thread_local TNamingSwitches switches;
  return switches;
}

namespace {
std::atomic<TTargetOptionsHook> GTargetOptionsHook{nullptr};
}

void SetTargetOptionsHook(TTargetOptionsHook hook) { GTargetOptionsHook.store(hook); }

TTargetOptions TargetOptionsOf(const TProgramme *programme) {
  // Loaded once, so the null test and the call use the same pointer even if another thread swaps
  // the hook between them.
  TTargetOptionsHook hook = GTargetOptionsHook.load();
  return hook && programme ? hook(programme) : TTargetOptions{};
}

// Encodings

namespace {
constexpr char SerialDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef";
}

// Writes the serial in base 32, lowest digit first: 0 gives "A", 31 gives "f", and 32 gives "AB"
// (digit 0, then digit 1). The unsigned copy lets the division reach zero for a negative serial
// too.
std::string EncodeNameSerial(int32_t serial) {
  uint32_t value = uint32_t(serial);
  std::string text;
  // The test comes after the body so that serial 0 still yields one digit.
  do {
    text += SerialDigits[value % 32];
    value /= 32;
  } while (value != 0);
  return text;
}

// Locals start with r, s, t, u or x, parameters with v, w or y. None of these is a base-32 digit
// here, so neither group can clash with the other or with a plain serial name. Serial 4 gives
// "xA".
std::string EncodeLocalSerial(int32_t serial) {
  if (serial >= 0 && serial < 4)
    return std::string(1, "rstu"[serial]);
  return "x" + EncodeNameSerial(serial - 4);
}

// Serials 0 and 1 give "v" and "w"; serial 2 starts the long form with "yA".
std::string EncodeParameterSerial(int32_t serial) {
  if (serial >= 0 && serial < 2)
    return std::string(1, "vw"[serial]);
  return "y" + EncodeNameSerial(serial - 2);
}

namespace {
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

// Works byte by byte and keeps the length, so "9a b" becomes "_a_b". Different texts can end up
// equal, and empty text stays empty.
std::string MakeIdentifier(std::string_view text) {
  std::string result(text);
  for (size_t i = 0; i < result.size(); ++i) {
    const char c = result[i];
    const bool keep = i == 0 ? IsLetter(c) || c == '_'
                             : IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
    if (!keep)
      result[i] = '_';
  }
  return result;
}

std::string AvoidScriptReservedName(std::string_view name) {
  if (rtl::SameText(name, "delete") || rtl::SameText(name, "goto"))
    return std::string(name) + "_";
  return std::string(name);
}

void AddExternalName(const TDeclaration *declaration, rtl::TStrings &list) {
  const std::string name = declaration->GetExternalName();
  if (list.IndexOf(name) < 0)
    list.Add(name);
}

// Attributes

namespace {

std::vector<std::string> CommaItems(const std::string &text) {
  rtl::TStringList items;
  items.SetCommaText(text);
  std::vector<std::string> result;
  for (int i = 0; i < items.Count(); ++i)
    result.push_back(items.Get(i));
  return result;
}

// The value of a "Target:value;Target:value;..." list for the programme's
// target.
std::string ValueForTarget(const std::string &value, const TProgramme *programme) {
  rtl::TStringList entries;
  size_t start = 0;
  // The "<=" lets the text after a final ";" form one last, empty entry; the missing next ";" then
  // ends the loop.
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    std::string entry = rtl::Trim(std::string_view(value).substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Only the first colon parts name from value, so "Default:a:b" becomes "Default=a:b" and keeps
    // its second colon.
    if (size_t colon = entry.find(':'); colon != std::string::npos)
      entry = rtl::Trim(std::string_view(entry).substr(0, colon)) + "=" + rtl::Trim(std::string_view(entry).substr(colon + 1));
    entries.Add(entry);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  // A target cannot be chosen without a programme, so the value is empty; GetAttribute can still
  // report the attribute as present.
  if (!programme || entries.Count() == 0)
    return {};
  const TTargetOptions target = TargetOptionsOf(programme);
  auto named = [&](const std::string &name) {
    for (int i = 0; i < entries.Count(); ++i) {
      const std::string entry = entries.Get(i);
      const size_t equals = entry.find('=');
      if (equals != std::string::npos && rtl::SameText(std::string_view(entry).substr(0, equals), name))
        return entry.substr(equals + 1);
    }
    return std::string();
  };
  // Runs from the most specific name to the least: compiler-platform-processor, compiler-platform,
  // compiler, then "Default". An entry with an empty value counts as not found, and the search
  // moves on.
  for (const std::string &name :
       {target.PlatformCompiler + "-" + target.TargetPlatform + "-" + target.TargetProcessor,
        target.PlatformCompiler + "-" + target.TargetPlatform, target.PlatformCompiler, std::string("Default")}) {
    std::string found = named(name);
    if (!found.empty())
      return found;
  }
  // No name matched, so the first entry stands in: "a;b" gives "a".
  return entries.Get(0);
}

// The nearest enclosing entity of exactly the class TClassDeclaration,
// other than the declaration itself.
const TDeclaration *EnclosingClass(const TDeclaration *declaration) {
  return EntityAs<TDeclaration>(declaration->FindOwnerExact(TEntityKind::ClassDeclaration));
}

// Without a programme the answer is false, so the browser's naming rules do not apply.
bool IsBrowserSide(const TProgramme *programme) { return programme && !programme->IsServerSide(); }

} // namespace

bool TDeclaration::HasAttribute(std::string_view name) const {
  bool present = false;
  const std::string value = GetAttributes()->GetValue(name, &present);
  return !value.empty() || present;
}

bool TDeclaration::GetAttribute(std::string_view name, std::string &value) const {
  bool present = false;
  value = GetAttributes()->GetValue(name, &present);
  // A single ":" is enough to make the value a target list, even when there is no ";".
  if (value.find_first_of(";:") != std::string::npos)
    value = ValueForTarget(value, GetProgramme());
  return !value.empty() || present;
}

bool TDeclaration::AttributeValueContains(std::string_view name, std::string_view item) const {
  std::string value;
  if (!GetAttribute(name, value))
    return false;
  for (const std::string &entry : CommaItems(value))
    if (rtl::SameText(entry, item))
      return true;
  return false;
}

std::string TDeclaration::GetCallingConvention() const {
  std::string value;
  GetAttribute("CallingConvention", value);
  return value;
}

bool TDeclaration::IsExternal() const {
  if (HasAttribute("External"))
    return true;
  // The owner's own IsExternal is asked, so the answer climbs through nested classes until one has
  // the attribute or no class is left.
  const TDeclaration *owner = EnclosingClass(this);
  return owner && !SameEntity(owner, this) && owner->IsExternal();
}

std::string TDeclaration::GetExternalName() const {
  std::string value;
  if (!GetAttribute("External", value) || value.empty())
    return {};
  // A value of "a,b" gives "a".
  std::vector<std::string> items = CommaItems(value);
  return items.empty() ? value : items.front();
}

bool TDeclaration::KeepsName() const {
  if (AttributeValueContains("Obfuscate", "False"))
    return true;
  const TDeclaration *owner = EnclosingClass(this);
  return owner && (owner->KeepsName() || rtl::SameText(owner->GetName(), "TJObject"));
}

std::string TDeclaration::GetTargetName(bool quote, bool dbFieldPrefix) const {
  return TargetNameFor(GetName(), quote, dbFieldPrefix);
}

std::string TDeclaration::TargetNameFor(std::string_view sourceName, bool quote, bool dbFieldPrefix) const {
  const TNamingSwitches switches = NamingSwitches();
  const std::string source(sourceName);
  // The "_" needs both the caller's request and a DBField attribute. It is applied with target
  // naming off and in the plain branch, but not to mapped, kept or compact names.
  auto prefixed = [&](std::string name) {
    return dbFieldPrefix && HasAttribute("DBField") ? "_" + name : name;
  };
  if (!switches.TargetNaming)
    return prefixed(source);
  std::string mapped;
  // A mapped name leaves here as written, without prefix, quotes, lower case or reserved-name
  // handling.
  if (GetAttribute("MapTo", mapped) && !mapped.empty())
    return mapped;

  const TProgramme *programme = GetProgramme();
  const bool browser = IsBrowserSide(programme);
  const TUnit *unit = GetUnit();
  std::string name;
  if (IsExternal() || KeepsName()) {
    name = browser ? AvoidScriptReservedName(source) : source;
  } else if (switches.CompactNames) {
    // A variable inside a block other than the unit's own is a local and is named by its local
    // index: index 5 gives "xB". A variable of the unit's own block falls through to the serial
    // name, as do other declarations.
    const auto *block = FindOwner<TBlock>();
    if (browser && IsBandIndexField())
      name = "bandindex";
    else if (browser && rtl::SameText(source, "string"))
      name = "string";
    else if (Is<TVariable>() && block && !(unit && SameEntity(block, unit->GetBlock())))
      name = EncodeLocalSerial(static_cast<const TVariable *>(this)->GetLocalIndex());
    else if (Is<TFunctionParameter>())
      name = EncodeParameterSerial(static_cast<const TFunctionParameter *>(this)->GetParameterIndex());
    else
      name = EncodeNameSerial(GetNameSerial());
  } else {
    // The prefix goes on before the reserved-name test, so a prefixed "delete" becomes "_delete"
    // and needs no trailing "_".
    name = prefixed(source);
    if (programme && programme->GetLowerCaseNames())
      name = rtl::LowerCase(name);
    if (browser)
      name = AvoidScriptReservedName(name);
  }
  if (programme) {
    // System names win over quoting: when they are on, the quote argument has no effect.
    if (programme->GetSystemNames())
      name = foundation::MakeSystemName(name, false, -1);
    else if (quote)
      name = foundation::QuoteName(name, '"', '"');
  }
  return name;
}

std::string TDeclaration::GetIdentifierName() const { return MakeIdentifier(GetTargetName(false, false)); }

// Builds the name from the unit, at most one owner and the declaration's own name, as in
// "Main.TForm.Show". Each part that cannot be found is left out together with its dot.
std::string TDeclaration::GetQualifiedName() const {
  const TUnit *unit = GetUnit();
  std::string name = unit ? unit->GetName() + "." : std::string();
  if (const auto *header = EntityAs<TFunctionHeader>(this)) {
    // The header's own owner reference is preferred; the enclosing class serves only when there is
    // none.
    if (const TReference *owner = header->GetOwnerReferenceField())
      name += owner->GetName() + ".";
    else if (const TDeclaration *owner = EnclosingClass(this))
      name += owner->GetName() + ".";
  } else if (Is<TRecordField>()) {
    if (const auto *record = EntityAs<TDeclaration>(FindOwner(TEntityKind::RecordDeclaration)))
      name += record->GetName() + ".";
  } else if (Is<TProperty>() || GetEntityKind() == TEntityKind::Field) {
    if (const TDeclaration *owner = EnclosingClass(this))
      name += owner->GetName() + ".";
  }
  return name + GetName();
}

bool TDeclaration::IsContainer() const { return Is<TContainerDeclaration>(); }

bool TDeclaration::IsTObjectClass() const {
  return GetEntityKind() == TEntityKind::ClassDeclaration && rtl::SameText(GetName(), "tobject");
}

bool TDeclaration::IsBandIndexField() const {
  return GetEntityKind() == TEntityKind::Field && rtl::SameText(GetName(), "bandindex");
}

bool TDeclaration::HasInternalPrefix() const {
  const std::string name = GetName();
  // The length test above keeps a one-letter name from being compared as a shorter text.
  return name.size() >= 2 && rtl::SameText(std::string_view(name).substr(0, 2), "_t");
}

// An enumeration value answers for its type: an External attribute on the value itself is not
// read.
bool TEnumeratedTypeValue::IsExternal() const {
  const auto *type = EntityAs<TDeclaration>(GetParent());
  return type && type->IsExternal();
}

std::string TEnumeratedTypeValue::GetExternalName() const {
  const auto *type = EntityAs<TDeclaration>(GetParent());
  return type ? type->GetExternalName() : std::string();
}

} // namespace bravel::compiler::model
