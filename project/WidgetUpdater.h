// Bringing placed widgets up to their widget's current definition. Every
// designed document records, per widget class it places, the revision it
// last saw ("FastLookup"/"WidgetsUsed", entries "package.Class.revision"),
// and keeps the definition it took over as the element "Widget_<Class>" of
// its record's settings. When a widget's definition changes, each instance
// is merged three ways: a property still holding the old definition's value
// takes the new one, a value the developer changed stays; children are
// matched by their ControlID.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {
class TXMLElement;
class TXMLIniFile;
} // namespace bravel::foundation

namespace bravel::project {

class TBRProjectItem;

// A registered widget class: its current revision and its current
// definition (the designed-form XML of one instance of it).
struct TWidgetClassEntry {
  std::string ClassName;
  int Revision = 0;
  std::string Definition;
};

// The custom-control registry as the project sees it, which the program
// registers (foundation/ServiceRegistry.h; the controls manager lives above
// this layer). Main thread.
class TWidgetRegistryServices {
public:
  virtual ~TWidgetRegistryServices() = default;
  // Finds a registered widget class by name; false for a class without
  // registry entry.
  virtual bool FindWidgetClass(const std::string &className, TWidgetClassEntry &entry) = 0;
  // After a package's installation: its widget items, registered under it.
  virtual void RegisterPackageWidgets(const std::string &packageID, const std::vector<std::string> &widgets) = 0;
  // On a package's removal: the widget items that left the project with it.
  virtual void UnregisterPackageWidgets(const std::string &packageID, const std::vector<std::string> &widgets) = 0;
  // The folders of the installed control adapters, and those of the
  // registered custom controls' scripts, each list joined by ";": the
  // project's search paths take them after the framework's side folder, so
  // the units they ship are found. None by default.
  virtual std::string AdapterFolders() { return {}; }
  virtual std::string CustomControlFolders() { return {}; }
};
// Through the registered registry; false without one.
bool FindWidgetClass(const std::string &className, TWidgetClassEntry &entry);

// One update run. Main thread.
class TWidgetUpdater {
public:
  TWidgetUpdater();
  ~TWidgetUpdater();

  // Whether one of the item's used-widget entries is behind its class's
  // current revision. Entries of classes without registry entry are skipped.
  bool NeedsUpdate(TBRProjectItem &item);
  // Merges the item's stored instances, records the current revisions and
  // announces the change (robot event 5228). A failure is shown and
  // discards this item's changes only. True when the item was updated.
  bool UpdateItem(TBRProjectItem &item);
  // Merges one instance element with the old definition kept in Config and
  // the entry's current one; the instance takes the entry's revision. False
  // (nothing changed) without an old definition.
  bool UpdateInstance(foundation::TXMLElement &instance, const TWidgetClassEntry &entry,
                      foundation::TXMLIniFile *config);
  // Properties, then child controls.
  static void Merge(foundation::TXMLElement &instance, foundation::TXMLElement &oldDefinition,
                    foundation::TXMLElement &newDefinition);

private:
  TBRProjectItem *FItem = nullptr;
  // Definitions read in this run, by class: the old from the item's
  // settings (per item), the new from the registry.
  std::vector<std::pair<std::string, std::unique_ptr<foundation::TXMLElement>>> FOld, FNew;
};

// The documents that place the widget item's class (all widget classes'
// users without one), widgets placed by more widgets first, each updated.
void UpdateWidgetUsers(TBRProjectItem *widget);

// The instance property that carries a widget instance's revision.
inline constexpr char WidgetRevisionProperty[] = "_Revision";

} // namespace bravel::project
