/*
 * Puts the pictures of the navigation buttons that a project's forms use into the program being
 * built. A table of button sets is kept for the open project: it is created and loaded when the
 * project opens, and dropped when it closes. During a build, an action on the main thread picks
 * the table and the forms' bar descriptions from the open project, the project manager's project
 * or the project file, in that order. It marks the used sets, adds their pictures to the
 * resources, and saves the table back only for the open project.
 */
#include "apps/bravel/NavigationResources.h"

#include <filesystem>
#include <memory>

#include "compiler/build/BuildTasks.h"
#include "compiler/codegen/ResourceGenerator.h"
#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/NavigationButtons.h"
#include "designers/DesignedForm.h"
#include "foundation/MainThread.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "themes/raster/Bitmap32.h"

namespace bravel::app {

namespace fs = std::filesystem;

namespace {

constexpr char BarsSection[] = "NavigationBars";

// The open project's table and the project it belongs to.
struct TOpenTable {
  // Not owned, unlike the table. Both are set when a project opens and cleared when it closes.
  project::TBRProject *Project = nullptr;
  std::unique_ptr<controls::TNavigationButtonTable> Table;
};
TOpenTable &OpenTable() {
  static TOpenTable table;
  return table;
}

// Adds exactly two entries, the footer's before the header's; a missing key adds an empty text.
void ReadBars(foundation::TBRMemIniStream &settings, std::vector<std::string> &bars) {
  for (const char *key : {"FooterNavigationBar", "HeaderNavigationBar"})
    bars.push_back(settings.ReadString(BarsSection, key, ""));
}

// The footer's and then the header's bar of an open design; false when
// the design has neither band.
bool ReadDesignBars(controls::TBRWinContainer &root, std::vector<std::string> &bars) {
  const controls::TWebBand *header = nullptr, *footer = nullptr;
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *band = dynamic_cast<const controls::TWebBand *>(root.Components(i))) {
      // The first band of each type counts, and only the root's direct components are searched.
      if (band->BandTypeValue() == controls::btDocumentFooter && !footer)
        footer = band;
      else if (band->BandTypeValue() == controls::btDocumentHeader && !header)
        header = band;
    }
  for (const controls::TWebBand *band : {footer, header})
    if (band)
      bars.push_back(band->NavigationBar());
  // False tells the caller to fall back on the form's stored settings.
  return header || footer;
}

// The bars of the open project's forms: from the form's open designer,
// else from the form's stored settings.
std::vector<std::string> StoredProjectBars(project::TBRProject &project) {
  std::vector<project::TBRProjectItem *> items;
  project.CollectItems(items);
  std::vector<std::string> bars;
  for (project::TBRProjectItem *item : items) {
    if (item->Kind != project::ikForm)
      continue;
    // An open design comes first because it can hold changes that are not stored yet. When it
    // yields bars, the stored copy is skipped, so that no form is counted twice.
    if (auto *form = dynamic_cast<designers::TBRDesignedForm *>(item); form && form->Surface())
      if (controls::TBRWinContainer *root = form->Surface()->DesignRoot(); root && ReadDesignBars(*root, bars))
        continue;
    if (item->Data)
      if (foundation::TXMLIniFile *header = item->Data->GetHeader())
        ReadBars(*header, bars);
  }
  return bars;
}

bool SameFile(const std::string &a, const std::string &b) {
  std::error_code error;
  // Equal texts settle it quickly; otherwise the file system decides, so two spellings of one path
  // still match. An empty path matches nothing, and an error counts as different.
  return !a.empty() && !b.empty() && (a == b || fs::equivalent(a, b, error));
}

// Collects the sets the project's bars use and hands their pictures to the
// resources; runs on the main thread, which owns the open project's table.
class TAddNavigationPictures final : public foundation::TMainThreadAction {
public:
  TAddNavigationPictures(const compiler::build::TBuildTarget &target, compiler::codegen::TResourceGenerator &resources)
      : FTarget(target), FResources(resources) {}
  std::vector<std::string> Messages;

