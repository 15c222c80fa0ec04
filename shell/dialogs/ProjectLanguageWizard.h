// Converting the open project in place into another code language: its
// items' server and browser code printed again from the bound programmes,
// their language switched; and the query-value encoding of web requests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bravel::project {
class TBRProject;
class TProjectConverter;
} // namespace bravel::project

namespace bravel::shell::dialogs {

// Percent-encoding of a query value: letters, digits and "!$'()*-.@_" stay,
// a blank becomes "+", every other byte "%" and two lower-case hex digits.
std::string EncodeQueryValue(std::string_view text);

// The line put in front of the code of an item whose unit no programme
// holds: "'" (Basic) or "//" and "Unit NAME not converted. ...".
std::string NotConvertedLine(const std::string &itemName, int targetLanguage);

// The drop-down's entries and their language codes.
struct TLanguageChoice {
  const char *Caption;
  int Language;
};
inline constexpr TLanguageChoice LanguageChoices[] = {{"Bravel Basic", 1}, {"Bravel Java", 3}, {"Bravel C#", 2}};

// The conversion of a compiled project: every item (the project's own, then
// tables, queries, pages, reports, forms, modules, web methods and widgets)
// gets its printed code and the target language. Every item's new code is
// printed before any is written; a failure while writing puts every item
// written so far back as it was. Returns false with the reason in error.
// Editors must be closed. Main thread.
bool ConvertProjectItems(project::TBRProject &project, project::TProjectConverter &converter, int targetLanguage,
                         std::string &error, std::vector<std::string> &notConverted);

// The whole command: asks for the language, saves and closes the
// documents, compiles, converts, compiles again; failures are shown.
// True when the project was converted.
bool ShowExportProjectLangWizard();

} // namespace bravel::shell::dialogs
