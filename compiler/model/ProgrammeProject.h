// What a programme needs to know of the project it is built for: its name,
// options and items. The project layer implements it over its project
// object; tools and tests give small stand-ins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/catalog/VappType.h"

namespace bravel::compiler::model {

// One project item as the programmes see it.
struct TProgrammeItem {
  std::string Name;
  uint8_t Kind = 5;          // item kind (0 table ... 9 widget)
  uint8_t ModuleSide = 2;    // code modules: 0 server, 1 browser, 2 both
  uint8_t Language = 0;      // 0 Pascal, 1 Basic, 2 C#, 3 Java
  bool LooseFile = false;
  bool HasEditor = false;    // open in an editor
  std::string Description;
  std::string FirstURL;      // pages: the first URL
  std::string DataSource;    // forms and reports: the data source's name
  bool DataSourceIsQuery = false;
};

class TProgrammeProject {
public:
  virtual ~TProgrammeProject() = default;
  virtual std::string GetName() const = 0;
  virtual bool HasServerSide() const = 0;
  virtual runtime::TVappType GetVappType() const = 0;
  // "WIN32", "Linux", ...
  virtual std::string GetTargetPlatform() const = 0;
  // A project option by name ("MainFormName", "PlatformCompiler", ...);
  // empty when absent.
  virtual std::string GetOption(std::string_view name) const = 0;
  // The folder of the project file.
  virtual std::string GetProjectFolder() const = 0;
  // Every item, in the order of the project's item iterator.
  virtual std::vector<TProgrammeItem> GetItems() const = 0;
  // A module file of that name on the side's source search path: its item
  // kind and language. None by default.
  virtual bool FindModuleFile(std::string_view name, bool serverSide, uint8_t &kind, uint8_t &language) const {
    (void)name, (void)serverSide, (void)kind, (void)language;
    return false;
  }
  // When the source of a unit was last changed: the project item's time
  // for the project unit, the file's date for a module file on the search
  // path. False for the project's other items (they are judged by the
  // compiler cache alone) and for unknown names.
  virtual bool GetSourceTimeStamp(std::string_view name, bool serverSide, double &time) const {
    (void)name, (void)serverSide, (void)time;
    return false;
  }
  // The compiler cache lists the unit as out of date for the side.
  virtual bool IsMarkedOutOfDate(std::string_view name, bool serverSide) const {
    (void)name, (void)serverSide;
    return false;
  }

  // A project item of the side, or a source file on the side's search
  // path, bears that name. By default: an item or a module file.
  virtual bool SourceExists(std::string_view name, bool serverSide) const;
  // The source text of the unit of that name for the side: the project's
  // own name gives the side's main program, an item its source of that
  // side, else a module file on the search path. False when there is none.
  virtual bool GetSourceCode(std::string_view name, bool serverSide, std::string &text) const {
    (void)name, (void)serverSide, (void)text;
    return false;
  }
  // The folder of the source file of the unit of that name for the side;
  // its includes are looked up there first. The project's folder for a
  // source kept in the project (an item) and by default.
  virtual std::string GetSourceFolder(std::string_view name, bool serverSide) const {
    (void)name, (void)serverSide;
    return GetProjectFolder();
  }
  // The folders include files of the side may come from besides the unit's
  // own: the project's folder and the side's source search folders, all
  // absolute. The project's folder by default.
  virtual std::vector<std::string> GetIncludeFolders(bool serverSide) const {
    (void)serverSide;
    return {GetProjectFolder()};
  }
  // The folder of the text both sides of the framework include, absolute;
  // include files may come from there too. None by default.
  virtual std::string GetFrameworkSharedFolder() const { return {}; }
  // The module kind of the source of that name: 2 for forms, web methods,
  // the project and widgets, a code module's own kind, 0 for other items.
  virtual bool GetSourceModuleKind(std::string_view name, bool serverSide, uint8_t &kind) const {
    (void)name, (void)serverSide, (void)kind;
    return false;
  }

  // The code language of the project's own item (that of its "Vapp"
  // unit). By default the language of an item named as the project.
  virtual uint8_t GetProjectLanguage() const;
  // The project's build folder, with its path; the project's folder when
  // the project keeps no build folder of its own.
  virtual std::string GetBuildFolder() const { return GetProjectFolder(); }
  // The designed component data of the item (or module file) of that name,
  // and for a web document its document data lines. False when there is
  // no such source.
  virtual bool GetComponentData(std::string_view name, bool serverSide, std::string &data,
                                std::vector<std::string> &lines) const {
    (void)name, (void)serverSide, (void)data, (void)lines;
    return false;
  }
  // Keeps a generated source as a module record of the server (side 0) or
  // browser (side 1) side under name, with its number; side 2 keeps
  // nothing. Nothing by default.
  virtual void StoreGeneratedSource(uint8_t side, std::string_view name, const std::string &text,
                                    int32_t number) const {
    (void)side, (void)name, (void)text, (void)number;
  }

  // The item of that name (ignoring case); nil when none.
  const TProgrammeItem *FindItem(std::string_view name, std::vector<TProgrammeItem> &items) const;
};

} // namespace bravel::compiler::model
