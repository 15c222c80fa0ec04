// Which items of a project use which: answered on demand from the stored
// facts of the items' records (section "FastLookup" of the header, and
// "Original Tables" of queries), and carried into the users when an item is
// renamed or removed.
#pragma once

#include <set>
#include <string>

namespace bravel::rtl {
class TStrings;
}

namespace bravel::project {

class TBRProjectItem;

// Kinds of reference, one bit each in a mask.
enum TDependencyKind : int {
  dkDataSource = 1,
  dkLookupSource = 2,
  dkBaseTable = 4,
  dkSubForm = 8,
  dkUsesSection = 16,
  dkPageSection = 32,
  dkHyperlink = 64,
  dkWidget = 128,
};
inline constexpr int dkAll = 255;

// The label of one kind bit ("Assigned To DataSource", ...); empty for a
// mask that is not a single known bit.
std::string DependencyLabel(int kind);

// Answer lists hold one entry per reference: the label, with the item as the
// entry's object; an item may appear once per label. Main thread only.
class TDependencyManager {
public:
  // Updates are on while the count is 0; every BeginSuspend is matched by
  // one EndSuspend.
  void BeginSuspend() { ++SuspendCount; }
  void EndSuspend() { --SuspendCount; }
  bool IsActive() const { return SuspendCount == 0; }

  // The items of item's project that use the item named name (item itself
  // never), in iteration order.
  void GetUsers(TBRProjectItem &item, const std::string &name, rtl::TStrings &list, int mask);
  // The items that item uses, each (label, item) once.
  void GetDependencies(TBRProjectItem &item, int mask, rtl::TStrings &list);
  // The page's main form, with dkPageSection in mask.
  void GetPageSections(TBRProjectItem &page, int mask, rtl::TStrings &list);
  // Before a table or query is renamed or removed: list fills with the
  // queries based on item, and those without an editor are opened hidden
  // (counted as opened automatically).
  void OpenDependentQueries(TBRProjectItem &item, rtl::TStrings &list);
  // Saves and closes the listed items that are open because
  // OpenDependentQueries opened them.
  void CloseOpenedQueries(rtl::TStrings &list);
  // Forms and widgets of the open project that place the widget class,
  // each once.
  void GetWidgetUsers(const std::string &widgetClassName, rtl::TStrings &list);
  // Forms of the open project with a custom control entry "a.b" whose b is
  // controlName (without case).
  void GetCustomControlUsers(const std::string &controlName, rtl::TStrings &list);
  // Names of the forms and widgets of the open project whose used styles
  // hold exactly group + "." + style; with skipOwnPackage, items whose
  // package identifier's first dotted part begins with style (without case)
  // are left out.
  void GetStyleUsers(const std::string &group, const std::string &style, bool skipOwnPackage,
                     rtl::TStrings &names);
  // The full name split at its first "." (no "." gives an empty group).
  void GetStyleUsersOf(const std::string &styleFullName, rtl::TStrings &names, bool skipOwnPackage);
  // The text after the first "=" of a name=value entry, trimmed; empty
  // without "=".
  static std::string ValueOfEntry(const std::string &entry);

  // Announce a rename (robot event 5225) and a removal (5227) through the
  // project services. While updates are on, the users' stored references
  // follow: a rename writes the new name in place of oldName, a removal
  // drops the references to name, and a removed widget's controls leave
  // the designs placing it (closed ones opened for it through the item's
  // CarryRename). item is still in its project.
  void ItemRenamed(TBRProjectItem &item, const std::string &oldName);
  void ItemRemoved(TBRProjectItem &item);

  int SuspendCount = 0;

private:
  std::set<TBRProjectItem *> FOpenedAutomatically;
};

// The one instance of the process, made on first use.
TDependencyManager &GetDependencyManager();

} // namespace bravel::project
