// Named, typed parameters of web methods, queries, table fields, document
// data sources and smart-tag actions, and their lists kept in settings files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"

namespace bravel::foundation {

class TBRMemIniStream;

// Kinds of parameter; the numbers are stored in settings files.
inline constexpr uint8_t wpkDataSource = 0; // paging, view mode, filter ... of a document
inline constexpr uint8_t wpkMethod = 1;     // a web-method or action parameter
inline constexpr uint8_t wpkQuery = 2;      // a query parameter

// A set of kinds: bit n for kind n.
using TWebParameterKinds = uint32_t;
constexpr TWebParameterKinds WebParameterKindBit(uint8_t kind) { return TWebParameterKinds(1) << (kind & 31); }

// One parameter. Hint, ParamValues, SubItems and HasSubItems live only in
// memory; the other fields are stored. Main thread, like the items that own
// it.
class TWebParameter {
public:
  TWebParameter() = default;
  TWebParameter(const TWebParameter &) = delete;
  TWebParameter &operator=(const TWebParameter &) = delete;

  uint8_t ParamKind() const { return FParamKind; }
  void SetParamKind(uint8_t kind) { FParamKind = kind; }
  const std::string &Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  // "String", "Integer", "Double", "Currency", "Boolean", "Char", ... or the
  // name of another type.
  const std::string &DataType() const { return FDataType; }
  void SetDataType(std::string dataType) { FDataType = std::move(dataType); }
  // "In", "Out" or "In/Out".
  const std::string &InOut() const { return FInOut; }
  void SetInOut(std::string inOut) { FInOut = std::move(inOut); }
  const std::string &Description() const { return FDescription; }
  void SetDescription(std::string description) { FDescription = std::move(description); }
  // Shown by input controls as their hint in preference to Description.
  const std::string &Hint() const { return FHint; }
  void SetHint(std::string hint) { FHint = std::move(hint); }
  const std::string &DisplayValue() const { return FDisplayValue; }
  void SetDisplayValue(std::string displayValue) { FDisplayValue = std::move(displayValue); }
  // Used only inside TWebParameterList::MergeKind; 0 outside it.
  int32_t Marked() const { return FMarked; }
  void SetMarked(int32_t marked) { FMarked = marked; }
  bool DefaultValueSet() const { return FDefaultValueSet; }
  void SetDefaultValueSet(bool set) { FDefaultValueSet = set; }
  // Values offered for the parameter.
  rtl::TStringList &ParamValues() { return FParamValues; }
  const rtl::TStringList &ParamValues() const { return FParamValues; }
  rtl::TStringList &SubItems() { return FSubItems; }
  const rtl::TStringList &SubItems() const { return FSubItems; }
  bool HasSubItems() const { return FHasSubItems; }
  void SetHasSubItems(bool hasSubItems) { FHasSubItems = hasSubItems; }
  const std::string &DefaultValue() const { return FDefaultValue; }
  // Sets the value and DefaultValueSet.
  void SetDefaultValue(std::string value);

  // DefaultValue when not empty; else "0" for "Integer", "Double" and
  // "Currency", "false" for "Boolean", and empty for other types.
  std::string EffectiveDefaultValue() const;
  // "String", "Char", "WideChar", "PChar", "ShortString", "WideString" or
  // "PWideChar", ignoring case.
  bool IsStringType() const;

  // Absent keys keep the current values. A data-source parameter named
  // "RecordOffset" takes its newer name "StartingOffset".
  void LoadFromIni(TBRMemIniStream &ini, const std::string &section);
  // The keys "Name", "DataType", "DefaultValue", "InOut", "Description",
  // "DisplayValue", "DefaultValueSet" and "ParamKind", in this order.
  void SaveToIni(TBRMemIniStream &ini, const std::string &section) const;

private:
  uint8_t FParamKind = wpkMethod;
  std::string FName;
  std::string FDataType = "String";
  std::string FInOut = "In";
  std::string FDescription;
  std::string FHint;
  std::string FDisplayValue;
  int32_t FMarked = 0;
  bool FDefaultValueSet = false;
  rtl::TStringList FParamValues;
  rtl::TStringList FSubItems;
  bool FHasSubItems = false;
  std::string FDefaultValue;
};

// A new parameter with every field copied (the string lists by content).
std::unique_ptr<TWebParameter> CloneWebParameter(const TWebParameter &parameter);

// An ordered list that owns its parameters; the order is that of declaration
// and of storage. Stored under a prefix P as the section P + "WebParameters"
// with "ParameterCount", and one section P + "WebParameter" + index per
// parameter.
class TWebParameterList {
public:
  TWebParameterList() = default;
  TWebParameterList(const TWebParameterList &) = delete;
  TWebParameterList &operator=(const TWebParameterList &) = delete;

  int Count() const { return int(FItems.size()); }
  TWebParameter *Items(int index) const { return FItems[size_t(index)].get(); }
  TWebParameter *operator[](int index) const { return Items(index); }
  // Appends the parameter and answers it.
  TWebParameter *Add(std::unique_ptr<TWebParameter> parameter);
  // Removes and frees the parameter at the index.
  void Delete(int index);
  void Clear();

  // The first parameter of the name, ignoring case, or nullptr.
  TWebParameter *FindByName(const std::string &name) const;
  // The parameter of that name when there is one, unchanged; otherwise a new
  // one with these fields (the default value set only when not empty),
  // appended.
  TWebParameter *AddParameter(uint8_t kind, const std::string &name, const std::string &dataType,
                              const std::string &inOut, const std::string &defaultValue,
                              const std::string &description, const std::string &hint);
  // Appends clones of the other list's parameters of those kinds, in order,
  // whether or not their names are here already.
  void AddParametersOfKind(const TWebParameterList &other, TWebParameterKinds kinds);
  // Makes the parameters of the kind follow the names of the other list,
  // keeping their own settings: names new here are appended as clones,
  // parameters of the kind that the other list lacks are removed, and
  // parameters of other kinds stay as they are.
  void MergeKind(const TWebParameterList &other, uint8_t kind);
  // For each parameter of the other list with a default value set, the
  // parameter of the same name here takes its default value and
  // description.
  void CopyDefaultValues(const TWebParameterList &other);
  // True when every parameter has its default value set (so for no
  // parameters).
  bool AllDefaultsSet() const;

  void LoadFromIni(TBRMemIniStream &ini, const std::string &prefix);
  // Erases the sections of the list stored before, so none of a longer old
  // list stays.
  void SaveToIni(TBRMemIniStream &ini, const std::string &prefix) const;

private:
  std::vector<std::unique_ptr<TWebParameter>> FItems;
};

} // namespace bravel::foundation
