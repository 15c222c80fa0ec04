/*
 * Converts what an item's header or its loaded document objects hold into the plain structures the
 * inline code generators take. For a closed document, the header is first loaded into the same
 * list and group objects an open one supplies, then handed to the same converters, so both routes
 * follow one set of rules. Nothing is kept between calls; each function builds and returns a fresh
 * result.
 */
#include "apps/bravel/ItemSettings.h"

#include <string>

#include "compiler/codegen/DocumentCodeGenerators.h"
#include "designers/DocumentBands.h"
#include "platform/rtl/SysUtils.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"

namespace bravel::app {

namespace {

compiler::codegen::TInlineParameter InlineParameter(const foundation::TWebParameter &stored) {
  compiler::codegen::TInlineParameter parameter;
  parameter.Name = stored.Name();
  // An empty stored type or direction must not overwrite the default that the generator's
  // structure starts with.
  if (!stored.DataType().empty())
    parameter.DataType = stored.DataType();
  if (!stored.InOut().empty())
    parameter.InOut = stored.InOut();
  parameter.DefaultValue = stored.DefaultValue();
  parameter.Kind = stored.ParamKind();
  return parameter;
}

} // namespace

std::vector<compiler::codegen::TInlineParameter> WebMethodParameters(foundation::TXMLIniFile &header) {
  // The section name is plural but the parameter prefix is singular: a web macro's count is read
  // from "WebMacros", its first parameter under "WebMacroParam0". "WebServices" wins when both
  // sections exist.
  const std::string kind = header.SectionExists("WebServices") ? "WebService"
                           : header.SectionExists("WebMacros") ? "WebMacro"
                                                               : "WebMethod";
  std::vector<compiler::codegen::TInlineParameter> parameters;
  const int32_t count = header.ReadInteger(kind + "s", "WSParameterCount", 0);
  for (int32_t at = 0; at < count; ++at) {
    foundation::TWebParameter stored;
    stored.LoadFromIni(header, kind + "Param" + std::to_string(at));
    parameters.push_back(InlineParameter(stored));
  }
  return parameters;
}

std::vector<compiler::codegen::TInlineParameter> DocumentParameters(const foundation::TWebParameterList &list) {
  std::vector<compiler::codegen::TInlineParameter> parameters;
  // Null entries are skipped, so the result can be shorter than the list.
  for (int i = 0; i < list.Count(); ++i)
    if (const foundation::TWebParameter *stored = list[i])
      parameters.push_back(InlineParameter(*stored));
  return parameters;
}

std::array<compiler::codegen::TInlineGroup, 10>
DocumentGroups(const std::array<std::unique_ptr<designers::TDocumentGroup>, 10> &groups) {
  std::array<compiler::codegen::TInlineGroup, 10> result;
  for (const std::unique_ptr<designers::TDocumentGroup> &group : groups) {
    if (!group || group->Number < 0 || group->Number > 9 || group->DataField.empty())
      continue;
    // The group's own number picks the slot, not its place in the input; skipped levels keep a
    // default entry, and a repeated number overwrites the earlier one.
    compiler::codegen::TInlineGroup &level = result[size_t(group->Number)];
    level.GroupID = group->DataField;
    level.Descending = group->SortStyle == 1;
    // A stored value above 2 falls back to 0.
    level.KeepTogether = group->KeepTogether <= 2 ? group->KeepTogether : 0;
  }
  return result;
}

std::vector<compiler::codegen::TInlineParameter> StoredDocumentParameters(foundation::TXMLIniFile &header,
                                                                          bool form) {
  foundation::TWebParameterList list;
  list.LoadFromIni(header, "Document");
  if (form && header.ReadString("FastLookup", "DataSource", "").empty())
    for (const char *name : {"PageSize", "StartingOffset", "SQLFilter", "RecordCount", "UIDField"})
      for (int i = list.Count() - 1; i >= 0; --i)
        if (rtl::SameText(list[i]->Name(), name))
          list.Delete(i);
  return DocumentParameters(list);
}

std::array<compiler::codegen::TInlineGroup, 10> StoredDocumentGroups(foundation::TXMLIniFile &header) {
  std::array<std::unique_ptr<designers::TDocumentGroup>, 10> groups;
  for (size_t n = 0; n < groups.size(); ++n) {
    groups[n] = std::make_unique<designers::TDocumentGroup>(int32_t(n));
    groups[n]->LoadFrom(header);
  }
  return DocumentGroups(groups);
}

std::vector<std::string> QueryKeyFields(foundation::TXMLIniFile *header,
                                        const std::vector<compiler::codegen::TInlineColumn> &columns) {
  std::vector<std::string> keys;
  // The three sources are never mixed: a later one is tried only when the earlier gave no name.
  // Blank lines are dropped, so a count of 2 with both lines empty still falls through to the
  // columns.
  if (header) {
    const int32_t count = header->ReadInteger("Key Fields", "Count", 0);
    for (int32_t n = 0; n < count; ++n)
      if (std::string key = header->ReadString("Key Fields", "Line" + std::to_string(n), ""); !key.empty())
        keys.push_back(std::move(key));
  }
  if (!keys.empty())
    return keys;
  for (const compiler::codegen::TInlineColumn &column : columns)
    if (!column.Expression && rtl::SameText(column.SourceColumn, "BRN$GUID"))
      keys.push_back(column.Name);
  if (!keys.empty())
    return keys;
  for (const compiler::codegen::TInlineColumn &column : columns)
    if (!column.Expression && column.PrimaryKey)
      keys.push_back(column.Name);
  return keys;
}

} // namespace bravel::app
