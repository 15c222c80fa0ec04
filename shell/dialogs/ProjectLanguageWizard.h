// Converting the open project in place into another code language: its
// items' server and browser code printed again from the bound programmes,
// their language switched; and the query-value encoding of web requests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "project/Wizard.h"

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

// The target language of a conversion (0 Pascal, 1 Basic, 2 C#, 3 Java).
class TExportProjectLangData : public project::TWizardData {
public:
  int Language = 1;
};

// "Convert To Language": the language page, the compilation page (left
// forwards only once the saved project compiles) and the last page; Finish
// closes the documents, converts every item and compiles again. Made,
// executed once and freed by its caller; main thread.
class TExportProjectLangWizard : public project::TWizard {
public:
  explicit TExportProjectLangWizard(project::TBRProject &project);
  ~TExportProjectLangWizard() override;

  bool Execute(int startPage = 0) override;
  void DoFinish() override;
  // Saves the documents and compiles the project; the failure is shown.
  bool CompileProject();
  TExportProjectLangData &LangData() { return FLangData; }

protected:
  // The wizard's window, titled "Convert Language".
  std::unique_ptr<project::TWizardWindow> CreateForm() override;

public:

  project::TBRProject &Project;
  bool Compiled = false;
  bool Converted = false;

private:
  TExportProjectLangData FLangData;
  std::unique_ptr<project::TProjectConverter> FConverter;
};

// The whole command: the wizard on the open project; failures are shown.
// True when the project was converted.
bool ShowExportProjectLangWizard();

} // namespace bravel::shell::dialogs
