// Web parameters and their lists.
#include "foundation/WebParameterList.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::foundation {

namespace {

// Keeps web parameters in an owning list, merges lists by name and stores them in an ini stream.
// Names and data types are compared without regard to case. A parameter's default value is paired
// with a flag that tells whether it was set, and copying and checking defaults rely on that flag
// rather than on the text. In the stream a count section tells how many numbered sections follow,
// so saving reads the old count before writing the new one.
bool IsOneOf(const std::string &text, std::initializer_list<const char *> names) {
  for (const char *name : names)
    if (rtl::SameText(text, name))
      return true;
  return false;
}

// Indexes start at 0, so the first section is "WebParameter0"; the count section ends in "s"
// instead of a number and cannot collide with one.
std::string ParameterSection(const std::string &prefix, int index) {
  return prefix + "WebParameter" + rtl::IntToStr(index);
}

std::string CountSection(const std::string &prefix) { return prefix + "WebParameters"; }

constexpr char CountKey[] = "ParameterCount";

} // namespace

// Even an empty value raises the flag, so "set to empty" stays distinct from "never set".
void TWebParameter::SetDefaultValue(std::string value) {
  FDefaultValue = std::move(value);
  FDefaultValueSet = true;
}

// Looks at the text and not at the flag: an "Integer" parameter deliberately set to empty still
// gives "0".
std::string TWebParameter::EffectiveDefaultValue() const {
  if (!FDefaultValue.empty())
    return FDefaultValue;
  if (IsOneOf(FDataType, {"Integer", "Double", "Currency"}))
    return "0";
  if (rtl::SameText(FDataType, "Boolean"))
    return "false";
  return {};
}

bool TWebParameter::IsStringType() const {
  return IsOneOf(FDataType, {"String", "Char", "WideChar", "PChar", "ShortString", "WideString", "PWideChar"});
}

void TWebParameter::LoadFromIni(TBRMemIniStream &ini, const std::string &section) {
  FName = ini.ReadString(section, "Name", FName);
  FDataType = ini.ReadString(section, "DataType", FDataType);
  FDefaultValue = ini.ReadString(section, "DefaultValue", FDefaultValue);
  FInOut = ini.ReadString(section, "InOut", FInOut);
  FDescription = ini.ReadString(section, "Description", FDescription);
  FDisplayValue = ini.ReadString(section, "DisplayValue", FDisplayValue);
  FDefaultValueSet = ini.ReadBool(section, "DefaultValueSet", FDefaultValueSet);
  // The cast keeps the low 8 bits, so a stored 257 is read as 1.
  FParamKind = uint8_t(ini.ReadInteger(section, "ParamKind", FParamKind));
  // Needs both the name and the kind, so it runs after they are read. Other kinds may keep the
  // name "RecordOffset", and the next save writes the new name.
  if (FParamKind == wpkDataSource && rtl::SameText(FName, "RecordOffset"))
    FName = "StartingOffset";
}

void TWebParameter::SaveToIni(TBRMemIniStream &ini, const std::string &section) const {
  ini.WriteString(section, "Name", FName);
  ini.WriteString(section, "DataType", FDataType);
  ini.WriteString(section, "DefaultValue", FDefaultValue);
  ini.WriteString(section, "InOut", FInOut);
  ini.WriteString(section, "Description", FDescription);
  ini.WriteString(section, "DisplayValue", FDisplayValue);
  ini.WriteBool(section, "DefaultValueSet", FDefaultValueSet);
  ini.WriteInteger(section, "ParamKind", FParamKind);
}

std::unique_ptr<TWebParameter> CloneWebParameter(const TWebParameter &parameter) {
  auto clone = std::make_unique<TWebParameter>();
  clone->SetParamKind(parameter.ParamKind());
  clone->SetName(parameter.Name());
  clone->SetDataType(parameter.DataType());
  clone->SetInOut(parameter.InOut());
  clone->SetDescription(parameter.Description());
  clone->SetHint(parameter.Hint());
  clone->SetDisplayValue(parameter.DisplayValue());
  clone->SetMarked(parameter.Marked());
  clone->SetDefaultValue(parameter.DefaultValue());
  // Must follow SetDefaultValue, which turns the flag on; in the other order every clone would
  // claim to have its default set.
  clone->SetDefaultValueSet(parameter.DefaultValueSet());
  clone->ParamValues().Assign(parameter.ParamValues());
  clone->SubItems().Assign(parameter.SubItems());
  clone->SetHasSubItems(parameter.HasSubItems());
  return clone;
}

// The list holds pointers, so the returned address stays valid while the list grows, until the
// parameter is deleted or the list is cleared.
TWebParameter *TWebParameterList::Add(std::unique_ptr<TWebParameter> parameter) {
  FItems.push_back(std::move(parameter));
  return FItems.back().get();
}