  void Execute() override {
    TOpenTable &open = OpenTable();
    controls::TNavigationButtonTable local;
    controls::TNavigationButtonTable *table = &local;
    std::vector<std::string> bars;
    // The open project's table is used only when the build is for that same file; a build of
    // another project must not mark or change its sets.
    const bool stored = open.Project && open.Table && SameFile(open.Project->FileName, FTarget.ProjectFile);
    project::TBRProject *manager = project::ProjectManager() ? project::ProjectManager()->Project : nullptr;
    if (stored) {
      table = open.Table.get();
      bars = StoredProjectBars(*open.Project);
    } else if (manager && SameFile(manager->FileName, FTarget.ProjectFile)) {
      // The build mode's project, opened without the environment's
      // observers: its table is read from its record as the window reads it.
      if (manager->Data) {
        // The check-in is made only if this check-out succeeded, so that every check-in has its
        // own check-out.
        const bool checkedOut = manager->Data->CheckOut(false, true);
        if (foundation::TXMLIniFile *config = manager->Data->GetConfig())
          local.LoadFromSettings(*config);
        if (checkedOut)
          manager->Data->CheckIn(true);
      }
      bars = StoredProjectBars(*manager);
    } else {
      // Only a .bvp file, in upper or lower case, is read for its button table; for others the
      // local table keeps its initial content. The bars are collected in either case.
      if (rtl::SameText(fs::path(FTarget.ProjectFile).extension().string(), ".bvp")) {
        foundation::TBRMemIniStream settings;
        settings.SetText(rtl::ReadFileBytes(FTarget.ProjectFile));
        local.LoadFromSettings(settings);
      }
      bars = ProjectFileBarSettings(FTarget.ProjectFile);
    }
    // The used sets must be known before their pictures are added.
    table->CollectUsed(bars);
    table->AddResources(
        [this](const std::string &name, const controls::TBitmap32 &picture) {
          FResources.AddStream(compiler::codegen::TVappResourceKind::rkImage, false,
                               themes::raster::EncodePng(picture), name);
        },
        [this](const std::string &text) { Messages.push_back(text); });
    // Trimming follows the handing over, so it can't take away a picture that this build still
    // needs.
    table->TrimToLimit();
    // Only the open project's table is written back. The local one served this build alone and is
    // discarded.
    if (stored && open.Project->Data) {
      const bool checkedOut = open.Project->Data->CheckOut(true, true);
      if (foundation::TXMLIniFile *config = open.Project->Data->GetConfig())
        table->SaveToSettings(*config);
      if (checkedOut)
        open.Project->Data->CheckIn(false);
    }
  }

private:
  // Held by reference, so the target and the resources must outlive the action.
  const compiler::build::TBuildTarget &FTarget;
  compiler::codegen::TResourceGenerator &FResources;
};

void AddNavigationPictures(compiler::build::TCompilationRun &run, const compiler::build::TBuildTarget &target,
                           compiler::codegen::TResourceGenerator &resources) {
  TAddNavigationPictures action(target, resources);
  foundation::RunInMainThread(action);
  // Messages are gathered during the main thread's work and shown here afterwards, by the caller
  // of the action.
  for (const std::string &text : action.Messages)
    run.DisplayMessage(text);
}

class TNavigationResources final : public compiler::build::TBuildResources {
public:
  void AddBuildResources(compiler::build::TCompilationRun &run, const compiler::build::TBuildTarget &target,
                         compiler::codegen::TResourceGenerator &resources) override {
    AddNavigationPictures(run, target, resources);
  }
};

// Registered by address, so it has to exist for as long as the service is registered.
TNavigationResources GNavigationResources;

} // namespace

foundation::TStartupStep NavigationResourcesStep() {
  return {"NavigationResources",
          [] { foundation::RegisterService<compiler::build::TBuildResources>(&GNavigationResources); },
          [] {
            // The service goes first, so that no build asks for a table being removed; then the
            // shared pointer is cleared before the table it points to is destroyed.
            foundation::UnregisterService<compiler::build::TBuildResources>(&GNavigationResources);
            controls::SetProjectNavigationButtons(nullptr);
            OpenTable() = {};
          },
          {}};
}

void NavigationProjectOpened(project::TBRProject &project) {
  project::TWaitMessage wait("Loading navigation buttons...");
  TOpenTable &open = OpenTable();
  open.Project = &project;
  open.Table = std::make_unique<controls::TNavigationButtonTable>();
  // Hands out a plain pointer while the table stays owned here, which is why closing must reset
  // it. The settings loaded below go into this same table.
  controls::SetProjectNavigationButtons(open.Table.get());
  if (project.Data) {
    // A read-only copy reads the settings when the cache holds none.
    const bool checkedOut = project.Data->CheckOut(false, true);
    if (foundation::TXMLIniFile *config = project.Data->GetConfig())
      open.Table->LoadFromSettings(*config);
    if (checkedOut)
      project.Data->CheckIn(true);
  }
}

void NavigationProjectClosed(project::TBRProject &project) {
  TOpenTable &open = OpenTable();
  // Closing any project other than the one whose table is held must leave that table alone.
  if (open.Project != &project)
    return;
  // The shared pointer is cleared before the table is freed, so that it never points to a deleted
  // table.
  controls::SetProjectNavigationButtons(nullptr);
  open.Table.reset();
  open.Project = nullptr;
}

// Reads the bars straight from the files, for a project that is not open. A missing project file
// gives an empty list.
std::vector<std::string> ProjectFileBarSettings(const std::string &projectFile) {
  std::vector<std::string> bars;
  std::error_code error;
  if (!fs::is_regular_file(projectFile, error))
    return bars;
  foundation::TBRMemIniStream settings;
  settings.SetText(rtl::ReadFileBytes(projectFile));
  rtl::TStringList items;
  settings.ReadSectionValues("Items", items);
  const fs::path folder = fs::path(projectFile).parent_path();
  for (int i = 0; i < items.Count(); ++i) {
    const std::string line = items[i];
    const size_t equals = line.find('=');
    // Each entry is a name, an equals sign and the item's kind number. Entries without the sign,
    // with a kind that is no number, or of a kind other than form are skipped.
    if (equals == std::string::npos || rtl::StrToIntDef(rtl::Trim(line.substr(equals + 1)), -1) != project::ikForm)
      continue;
    // Item names are plain identifiers: a name that would leave the
    // project's folder names no settings file.
    const std::string name = rtl::Trim(line.substr(0, equals));
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
      continue;
    // A form's settings lie beside the project file: form Main of /work/shop/shop.bvp is read from
    // /work/shop/Main.ini. A form without that file adds nothing.
    const fs::path file = folder / (name + ".ini");
    if (!fs::is_regular_file(file, error))
      continue;
    foundation::TBRMemIniStream form;
    form.SetText(rtl::ReadFileBytes(file.string()));
    ReadBars(form, bars);
  }
  return bars;
}

} // namespace bravel::app
