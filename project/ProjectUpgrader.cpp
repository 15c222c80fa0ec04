// The project upgrader: which slots of a project's version vector are
// behind, and the steps that bring the items of each slot's kind to the
// current format.
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/Definitions.h"
#include "foundation/BRClasses.h"
#include "foundation/LogFile.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/Messages.h"
#include "project/PageStates.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"

namespace bravel::project {

namespace {

namespace fs = std::filesystem;

// The exports the GUID support of the application database needs.
const std::vector<std::string> GuidFunctions = {"GenerateGUID", "GenerateGUIDEx", "GUIDToString", "StringToGUID",
                                                "EqualGUIDs"};

// The items of a kind, in list order.
std::vector<TBRProjectItem *> ItemsOfKind(TBRProject &project, int kind) {
  // The pointers are gathered before any work starts, so a step that changes the project's list
  // does not disturb the walk; the items themselves must outlive it.
  std::vector<TBRProjectItem *> items;
  TBRItemList &list = project.ItemList(ItemListIndex(kind));
  for (int i = 0; i < list.Count(); ++i)
    items.push_back(list.GetItem(i));
  return items;
}

// Rewrites the item in the current format: opened hidden, saved, closed.
void OpenSaveClose(TBRProjectItem &item, TItemOpenOptions options) {
  item.Open(true, options);
  // The result is held back until the item is closed, so a refused save does not leave the hidden
  // item open when the exception stops the upgrade.
  bool saved = item.Save();
  item.Close(false);
  if (!saved)
    throw rtl::Exception("\"" + item.GetName() + "\" could not be saved.");
}

// The server code starts again from the kind's source template.
void RenewServerCode(TBRProjectItem &item) {
  // Each successful CheckOut is paired with one CheckIn: CheckIn(false) after the change,
  // CheckIn(true) when an exception passes through.
  if (!item.Data->CheckOut(true, true))
    throw rtl::Exception("The record of \"" + item.GetName() + "\" is in use.");
  try {
    // An item without a server stream is left as it is and still checked in.
    if (foundation::TBRMemoryStream *stream = item.Data->GetEditStream(ssServer)) {
      stream->Clear();
      item.WriteSourceTemplateToStream(*stream, ssServer);
    }
  } catch (...) {
    item.Data->CheckIn(true);
    throw;
  }
  item.Data->CheckIn(false);
}

void ForEachTable(TBRProject &project, const std::function<void(TBRProjectItem &)> &step) {
  for (TBRProjectItem *table : ItemsOfKind(project, ikTable)) {
    // Lives for one pass of the loop, so each table shows its own message, which is hidden again
    // even when the step throws.
    TWaitMessage wait("Updating \"" + table->GetName() + "\". Please wait...");
    step(*table);
  }
}

// Copies the pictures of the old resource table into the resource folder.
void UpdateProjectRepository(TBRProject &project) {
  TWaitMessage wait("Loading resource table...");
  if (!project.Data->CheckOut(true, true))
    throw rtl::Exception("The project record is in use.");
  try {
    foundation::TXMLIniFile &config = *project.Data->GetConfig();
    std::string section = "PictureTable";
    // A count that is missing or not a number reads as 0, which sends the search on to the second
    // section name.
    int count = rtl::StrToIntDef(config.ReadString(section, "Count", "0"), 0);
    if (count == 0) {
      section = "Resource Repository";
      count = rtl::StrToIntDef(config.ReadString(section, "Count", "0"), 0);
    }
    fs::path projectFolder = fs::path(project.FileName).parent_path();
    fs::path target = project.GetResourceFolder(true);
    for (int n = 0; n < count; ++n) {
      std::string entry = config.ReadString(section, "Pic" + std::to_string(n), "");
      std::vector<std::string> fields;
      // Splits at "|" and keeps empty fields. "1|logo|pics\a.png" gives three fields; the second
      // is the name, the third the path, so pics/a.png below the project folder is copied as
      // logo.png. A missing entry gives one empty field and is skipped.
      for (size_t start = 0;;) {
        size_t bar = entry.find('|', start);
        fields.push_back(entry.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
          break;
        start = bar + 1;
      }
      if (fields.size() < 3)
        continue;
      std::string name = fields[1];
      fs::path path = rtl::StringReplace(fields[2], "\\", "/", rtl::rfReplaceAll);
      if (path.is_relative())
        path = projectFolder / path;
      if (name.find('.') == std::string::npos)
        name += path.extension().string();
      // The picture's name stays inside the resource folder.
      fs::path copy = (target / fs::path(name).filename()).lexically_normal();
      // The file calls report through this code instead of throwing, so one picture that is
      // missing or cannot be copied is reported and the loop goes on with the next.
      std::error_code error;
      if (!fs::is_regular_file(path, error)) {
        ProjectServices().WriteOutput("Cannot locate resource file \"" + path.string() + "\"");
        continue;
      }
      fs::create_directories(target, error);
      fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
      if (error)
        ProjectServices().ShowError(error.message());
    }
    config.EraseSection("PictureTable");
  } catch (...) {
    project.Data->CheckIn(true);
    throw;
  }
  project.Data->CheckIn(false);
}

} // namespace

// Slots 1 and 8 have exceptions for projects without an application database. For slot 1 only the
// step from 6 to 7 is waived, since it concerns the database alone; a stored 5 still counts as
// behind.
bool TProjectUpgrader::NeedsUpdate(TBRProject &project, int slot) {
  int stored = project.StoredVersion(slot), current = TBRProject::CurrentVersion(slot);
  if (stored >= current)
    return false;
  if (slot == 1 && current == 7 && stored == 6 && !project.UsesAppDatabase())
    return false;
  if (slot == 8 && !project.UsesAppDatabase())
    return false;
  return true;
}

// Reads the symbol tables of the ELF file without loading the library, so none of its code runs. A
// file that cannot be opened or parsed yields no names and so fails for a non-empty list.
bool TProjectUpgrader::LibraryExports(const std::string &fileName, const std::vector<std::string> &names) {
  if (elf_version(EV_CURRENT) == EV_NONE)
    return false;
  int file = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0)
    return false;
  std::set<std::string> defined;
  if (Elf *elf = elf_begin(file, ELF_C_READ, nullptr)) {
    for (Elf_Scn *section = elf_nextscn(elf, nullptr); section; section = elf_nextscn(elf, section)) {
      GElf_Shdr header;
      if (!gelf_getshdr(section, &header) || (header.sh_type != SHT_DYNSYM && header.sh_type != SHT_SYMTAB) ||
          header.sh_entsize == 0)
        continue;
      Elf_Data *data = elf_getdata(section, nullptr);
      // The zero entry size was ruled out above, as it would divide by zero here. A table of 240
      // bytes with entries of 24 holds 10 symbols.
      size_t count = data ? header.sh_size / header.sh_entsize : 0;
      for (size_t i = 0; i < count; ++i) {
        GElf_Sym symbol;
        // An undefined symbol is one the library imports, not one it offers.
        if (!gelf_getsym(data, int(i), &symbol) || symbol.st_shndx == SHN_UNDEF)
          continue;
        int binding = GELF_ST_BIND(symbol.st_info);
        if (GELF_ST_TYPE(symbol.st_info) != STT_FUNC || (binding != STB_GLOBAL && binding != STB_WEAK))
          continue;
        // For a symbol table, sh_link is the index of the section holding its names. The name is
        // copied into the set because the pointer belongs to the Elf handle ended below.
        if (const char *name = elf_strptr(elf, header.sh_link, symbol.st_name))
          defined.insert(name);
      }
    }
    elf_end(elf);
  }
  ::close(file);
  for (const std::string &name : names)
    if (!defined.count(name))
      return false;
  return true;
}

// A file set in FunctionLibraryFile wins, then the FIREBIRD variable if it is not empty, then the
// installed engine's folder. With FIREBIRD=/opt/firebird the library is looked for in
// /opt/firebird/UDF.
std::string TProjectUpgrader::GetFunctionLibraryFile() const {
  if (!FunctionLibraryFile.empty())
    return FunctionLibraryFile;
  const char *root = std::getenv("FIREBIRD");
  std::string folder = root && *root ? root : firebird::InstalledEngineFolder();
  return folder + "/UDF/" + firebird::UdfLibraryFileName;
}

// Returns 0 when nothing is behind, 1 when a slot is newer than this program knows, 3 when an
// update can run and 4 when the function library lacks the GUID exports; message is set only with
// 4.
int TProjectUpgrader::CheckProjectVersion(TBRProject &project, std::string &message) {
  bool update = false;
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
    // Newer beats older: one slot ahead refuses the project even if others need an update.
    if (project.StoredVersion(slot) > TBRProject::CurrentVersion(slot))
      return 1;
    update = update || NeedsUpdate(project, slot);
  }
  if (!update)
    return 0;
  // Asked before the update starts, because the slot 1 steps for versions below 7 declare
  // functions in or upgrade the application database.
  if (project.StoredVersion(1) < 7 && project.UsesAppDatabase() &&
      !LibraryExports(GetFunctionLibraryFile(), GuidFunctions)) {
    message = msg::UDFOutOfDate;
    return 4;
  }
  return 3;
}