void TWebParameterList::Delete(int index) { FItems.erase(FItems.begin() + index); }

void TWebParameterList::Clear() { FItems.clear(); }

TWebParameter *TWebParameterList::FindByName(const std::string &name) const {
  for (const auto &parameter : FItems)
    if (rtl::SameText(parameter->Name(), name))
      return parameter.get();
  return nullptr;
}

TWebParameter *TWebParameterList::AddParameter(uint8_t kind, const std::string &name, const std::string &dataType,
                                               const std::string &inOut, const std::string &defaultValue,
                                               const std::string &description, const std::string &hint) {
  // The name alone decides: an existing parameter is returned even if its kind or data type
  // differs from the arguments.
  if (TWebParameter *existing = FindByName(name))
    return existing;
  auto parameter = std::make_unique<TWebParameter>();
  parameter->SetParamKind(kind);
  parameter->SetName(name);
  parameter->SetDataType(dataType);
  parameter->SetInOut(inOut);
  // Calling the setter with an empty text would mark the default as set, and AllDefaultsSet would
  // then count it.
  if (!defaultValue.empty())
    parameter->SetDefaultValue(defaultValue);
  parameter->SetDescription(description);
  parameter->SetHint(hint);
  return Add(std::move(parameter));
}

void TWebParameterList::AddParametersOfKind(const TWebParameterList &other, TWebParameterKinds kinds) {
  // Counted first: the other list may be this one.
  const int count = other.Count();
  for (int i = 0; i < count; ++i)
    if (kinds & WebParameterKindBit(other.Items(i)->ParamKind()))
      Add(CloneWebParameter(*other.Items(i)));
}

// Works by mark and sweep: marks are cleared, parameters named in the other list are marked,
// unmarked ones of the kind are deleted, and the marks are cleared again. With A and B here and B
// and C wanted, all of the kind, the result is B, C, and B keeps its settings.
void TWebParameterList::MergeKind(const TWebParameterList &other, uint8_t kind) {
  for (const auto &parameter : FItems)
    parameter->SetMarked(0);
  for (int i = 0; i < other.Count(); ++i) {
    const TWebParameter &wanted = *other.Items(i);
    TWebParameter *found = FindByName(wanted.Name());
    // A clone keeps its own kind, which may differ from the kind being merged.
    if (!found)
      Add(CloneWebParameter(wanted))->SetMarked(1);
    else if (found->ParamKind() == kind)
      found->SetMarked(1);
  }
  // Runs backwards so that a deletion shifts only entries already visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->ParamKind() == kind && Items(i)->Marked() == 0)
      Delete(i);
  for (const auto &parameter : FItems)
    parameter->SetMarked(0);
}

void TWebParameterList::CopyDefaultValues(const TWebParameterList &other) {
  for (int i = 0; i < other.Count(); ++i) {
    const TWebParameter &source = *other.Items(i);
    // The flag is tested, not the text, so a default deliberately set to empty is copied too, and
    // the target becomes marked as set.
    if (!source.DefaultValueSet())
      continue;
    if (TWebParameter *target = FindByName(source.Name())) {
      target->SetDefaultValue(source.DefaultValue());
      target->SetDescription(source.Description());
    }
  }
}

bool TWebParameterList::AllDefaultsSet() const {
  for (const auto &parameter : FItems)
    if (!parameter->DefaultValueSet())
      return false;
  return true;
}

void TWebParameterList::LoadFromIni(TBRMemIniStream &ini, const std::string &prefix) {
  Clear();
  const int count = ini.ReadInteger(CountSection(prefix), CountKey, 0);
  // Each parameter starts from its initial values, so a missing section still gives an entry: no
  // name, type "String", direction "In". A missing or negative count gives an empty list.
  for (int i = 0; i < count; ++i) {
    auto parameter = std::make_unique<TWebParameter>();
    parameter->LoadFromIni(ini, ParameterSection(prefix, i));
    Add(std::move(parameter));
  }
}

void TWebParameterList::SaveToIni(TBRMemIniStream &ini, const std::string &prefix) const {
  // The old count must be read before it is overwritten below. Going from 5 parameters to 3,
  // sections 0 to 4 are erased and 0 to 2 written anew; otherwise 3 and 4 would remain in the
  // stream.
  const int stored = ini.ReadInteger(CountSection(prefix), CountKey, 0);
  for (int i = 0; i < stored; ++i)
    ini.EraseSection(ParameterSection(prefix, i));
  ini.WriteInteger(CountSection(prefix), CountKey, Count());
  for (int i = 0; i < Count(); ++i)
    Items(i)->SaveToIni(ini, ParameterSection(prefix, i));
}

} // namespace bravel::foundation
