// What the inline generators read of an item's stored header besides its
// design: shared by the main window's build and the build mode.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {
class TXMLIniFile;
class TWebParameterList;
} // namespace bravel::foundation

namespace bravel::compiler::codegen {
struct TInlineColumn;
struct TInlineGroup;
struct TInlineParameter;
} // namespace bravel::compiler::codegen

namespace bravel::designers {
class TDocumentGroup;
}

namespace bravel::app {

// A web method's parameters as its header stores them, under the word of
// the item's flavour ("WebService", "WebMacro", else "WebMethod").
std::vector<compiler::codegen::TInlineParameter> WebMethodParameters(foundation::TXMLIniFile &header);

// A form's or report's parameters as the generators take them (the
// document's built-in ones keep their kind 0).
std::vector<compiler::codegen::TInlineParameter> DocumentParameters(const foundation::TWebParameterList &list);

// The ten group levels of a document: a level's key is its data field,
// descending when its sort style is 1; a level without a data field has
// no group.
std::array<compiler::codegen::TInlineGroup, 10>
DocumentGroups(const std::array<std::unique_ptr<designers::TDocumentGroup>, 10> &groups);

// A closed form's or report's parameters and group levels as its record's
// header keeps them: the "Document" web parameter list (a form without a
// data source has no record paging) and the "DocumentGroup<n>" sections.
std::vector<compiler::codegen::TInlineParameter> StoredDocumentParameters(foundation::TXMLIniFile &header,
                                                                          bool form);
std::array<compiler::codegen::TInlineGroup, 10> StoredDocumentGroups(foundation::TXMLIniFile &header);

// A query's key fields: the names its header keeps under "Key Fields"
// ("Count", "Line" + n), else its columns whose source column is
// "BRN$GUID", else those whose source column belongs to the primary key.
std::vector<std::string> QueryKeyFields(foundation::TXMLIniFile *header,
                                        const std::vector<compiler::codegen::TInlineColumn> &columns);

} // namespace bravel::app
