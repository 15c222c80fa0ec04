// Project templates: ready-made projects in the templates folder, copied
// into a new project under the new project's name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::project {

// A template that is missing, or has no project for the chosen dialect.
class ETemplateError : public rtl::Exception {
public:
  using Exception::Exception;
};

// One template: its settings file "<name>.BRTemplate" (INI syntax, section
// "General") and the folder of the same base name beside it.
class TTemplate {
public:
  TTemplate(std::string folder, std::string fileName);
  ~TTemplate();

  std::string GetName() const;
  // The settings file's name without folder and extension, plus "/".
  std::string GetFolderName() const;
  // The project file for dialect 0-3 ("Pascal", "Basic", "CSharp", "Java");
  // empty when the template has none.
  std::string GetLanguageFile(int language) const;
  std::string GetLanguageDir(int language) const;
  // 2 for a package template, else 1.
  int GetProjectKind() const;
  int GetPlatformCount() const;
  void GetPlatform(int index, std::string &name, std::string &pageImage) const;

  const std::string FileName;

private:
  std::string FFolder;
  std::unique_ptr<foundation::TBRMemIniStream> FIniFile;
};

// The templates of one templates folder, read once. TemplateManager() is the
// environment's, on the system folder's "Templates". Main thread.
class TTemplateManager {
public:
  explicit TTemplateManager(std::string folder);

  const std::vector<std::unique_ptr<TTemplate>> &Templates() const { return FTemplates; }
  // Same name without regard to case and same kind; nullptr when none.
  TTemplate *FindTemplate(const std::string &name, int projectKind) const;
  // Copies the template's project for the dialect into the folder of
  // fileName under fileName's base name. A missing template or dialect
  // raises ETemplateError before anything is created.
  void CreateProjectFromTemplate(const std::string &fileName, const std::string &templateName, int projectKind,
                                 int language, bool keepSamples);

private:
  std::string FFolder;
  std::vector<std::unique_ptr<TTemplate>> FTemplates;
};

TTemplateManager &TemplateManager();

// Copies every file below the template project's folder (subfolders whose
// name begins with "." and the page pictures are left out) into destDir,
// renaming what carries sourceName ("Default.bvp", "_DefaultBuild/") after
// destName; sample pages and forms ("*_Sample.bpg", "*_Sample.bfr") only
// with keepSamples; the copied designs then lose every control's hyperlink
// to a page left out.
void BuildFromTemplate(const std::string &sourceDir, const std::string &sourceName, const std::string &destDir,
                       const std::string &destName, bool keepSamples);

// The checks of a new project's file name; false with the reason.
bool CheckNewProjectFileName(const std::string &fileName, std::string &message);

} // namespace bravel::project
