// The main-thread actions of the programmes and the inline code generators.
#include "project/compilation/ProgrammeActions.h"

#include <exception>

#include "compiler/build/CompilerCache.h"
#include "compiler/build/CompilerServices.h"
#include "project/compilation/ProjectProgrammes.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemIterator.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"

namespace bravel::compiler::build {

namespace {

// The data part that holds an item's source of the side.
int SourcePart(bool serverSide) { return serverSide ? database::sdServerCode : database::sdBrowserCode; }

std::string ItemPart(project::TBRProjectItem &item, int part) {
  foundation::TBRMemoryStream stream;
  item.SaveSourceToStream(&stream, part);
  return std::string(stream.Bytes());
}

// Stands in for Programme when an action was made from a project and a side alone; null when the
// project has no semantic map.
model::TProgramme *ProgrammeOfSide(project::TBRProject &project, bool serverSide) {
  model::TSemanticMap *map = GetProjectSemanticMap(&project);
  if (!map)
    return nullptr;
  return model::EntityAs<model::TProgramme>(serverSide ? map->GetServerProgramme() : map->GetBrowserProgramme());
}

} // namespace

// Without a programme the side falls back to server, and SourceProject then ends at the run's or
// the open project.
TMainThreadProgrammeAction::TMainThreadProgrammeAction(model::TProgramme *programme)
    : Programme(programme), ServerSide(programme ? programme->IsServerSide() : true) {}

TMainThreadProgrammeAction::TMainThreadProgrammeAction(project::TBRProject *project, bool serverSide)
    : ServerSide(serverSide), FProject(project) {}

project::TBRProject *TMainThreadProgrammeAction::SourceProject() const {
  if (FProject)
    return FProject;
  // Only a programme whose project info is a TProjectProgrammeAdapter can name its project; with
  // other info the cast gives null and the search goes on to ProjectOf.
  if (Programme)
    if (const auto *adapter = dynamic_cast<const TProjectProgrammeAdapter *>(Programme->GetProjectInfo()))
      return adapter->Project();
  return ProjectOf(Project());
}

void TSourceExists::DoExecute() {
  project::TBRProject *project = SourceProject();
  std::string fileName;
  Exists = project && (sources::FindItem(*project, Name, ServerSide) ||
                       sources::FindFile(*project, Name, ServerSide, fileName));
}

// Tries three sources in order: the main program written from its programme, the item's stored
// part, then a file. Found stays false with an empty Error when nothing matches or the main
// program has no programme; a failed read leaves Found false and fills Error.
void TGetSourceCode::DoExecute() {
  project::TBRProject *project = SourceProject();
  if (!project)
    return;
  // The unit is read as it stands now: a change recorded before is in.
  auto taken = [&] {
    // Called only after a successful read, so a read that throws leaves the change recorded. With
    // Loading off, or no companion, the record is left alone too. The cache numbers the sides 1
    // for server and 0 for browser, unlike the 2 and 1 of the error entries.
    if (TProjectProgrammes *programmes = Loading ? GetProjectProgrammes(project) : nullptr)
      programmes->Cache().RemoveChangedUnit(Name, ServerSide ? 1 : 0);
  };
  if (rtl::SameText(Name, project->GetProgramName())) {
    model::TProgramme *programme = Programme ? Programme : ProgrammeOfSide(*project, ServerSide);
    if (!programme)
      return;
    try {
      Text = programme->WriteMainSource();
      Found = true;
      taken();
    } catch (const std::exception &error) {
      Error = error.what();
    }
    return;
  }
  if (project::TBRProjectItem *item = sources::FindItem(*project, Name, ServerSide)) {
    // A record that cannot be read (a damaged file) is the unit's error,
    // its message naming the file.
    try {
      Text = ItemPart(*item, SourcePart(ServerSide));
    } catch (const std::exception &error) {
      Error = error.what();
      return;
    }
    taken();
    // A project whose record keeps no code of its application unit (made
    // without one) has the unit a new project starts with.
    if (Text.empty() && item == project) {
      foundation::TBRMemoryStream stream;
      project->WriteSourceTemplateToStream(stream, ServerSide ? project::ssServer : project::ssBrowser);
      Text = std::string(stream.Bytes());
    }
    // An item other than the project whose part is empty is found all the same, with empty Text.
    Found = true;
    return;
  }
  std::string fileName;
  if (sources::FindFile(*project, Name, ServerSide, fileName)) {
    try {
      Text = sources::ReadFilePart(fileName, SourcePart(ServerSide));
    } catch (const std::exception &error) {
      Error = error.what();
      return;
    }
    Found = true;
  }
}

void TGetSourceModuleKind::DoExecute() {
  project::TBRProject *project = SourceProject();
  if (!project)
    return;
  if (project::TBRProjectItem *item = sources::FindItem(*project, Name, ServerSide)) {
    Found = true;
    // Only ikModule has its kind read from a field; the other kinds get a fixed number. Kinds not
    // named here give 0 with Found still true, which sets them apart from an unknown unit.
    switch (item->Kind) {
    case project::ikForm:
    case project::ikWebMethod:
    case project::ikProject:
    case project::ikWidget:
      ModuleKind = 2;
      return;
    case project::ikModule:
      // The stored module kind may have changed since the item was read.
      if (!item->HasEditor() && !item->Data->IsCheckedOut())
        item->Data->Load(false);
      // With an editor open or the record checked out the reload is skipped, and this is the field
      // as it stands in memory.
      ModuleKind = uint8_t(project::ModuleKindOfText(item->Data->GetField(project::ifModuleKind)));
      return;
    default:
      ModuleKind = 0;
      return;
    }
  }
  std::string fileName;
  if (!sources::FindFile(*project, Name, ServerSide, fileName))
    return;
  if (TProjectProgrammes *companion = GetProjectProgrammes(project))
    Found = companion->ModuleKindOfFile(fileName, ModuleKind);
  else
    Found = sources::ReadModuleKind(fileName, ModuleKind);
}

void TGetSourceCodeTimeStamp::DoExecute() {
  project::TBRProject *project = SourceProject();
  if (!project)
    return;
  // The name depends on whether the project has a server side, not on the side of this action: a
  // program Shop is matched as ShopVapp with one and as Shop without.
  const std::string projectUnit = project->GetProgramName() + (project->HasServerSide() ? "Vapp" : "");
  if (rtl::SameText(Name, projectUnit)) {
    Time = project->GetModifiedTime();
    Found = true;
    return;
  }
  // A project item is as new as its code in an editor, else its record: a
  // record changed since its unit was loaded (also between two builds in
  // other processes) has the unit loaded again.
  TGetItemModifiedDate item(project, ServerSide);
  // The constructor used above leaves Programme null, so it is copied by hand to keep
  // SourceProject's fallback the same.
  item.Programme = Programme;
  item.Name = Name;
  item.Run();
  if (item.Found) {
    Time = item.Time;
    Found = true;
    return;
  }
  std::string fileName;
  rtl::TDateTime created = 0, written = 0;
  // FindFile has to come first, since it fills the fileName that GetFileTimes reads. The last
  // write time is used, not the creation time.
  if (sources::FindFile(*project, Name, ServerSide, fileName) && foundation::GetFileTimes(fileName, created, written)) {
    Time = written;
    Found = true;
  }
}

void TGetItemModifiedDate::DoExecute() {
  project::TBRProject *project = SourceProject();
  project::TBRProjectItem *item = project ? sources::FindItem(*project, Name, ServerSide) : nullptr;
  if (!item)
    return;
  Found = true;
  // An open code editor wins over the record, because its text can be newer than what was stored.
  if (project::TItemEditorFrame *frame = item->GetCodeFrame(ServerSide))
    Time = frame->ModifiedTime;
  else
    Time = item->Data->GetModifiedTime();
}

void TGetComponentData::DoExecute() {
  project::TBRProject *project = SourceProject();
  if (!project)
    return;
  if (project::TBRProjectItem *item = sources::FindItem(*project, Name, ServerSide)) {
    Data = ItemPart(*item, database::sdProperties);
    Found = true;
    return;
  }
  std::string fileName;
  if (sources::FindFile(*project, Name, ServerSide, fileName)) {
    Data = sources::ReadFilePart(fileName, database::sdProperties);
    Found = true;
  }
}

void TUpdateCodeEditor::DoExecute() {
  if (!Unit)
    return;
  const std::string name = Unit->GetName();
  // Entries go stale even when no item or editor is found below. The closing true is the deferred
  // flag, as in TClearErrorOutputWindow, so they are marked and not removed.
  ErrorEntries().RemoveOfSources({name}, ServerSide ? 2 : 1, {}, true);
  project::TBRProject *project = SourceProject();
  project::TBRProjectItem *item = project ? sources::FindItem(*project, name, ServerSide) : nullptr;
  if (item && item->HasEditor())
    CompilerServices().UpdateCodeEditor(item, ServerSide, Unit, Parser);
}

void TUpdateEditors::DoExecute() {
  // Every unit first, so an editor's unit finds what the others declare.
  for (model::TUnit *unit : Units)
    if (unit)
      CompilerServices().UnitLoaded(ServerSide, *unit);
  for (model::TUnit *unit : Units) {
    // Parser stays null for these updates. A null unit, skipped by the loop above, is passed on
    // and ends at the check in TUpdateCodeEditor.
    TUpdateCodeEditor update(SourceProject(), ServerSide);
    update.Programme = Programme;
    update.Unit = unit;
    update.Run();
  }
}

void TClearErrorOutputWindow::DoExecute() { ErrorEntries().RemoveOfSources(Units, Kinds, Classes, Deferred); }

void TGeneratorGetProjectItemData::DoExecute() {
  // This action carries no programme, so the project is the run's or the open one, while name and
  // side come from the generator.
  project::TBRProject *project = ProjectOf(Project());
  if (!Generator || !project)
    return;
  project::TBRProjectItem *item = sources::FindItem(*project, Generator->UnitName(), Generator->IsServerSide());
  if (!item)
    return;
  Found = true;
  Generator->SetProjectItem(*item);
}

void TGetProjectDataForInlineCodeGenerator::DoExecute() {
  if (!Generator)
    return;
  // A writer the generator does not override does nothing, so a step may add no code. A Step above
  // 6 is ignored.
  switch (Step) {
  case 0:
    Generator->WriteInterfaceCode();
    return;
  case 1:
    Generator->WriteImplementationCode();
    return;
  case 2:
    Generator->WriteInitializationCode();
    return;
  case 3:
    Generator->WriteFinalizationCode();
    return;
  case 4:
    Generator->WriteInterfaceUses();
    return;
  case 5:
    Generator->WriteImplementationUses();
    return;
  case 6:
    Generator->WriteTypedList(ListType);
    return;
  default:
    return;
  }
}

} // namespace bravel::compiler::build
