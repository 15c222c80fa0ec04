// Prints the facts every designed item of a project answers, closed, with
// its editor open and after it was saved and closed, and fails when the
// open answers and the saved ones differ. Works on a copy of the project's
// folder, so the project itself is never written.
#include <QApplication>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <iostream>
#include <string>
#include <vector>

#include "controls/Startup.h"
#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "designers/DesignedForm.h"
#include "designers/DocumentBands.h"
#include "designers/WebDocumentItem.h"
#include "designers/WebForm.h"
#include "designers/WebPage.h"
#include "designers/gui/DesignerFrame.h"
#include "foundation/FileUtils.h"
#include "foundation/WebParameterList.h"
#include "platform/component/ClassRegistry.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "foundation/ServiceRegistry.h"

using namespace bravel;

namespace {

// Messages the project raises go to standard output, in among the facts being printed. They leave
// the failure count alone, so an error shown here does not by itself fail the run.
class TCheckServices : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { std::cout << "error: " << text << "\n"; }
  void ShowInformation(const std::string &text) override { std::cout << "information: " << text << "\n"; }
};

// The comma is added only once text holds something, so {"a", "b"} gives "a,b" and an empty list
// gives "". Empty parts at the start leave no trace: {"", "a"} gives "a", while {"a", ""} gives
// "a,".
std::string Join(const std::vector<std::string> &parts) {
  std::string text;
  for (const std::string &part : parts)
    text += (text.empty() ? "" : ",") + part;
  return text;
}

// A text's lines joined by " | ".
std::string Lines(const std::string &text) {
  // Carriage returns are dropped, so "a\r\nb" and "a\nb" both give "a | b". A closing line break
  // leaves a trailing " | ".
  std::string joined;
  for (char c : text)
    if (c == '\n')
      joined += " | ";
    else if (c != '\r')
      joined += c;
  return joined;
}

// Builds the answers of one item in whatever state it is in now. The caller compares two of these
// texts as whole strings, so a line added here must come out in a stable order and must not depend
// on whether the editor is open. The casts below add sections by type; an item matching none of
// them gives only the common lines.
std::string Facts(designers::TBRDesignedForm &item) {
  int32_t width = 0, height = 0;
  item.GetContentSize(width, height);
  std::string text = "  styles used: " + item.GetStylesUsed() + "\n";
  text += "  widgets used: " + item.GetWidgetsUsed() + "\n";
  text += "  widget classes: " + Join(item.GetUsedWidgetNames()) + "\n";
  text += "  custom controls used: " + item.GetCustomControlsUsed() + "\n";
  text += "  content size: " + std::to_string(width) + " x " + std::to_string(height) + "\n";
  if (auto *page = dynamic_cast<designers::TBRWebPage *>(&item)) {
    text += "  parameters: " + Join(page->GetParamList()) + "\n";
    text += "  URL pattern: " + page->GetURLPattern() + "\n";
    text += "  main document: " + page->WebDocName + "\n";
    text += "  parent page: " + page->ParentPage + "\n";
    text += "  state forms: " + Join(page->GetStateForms()) + "\n";
  }
  if (auto *document = dynamic_cast<designers::TBRWebDocument *>(&item)) {
    text += "  data source: " + document->GetDataSourceName() + "\n";
    text += "  lookup sources: " + document->GetLookupDataSources() + "\n";
    text += "  HTML headers: " + Lines(document->GetHTMLHeaders()) + "\n";
    std::vector<std::string> list;
    document->GetControlNames(list);
    text += "  bound controls: " + Join(list) + "\n";
    text += "  control bindings:";
    // Walks a copy of the list. Each line is cut at its first '|', so "City|x" asks for the
    // bindings of "City"; without a bar, find returns npos and substr keeps the whole line.
    for (const std::string &line : std::vector<std::string>(list)) {
      std::vector<std::string> bindings;
      document->GetControlBindings(line.substr(0, line.find('|')), bindings);
      text += " " + line.substr(0, line.find('|')) + "=[" + Join(bindings) + "]";
    }
    text += "\n";
    document->GetControlAdapters(list);
    text += "  control adapters: " + Join(list) + "\n";
    document->GetQueryPorts(list);
    text += "  query ports:";
    for (const std::string &line : list)
      text += " [" + line + "]";
    text += "\n";
    // The grouping levels that are set.
    std::array<std::unique_ptr<designers::TDocumentGroup>, 10> groups;
    // Each slot needs an object before GetGroups, since the printing loop below dereferences all
    // ten.
    for (int level = 0; level < 10; ++level)
      groups[size_t(level)] = std::make_unique<designers::TDocumentGroup>(level);
    document->GetGroups(groups);
    text += "  groups:";
    // A level with neither a data field nor a header or footer is left out, even if its sort style
    // is set. Level 0 on City with ShowHeaderFooter true and the other two values zero prints as
    // "0:City/1/0/0".
    for (const auto &group : groups)
      if (!group->DataField.empty() || group->ShowHeaderFooter)
        text += " " + std::to_string(group->Number) + ":" + group->DataField + "/" +
                std::to_string(group->ShowHeaderFooter) + "/" + std::to_string(group->SortStyle) + "/" +
                std::to_string(group->KeepTogether);
    text += "\n";
    text += "  child forms: " + document->GetChildForms() + "\n";
    text += "  sub-forms: " + Lines(document->GetSubForms()) + "\n";
    text += "  hyperlinks: " + document->GetHyperLinks() + "\n";
    foundation::TWebParameterList parameters;
    document->GetParameters(parameters);
    text += "  parameters:";
    for (int i = 0; i < parameters.Count(); ++i)
      text += " " + parameters[i]->Name() + "=" + parameters[i]->DefaultValue();
    text += "\n";
    text += "  sub-form placements: " + document->GetSubFormPlacements() + "\n";
    // The forms shown inside it, at any depth.
    std::vector<project::TBRProjectItem *> items;
    // An item without a project leaves the list empty, and the "shows" line then has no names.
    if (item.Project)
      item.Project->CollectItems(items);
    std::vector<std::string> shown;
    for (project::TBRProjectItem *other : items)
      if (other->Kind == project::ikForm && document->UsesSubForm(other->GetName(), nullptr))
        shown.push_back(other->GetName());
    // Sorting keeps the line independent of the order in which the project collects its items.
    std::sort(shown.begin(), shown.end());
    text += "  shows: " + Join(shown) + "\n";
  }
  if (auto *form = dynamic_cast<designers::TBRWebForm *>(&item)) {
    text += "  view mode: " + std::to_string(int(form->GetViewMode())) + "\n";
    text += "  navigation bars: " + form->GetHeaderNavigationBar() + "," + form->GetFooterNavigationBar() + "\n";
  }
  return text;
}

} // namespace

