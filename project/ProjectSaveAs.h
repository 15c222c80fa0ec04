// Saving a project under a new project file name, with its side files and
// folders, and converting the code of its items into another dialect on the
// way. A project of the folder store keeps its items in "_<project> Source";
// a project of a source folder has its units beside its project file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bravel::database {
class TStorageRecord;
}

namespace bravel::project {

class TBRProject;

// Raised with the text shown to the user; nothing of the target was made
// when conversion was refused before copying.
class EProjectSaveAs : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The code of one item of the copied project.
struct TSaveAsItem {
  std::string Name;
  std::string FileName;
  int Language = 0;
  std::string ServerCode;
  std::string BrowserCode;
  // The item's kind by its record's file (ikNone for the project's own
  // record), its design (the component stream of a form, report or widget),
  // its description and the data source its header names.
  int Kind = 0;
  std::string Design;
  std::string Description;
  std::string DataSource;
};

// The items stored in a folder store's source folder ("_<project> Source")
// with their code and design, in file-name order; an item without a language has
// defaultLanguage. Files that are no item records are passed over.
std::vector<TSaveAsItem> ReadStoredItems(const std::string &sourceFolder, int defaultLanguage);

// Whether a project's own code is a program ("program" or "library" its
// first word after blanks and comments), as a project kept beside loose
// units has; a project's record otherwise holds its application unit,
// "<program name>Vapp".
bool HoldsProgram(const std::string &code);

// Compiles a project's items and prints their units in another dialect.
// The project layer knows no compiler: the compiler side (or a tool)
// installs one.
class TProjectConverter {
public:
  virtual ~TProjectConverter() = default;
  // Loads and binds both sides of every item; false when the project has
  // compilation errors.
  virtual bool Compile(const std::vector<TSaveAsItem> &items) = 0;
  // The unit of the item's side printed in the language; false when the
  // unit is not in the programme or cannot be printed.
  virtual bool PrintUnit(const std::string &name, bool serverSide, int targetLanguage, std::string &text) = 0;
};

class TProjectSaveAs {
public:
  // projectFile: the project's file; projectLanguage: its code language;
  // newFileName: the chosen file; targetLanguage: 0 Pascal, 1 Basic, 2 C#.
  TProjectSaveAs(std::string projectFile, int projectLanguage, std::string newFileName, int targetLanguage);

  // The whole command; raises EProjectSaveAs with the user's text. The
  // project is compiled before anything is copied, so that a project with
  // errors leaves no target behind and its own items untouched.
  void Execute(TProjectConverter *converter);

  // The copy steps: a file of the project's folder into the new folder,
  // its name's old base replaced; a folder likewise, refused when the
  // target exists (an existing folder is never removed).
  void CopyProjectFile(const std::string &fileName);
  void CopyProjectFolder(const std::string &folderName);
  void CopyProjectFiles(bool withProjectFile);
  // The items of the new project's source folder with their code.
  std::vector<TSaveAsItem> ReadItems(const std::string &sourceFolder) const;
  // The units of a source-folder project: the files of a dialect beside the
  // project file, the project's own source named after it. The "Search"
  // folders belong to the outside compiler and are not the project's.
  std::vector<TSaveAsItem> ReadFolderItems() const;
  // One item file: its language set and each code stream replaced by the
  // printed text; an item a side of which cannot be printed is left as it
  // is and named in NotConverted.
  void ConvertItem(const TSaveAsItem &item, TProjectConverter &converter);

  const std::string &NewFolder() const { return FNewFolder; }
  // The project file written: the chosen name, or for a one-file project
  // saved under another name the folder store's file of that name.
  const std::string &NewFileName() const { return FNewFileName; }
  const std::vector<std::string> &NotConverted() const { return FNotConverted; }

private:
  // The record's code streams printed in the target language and its
  // language changed; false (nothing changed) when a side cannot be
  // printed. The project's record keeps its program.
  bool ConvertRecord(database::TStorageRecord &record, const std::string &name, bool projectRecord,
                     TProjectConverter &converter);
  // The project manager's open project when it is the project saved.
  TBRProject *OpenProjectOfFile() const;
  // A one-file (database) store project, the open one: its store copied
  // into a folder store at the new name by the project manager, or its
  // items converted in place.
  void SaveDatabaseProject(bool sameFile, bool sameLanguage, TProjectConverter *converter);
  // Each item of the open project (and its own record) checked out,
  // converted and checked in; open code views reload the converted code.
  void ConvertOpenProjectItems(TBRProject &project, TProjectConverter &converter);
  void SaveFolderProject(const std::vector<TSaveAsItem> &items, TProjectConverter *converter);
  // The project file, the folders its options name relative to the
  // project kept the same folders from the new place.
  void CopyFolderProjectFile();
  // A folder an option names, "Search" entries separated by ";": a
  // relative one made the same folder from the new project's place.
  std::string SameFolders(const std::string &folders) const;
  // The copied project's record (a folder store's) with its "Search" and
  // "QKLRoot" folders kept the same folders.
  void KeepRecordFolders(const std::string &recordFile) const;
  std::string FProjectFile;
  std::string FProjectFolder;
  int FProjectLanguage;
  std::string FNewFileName;
  std::string FNewFolder;
  std::string FOldBaseName;
  std::string FNewBaseName;
  int FTargetLanguage;
  std::vector<std::string> FNotConverted;
};

} // namespace bravel::project