void TProjectUpgrader::UpdateProject(TBRProject &project) {
  StepsRun.clear();
  // Name and log line are written before the work, so after an exception the last entry is the
  // step that failed.
  auto step = [&](const char *name, const std::function<void()> &work) {
    StepsRun.push_back(name);
    foundation::LogFile().WriteLine(std::string("Project update: ") + name);
    work();
  };
  auto forEach = [&](int kind, const std::function<void(TBRProjectItem &)> &work) {
    for (TBRProjectItem *item : ItemsOfKind(project, kind))
      work(*item);
  };
  // May be null; the steps that need the database then do nothing, but the slot is still marked
  // current.
  database::TDatabase *database = project.AppDatabase();
  // The same nine slots as in CheckProjectVersion, in working order: the table objects are
  // refreshed (8) before the tables are migrated (1), and tables come before queries, modules and
  // forms.
  for (int slot : {0, 9, 8, 1, 2, 6, 3, 4, 5}) {
    if (!NeedsUpdate(project, slot))
      continue;
    int stored = project.StoredVersion(slot);
    switch (slot) {
    case 0:
      if (stored < 2)
        step("TUpdateProjectRepository", [&] { UpdateProjectRepository(project); });
      break;
    case 9:
      if (stored < 4)
        step("TPagesUpdater", [&] {
          TOldPages pages;
          // The record is only read here, hence CheckIn(true). If the checkout is refused,
          // CreatePages still runs with whatever an unloaded TOldPages holds.
          if (project.Data->CheckOut(false, true)) {
            if (foundation::TXMLIniFile *config = project.Data->GetConfig())
              pages.LoadFromIni(*config, "");
            project.Data->CheckIn(true);
          }
          if (TProjectManager *manager = ProjectManager())
            pages.CreatePages(*manager, nullptr);
        });
      break;
    case 8:
      if (database)
        database->RefreshTableObjects();
      break;
    case 1:
      // The tests are separate, so an old project runs several steps in turn: a stored 1 runs V2,
      // V3, V4 and V5ToV7, a stored 5 only V5ToV7. A stored 6 runs V6ToV7 alone, as it fails every
      // "less than" test.
      if (stored < 2)
        step("TUpdateTableToV2", [&] {
          ForEachTable(project, [&](TBRProjectItem &table) {
            if (!database)
              return;
            database::TDBTableDefinition definition(database, table.GetName());
            database->LoadTableDefinition(definition, false, false);
            database->MigrateTableExtension(definition);
          });
        });
      if (stored < 3)
        step("TUpdateTableToV3", [&] { ForEachTable(project, RenewServerCode); });
      if (stored < 5)
        step("TUpdateTableToV4",
             [&] { ForEachTable(project, [](TBRProjectItem &table) { OpenSaveClose(table, 0); }); });
      if (stored == 6)
        step("TUpdateTableV6ToV7", [&] {
          if (database)
            database->UpgradeDatabase();
        });
      if (stored < 6)
        step("TUpdateTableV5ToV7", [&] {
          if (database)
            database->DeclareFunctions();
        });
      break;
    case 2:
      if (stored < 3)
        step("TUpdateQueryToV3", [&] { forEach(ikQuery, RenewServerCode); });
      if (stored < 4)
        step("TUpdateQueryToV4", [&] { forEach(ikQuery, [](TBRProjectItem &query) { OpenSaveClose(query, 0); }); });
      break;
    case 6:
      if (stored < 1)
        step("TUpdateModule",
             [&] { forEach(ikModule, [](TBRProjectItem &module) { OpenSaveClose(module, ooFullEditor); }); });
      break;
    case 3:
      // Needs no test of its own: NeedsUpdate has already found the slot behind, and any older
      // form version takes this same step.
      step("TUpdateFormToV12", [&] {
        forEach(ikForm, [](TBRProjectItem &form) {
          TWaitMessage wait("Updating form: " + form.GetName());
          OpenSaveClose(form, ooFullEditor);
        });
      });
      break;
    case 4:
      if (stored < 2)
        step("TUpdateReport", [&] { forEach(ikReport, [](TBRProjectItem &report) { OpenSaveClose(report, 0); }); });
      break;
    case 5:
      if (stored < 1)
        step("TUpdateWebMethod",
             [&] { forEach(ikWebMethod, [](TBRProjectItem &method) { OpenSaveClose(method, 0); }); });
      break;
    default:
      break;
    }
    // Set only after all steps of the slot have returned. If one throws, the slot keeps its old
    // version, and a later run repeats that slot from its first due step while finished slots are
    // passed over.
    project.SetStoredVersion(slot, TBRProject::CurrentVersion(slot));
  }
}

} // namespace bravel::project