// Returns 2 when the project argument is missing, 1 when at least one check failed and 0
// otherwise.
int main(int argc, char **argv) {
  if (argc < 2) {
    std::cerr << "usage: bravel_designfacts PROJECT.bvp\n";
    return 2;
  }
  // Qt needs the application object before any widget is constructed, and the editors are created
  // further down.
  QApplication app(argc, argv);
  component::RegisterComponentClasses();
  controls::Initialize({});
  database::RegisterFileSystemDrivers();
  TCheckServices services;
  foundation::RegisterService<project::TProjectServices>(&services);
  designers::gui::DesignersStep().Install();
  designers::TDesignedItemFactory factory;
  foundation::TScopedService<project::TItemFactory> itemFactory(factory);

  // The copy: the project file and its folder of items beside it.
  const std::filesystem::path source = std::filesystem::absolute(argv[1]);
  const std::filesystem::path work = foundation::CreateUniqueTempFolder();
  // Copies everything in the project file's folder, not just the items. Making the path absolute
  // first matters for a bare "Shop.bvp", whose parent path would otherwise be empty.
  std::filesystem::copy(source.parent_path(), work, std::filesystem::copy_options::recursive);
  int failures = 0;
  {
    // The items' store alone: the facts need no application database.
    const std::string projectFile = (work / source.filename()).string();
    // For "Shop.bvp" the name is "Shop", and the items are then looked for in "_Shop Source"
    // inside the copy.
    const std::string name = source.stem().string();
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, projectFile);
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    project::TProjectManager manager;
    foundation::RegisterService<project::TProjectManager>(&manager);
    auto owned = std::make_unique<project::TBRProject>(name, projectFile, "utf-8", std::move(store));
    // The manager gets a plain pointer; ownership stays with owned.
    manager.Project = owned.get();
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(work / ("_" + name + " Source")))
      files.push_back(entry.path());
    // A directory iterator gives no fixed order, so the files are sorted to add the items in the
    // same order on each run.
    std::sort(files.begin(), files.end());
    // A file becomes an item of a kind only if the storage key built from its stem and that kind
    // equals its full file name. Files that match none of the four kinds are passed over.
    for (const std::filesystem::path &file : files)
      for (uint8_t kind : {project::ikPage, project::ikForm, project::ikReport, project::ikWidget})
        if (project::MakeStorageKey(kind, file.stem().string()) == file.filename().string())
          owned->AddItem(designers::MakeDesignedItem(owned.get(), file.stem().string(), kind));
    owned->LoadItems();
    {
      std::vector<project::TBRProjectItem *> items;
      owned->CollectItems(items);
      std::sort(items.begin(), items.end(), [](project::TBRProjectItem *a, project::TBRProjectItem *b) {
        return a->GetName() < b->GetName();
      });
      for (project::TBRProjectItem *entry : items) {
        // Items that are not designed forms are skipped without counting as failures.
        auto *item = dynamic_cast<designers::TBRDesignedForm *>(entry);
        if (!item)
          continue;
        const std::string name = item->GetName();
        std::cout << item->DocumentKindName() << " " << name << "\n";
        std::cout << " closed:\n" << Facts(*item);
        item->CreateEditor(nullptr);
        // Without an editor there is nothing to compare, so the item counts as one failure and its
        // save and close are skipped.
        if (!item->Editor) {
          std::cout << " no editor\n";
          ++failures;
          continue;
        }
        // The frames are loaded from the record before the open answers are taken.
        for (int i = 0; i < item->Editor->FrameCount(); ++i)
          item->Editor->Frame(i).LoadFromRecord();
        const std::string open = Facts(*item);
        std::cout << " open:\n" << open;
        // A failed save does not end the item's check: it is still closed and compared, so one
        // item can add two failures.
        if (!item->Save()) {
          std::cout << " the save failed\n";
          ++failures;
        }
        item->Close(false);
        const std::string saved = Facts(*item);
        std::cout << " saved and closed:\n" << saved;
        // Only the open and saved texts are compared; the first, closed answers are printed for
        // the reader and cannot fail the run.
        if (saved != open) {
          std::cout << " differs from the open editor's answers\n";
          ++failures;
        }
      }
    }
    // The manager drops its pointer before the project is destroyed, so it never holds a dangling
    // one. The manager itself stays registered until the project is gone, and is unregistered
    // before it leaves scope.
    manager.Project = nullptr;
    owned.reset();
    foundation::UnregisterService<project::TProjectManager>();
  }
  designers::gui::DesignersStep().Uninstall();
  // The folder is removed only after the block above has destroyed the project, which was given
  // the store working on these files.
  std::filesystem::remove_all(work);
  std::cout << (failures == 0 ? "ok" : "failed") << "\n";
  return failures == 0 ? 0 : 1;
}
