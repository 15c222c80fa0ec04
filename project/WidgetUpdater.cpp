// The widget updater: three-way merges of placed widget instances.
#include "project/WidgetUpdater.h"

#include <algorithm>
#include <functional>
#include <map>

#include "foundation/BRClasses.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/DependencyManager.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project {

namespace {

using foundation::TXMLElement;

// Brings widget instances stored in project documents up to the definition the registry currently
// holds. UpdateWidgetUsers collects and orders the documents that place a widget and hands the
// designed ones to UpdateItem, which compares recorded revisions with the registry's, checks the
// item out, parses its stream and walks the objects. Outdated instances go to UpdateInstance,
// which finds the old and new definitions and has Merge or MergeProperties rewrite the instance in
// place. The helpers treat attributes and child elements as one set of properties. Parsed
// definitions are shared through FOld, valid for one item, and FNew, valid for the updater's life.
constexpr char FastLookupSection[] = "FastLookup";
constexpr char WidgetsUsedKey[] = "WidgetsUsed";
constexpr char ObjectElement[] = "brn:object";
constexpr char ClassAttribute[] = "brn:class";
constexpr char ControlIDProperty[] = "ControlID";

// One used-widget entry: "package.Class.revision".
struct TUsedWidget {
  std::string Package, ClassName;
  int Revision = 0;
};

// Splits from the right, so the package may contain dots itself: "Lib.Controls.Grid.7" gives
// package "Lib.Controls", class "Grid" and revision 7. Fewer than two dots or an empty class gives
// false.
bool ParseUsedWidget(const std::string &text, TUsedWidget &entry) {
  const std::string trimmed = rtl::Trim(text);
  const size_t last = trimmed.rfind('.');
  // With the last dot at position 0, last - 1 would wrap round to the largest size_t and the
  // second search would cover the whole text.
  if (last == std::string::npos || last == 0)
    return false;
  const size_t first = trimmed.rfind('.', last - 1);
  if (first == std::string::npos)
    return false;
  entry.Package = trimmed.substr(0, first);
  entry.ClassName = trimmed.substr(first + 1, last - first - 1);
  // A revision that is not a number counts as 0, so the entry is behind any positive registry
  // revision.
  entry.Revision = rtl::StrToIntDef(trimmed.substr(last + 1), 0);
  return !entry.ClassName.empty();
}

// The entries stay unparsed here so that UpdateItem can write back unchanged those it cannot
// resolve. An item without data or header yields an empty list, for which NeedsUpdate answers
// false.
std::vector<std::string> UsedWidgetTexts(TBRProjectItem &item) {
  std::vector<std::string> texts;
  foundation::TXMLIniFile *header = item.Data ? item.Data->GetHeader() : nullptr;
  if (!header)
    return texts;
  rtl::TStringList list;
  list.SetCommaText(header->ReadString(FastLookupSection, WidgetsUsedKey, ""));
  for (int i = 0; i < list.Count(); ++i)
    texts.push_back(list[i]);
  return texts;
}

bool IsObject(const TXMLElement &element) { return element.Name() == ObjectElement; }

// A property of an object element: an attribute that is not the stream's
// own ("brn:..."), or a child element that is not an object.
bool IsPropertyAttribute(const std::string &name) { return name.rfind("brn:", 0) != 0 && name.rfind("xmlns", 0) != 0; }

// The property's value as text (an element property as its XML), empty
// with found false when the object does not store it.
std::string PropertyText(TXMLElement &object, const std::string &name, bool &found) {
  // The first character records the storage form, "@" for an attribute and "<" for an element. The
  // same value stored in different forms therefore compares as different, and a stored empty
  // attribute gives "@", distinct from the empty text of a missing property.
  if (foundation::TXMLAttribute *attribute = object.FindAttribute(name)) {
    found = true;
    return "@" + attribute->Value();
  }
  for (int i = 0; i < object.ChildCount(); ++i) {
    TXMLElement *child = object.GetChild(i);
    if (child->Kind() == foundation::TXMLNodeKind::nkElement && !IsObject(*child) && child->Name() == name) {
      found = true;
      return "<" + child->AsXML();
    }
  }
  found = false;
  return {};
}

// Copies the property as the source stores it into the target, in place of
// the target's own.
void CopyProperty(TXMLElement &target, TXMLElement &source, const std::string &name) {
  // Both storage forms are cleared first, since the source may hold the property in the other one.
  // A leftover attribute would hide a copied element, because PropertyText looks at attributes
  // first.
  if (foundation::TXMLAttribute *attribute = target.FindAttribute(name))
    target.RemoveAttribute(attribute);
  target.DeleteChild(name);
  if (foundation::TXMLAttribute *attribute = source.FindAttribute(name)) {
    target.SetAttribute(name, attribute->Value());
    return;
  }
  for (int i = 0; i < source.ChildCount(); ++i) {
    TXMLElement *child = source.GetChild(i);
    if (child->Kind() == foundation::TXMLNodeKind::nkElement && !IsObject(*child) && child->Name() == name) {
      // Property elements go before the child objects.
      int at = 0;
      // With two property elements ahead of the first object, at stops at 2. Without child objects
      // it reaches ChildCount and the copy goes last.
      while (at < target.ChildCount() && !IsObject(*target.GetChild(at)))
        ++at;
      TXMLElement *copy = target.InsertChild(at, name);
      copy->LoadFromXML(child->AsXML());
      return;
    }
  }
}

std::vector<std::string> PropertyNames(TXMLElement &object) {
  std::vector<std::string> names;
  for (int i = 0; i < object.AttributeCount(); ++i)
    if (IsPropertyAttribute(object.GetAttributeByIndex(i)->Name()))
      names.push_back(object.GetAttributeByIndex(i)->Name());
  for (int i = 0; i < object.ChildCount(); ++i) {
    TXMLElement *child = object.GetChild(i);
    if (child->Kind() == foundation::TXMLNodeKind::nkElement && !IsObject(*child))
      names.push_back(child->Name());
  }
  return names;
}

// The result keeps PropertyText's prefix, as in "@Button1", so compare it only with other results
// of this function, not with a bare identifier. Empty means the object stores no ControlID.
std::string ControlIDOf(TXMLElement &object) {
  bool found = false;
  std::string id = PropertyText(object, ControlIDProperty, found);
  return found ? id : std::string();
}

std::vector<TXMLElement *> ChildObjects(TXMLElement &object) {
  std::vector<TXMLElement *> children;
  for (int i = 0; i < object.ChildCount(); ++i)
    if (IsObject(*object.GetChild(i)))
      children.push_back(object.GetChild(i));
  return children;
}

// Searches depth first below the object, which is not tested itself. Going deeper than the direct
// children still finds a control that sits in another container within the instance.
TXMLElement *FindObjectByID(TXMLElement &object, const std::string &id) {
  for (TXMLElement *child : ChildObjects(object)) {
    if (ControlIDOf(*child) == id)
      return child;
    if (TXMLElement *found = FindObjectByID(*child, id))
      return found;
  }
  return nullptr;
}

TXMLElement *FindElementNamed(TXMLElement &element, const std::string &name) {
  for (int i = 0; i < element.ChildCount(); ++i) {
    TXMLElement *child = element.GetChild(i);
    if (child->Kind() != foundation::TXMLNodeKind::nkElement)
      continue;
    if (child->Name() == name)
      return child;
    if (TXMLElement *found = FindElementNamed(*child, name))
      return found;
  }
  return nullptr;
}

// The object a definition text or element holds: itself, or its first
// object element.
TXMLElement *DefinitionObject(TXMLElement &element) {
  // Takes the nearest object: the element itself if it carries the class attribute, then its first
  // direct object child, then the same search inside each child in turn. Null when none of them
  // leads to an object.
  if (element.FindAttribute(ClassAttribute))
    return &element;
  for (TXMLElement *child : ChildObjects(element))
    return child;
  for (int i = 0; i < element.ChildCount(); ++i)
    if (TXMLElement *found = DefinitionObject(*element.GetChild(i)))
      return found;
  return nullptr;
}

// Strips the "@" prefix, so "@12" gives 12. A missing, non-numeric or element-form revision gives
// 0, which makes the instance older than any positive revision.
int InstanceRevision(TXMLElement &instance) {
  bool found = false;
  std::string text = PropertyText(instance, WidgetRevisionProperty, found);
  return found && !text.empty() && text[0] == '@' ? rtl::StrToIntDef(text.substr(1), 0) : 0;
}

} // namespace

// Without a registered registry no class is found, so NeedsUpdate reports every item as current.
bool FindWidgetClass(const std::string &className, TWidgetClassEntry &entry) {
  TWidgetRegistryServices *registry = foundation::FindService<TWidgetRegistryServices>();
  return registry && registry->FindWidgetClass(className, entry);
}

TWidgetUpdater::TWidgetUpdater() = default;
TWidgetUpdater::~TWidgetUpdater() = default;

bool TWidgetUpdater::NeedsUpdate(TBRProjectItem &item) {
  for (const std::string &text : UsedWidgetTexts(item)) {
    TUsedWidget used;
    TWidgetClassEntry entry;
    // A class that is not registered (its package is gone, say) holds no
    // newer definition: the others are still looked at.
    if (!ParseUsedWidget(text, used) || !FindWidgetClass(used.ClassName, entry))
      continue;
    if (used.Revision < entry.Revision)
      return true;
  }
  return false;
}

namespace {

// Properties: the instance's value follows the definition while it still
// holds the old definition's value.
void MergeProperties(TXMLElement &instance, TXMLElement &oldDefinition, TXMLElement &newDefinition) {
  // Looping over the new definition's names also brings in properties it introduces: missing from
  // both old definition and instance, they compare equal and are copied. If Width goes from 100 to
  // 120, an instance at 100 becomes 120 while one at 150 keeps its value.
  for (const std::string &name : PropertyNames(newDefinition)) {
    // UpdateInstance sets the revision itself after the merge, and ControlID is the key by which
    // children are matched, so neither may be taken from the definition.
    if (name == WidgetRevisionProperty || name == ControlIDProperty)
      continue;
    bool inInstance = false, inOld = false, inNew = false;
    const std::string instanceValue = PropertyText(instance, name, inInstance);
    const std::string oldValue = PropertyText(oldDefinition, name, inOld);
    const std::string newValue = PropertyText(newDefinition, name, inNew);
    if (oldValue != newValue && instanceValue == oldValue && inInstance == inOld)
      CopyProperty(instance, newDefinition, name);
  }
}

} // namespace

void TWidgetUpdater::Merge(TXMLElement &instance, TXMLElement &oldDefinition, TXMLElement &newDefinition) {
  MergeProperties(instance, oldDefinition, newDefinition);

  // Children, matched by their identifier and class.
  struct TTriple {
    TXMLElement *Instance, *Old, *New;
  };
  std::vector<TTriple> triples;
  std::vector<TXMLElement *> oldChildren = ChildObjects(oldDefinition), added;
  std::vector<bool> paired(oldChildren.size(), false);
  const std::vector<TXMLElement *> newChildren = ChildObjects(newDefinition);
  // Walking backwards fills added in reverse, and the later loop over it runs backwards again. If
  // A, B and C are all new, added holds C, B, A and they are appended as A, B, C.
  for (auto it = newChildren.rbegin(); it != newChildren.rend(); ++it) {
    const std::string id = ControlIDOf(**it);
    // A child without an identifier cannot be matched, so it is neither merged, added nor removed.
    if (id.empty())
      continue;
    bool found = false;
    // The class must match as well as the identifier. A control that changed class stays unpaired
    // on both sides: its old object is removed and the new one added.
    for (size_t i = 0; i < oldChildren.size() && !found; ++i)
      if (!paired[i] && ControlIDOf(*oldChildren[i]) == id &&
          oldChildren[i]->GetAttribute(ClassAttribute) == (*it)->GetAttribute(ClassAttribute)) {
        // The pair is marked even when the instance has no such control, so one that was deleted
        // from the instance is not added again.
        paired[i] = found = true;
        if (TXMLElement *own = FindObjectByID(instance, id))
          triples.push_back({own, oldChildren[i], *it});
      }
    if (!found)
      added.push_back(*it);
  }
  // Removed from the widget: gone from the instance.
  for (size_t i = 0; i < oldChildren.size(); ++i) {
    const std::string id = ControlIDOf(*oldChildren[i]);
    if (paired[i] || id.empty())
      continue;
    if (TXMLElement *own = FindObjectByID(instance, id))
      own->Parent()->RemoveChild(own);
  }
  // Added to the widget: into the instance, in the definition's order.
  for (auto it = added.rbegin(); it != added.rend(); ++it)
    if (!FindObjectByID(instance, ControlIDOf(**it)))
      instance.AddChild(ObjectElement)->LoadFromXML((*it)->AsXML());
  // Matched children merge by the same rules one level down. Added ones were copied whole and need
  // no merge.
  for (const TTriple &triple : triples)
    Merge(*triple.Instance, *triple.Old, *triple.New);
}

bool TWidgetUpdater::UpdateInstance(TXMLElement &instance, const TWidgetClassEntry &entry,
                                    foundation::TXMLIniFile *config) {
  // Class names compare without regard to case. The returned pointer leads to an element held by
  // unique_ptr, so it stays valid when the list grows.
  auto cached = [](auto &list, const std::string &name) -> TXMLElement * {
    for (auto &[className, element] : list)
      if (rtl::SameText(className, name))
        return element.get();
    return nullptr;
  };
  TXMLElement *oldDefinition = cached(FOld, entry.ClassName);
  if (!oldDefinition) {
    // For class Grid this looks for the element "Widget_Grid" at any depth of the settings.
    // Without it the merge has no base, and the method returns before touching the instance.
    TXMLElement *kept = config ? FindElementNamed(config->Document(), "Widget_" + entry.ClassName) : nullptr;
    TXMLElement *object = kept ? DefinitionObject(*kept) : nullptr;
    if (!object)
      return false;
    auto copy = std::make_unique<TXMLElement>(ObjectElement);
    copy->LoadFromXML(object->AsXML());
    oldDefinition = copy.get();
    FOld.emplace_back(entry.ClassName, std::move(copy));
  }
  // The key is the class name alone, not the revision. An updater kept across a registry change
  // would go on merging with the definition it read first.
  TXMLElement *newDefinition = cached(FNew, entry.ClassName);
  if (!newDefinition) {
    auto read = std::make_unique<TXMLElement>("Definition");
    read->LoadFromXML(entry.Definition);
    TXMLElement *object = DefinitionObject(*read);
    if (!object)
      return false;
    // The object found points into read, which is destroyed at the end of this block, so FNew gets
    // a copy of its own.
    auto copy = std::make_unique<TXMLElement>(ObjectElement);
    copy->LoadFromXML(object->AsXML());
    newDefinition = copy.get();
    FNew.emplace_back(entry.ClassName, std::move(copy));
  }
  // An instance stored without controls of its own takes them from the
  // widget's design whenever it is read: only its properties merge.
  if (ChildObjects(instance).empty())
    MergeProperties(instance, *oldDefinition, *newDefinition);
  else
    Merge(instance, *oldDefinition, *newDefinition);
  // UpdateItem compares this attribute with the registry, so setting it keeps the next run from
  // merging the instance again.
  instance.SetAttribute(WidgetRevisionProperty, std::to_string(entry.Revision));
  return true;
}

bool TWidgetUpdater::UpdateItem(TBRProjectItem &item) {
  if (!item.Data || !NeedsUpdate(item))
    return false;
  FItem = &item;
  // The old definitions are the item's own.
  FOld.clear();
  // Everything from here to the new header entries happens while the item is checked out. Success
  // and the handled error path each end in a CheckIn, with false and true respectively.
  if (!item.Data->CheckOut(true, true))
    return false;
  try {
    foundation::TBRMemoryStream *stream = item.Data->GetEditStream(1);
    if (stream && stream->Size() > 0) {
      // The length is passed explicitly because the stream's memory is raw bytes, not a terminated
      // string.
      std::string text(static_cast<const char *>(stream->Memory()), size_t(stream->Size()));
      TXMLElement document("Document");
      document.LoadFromXML(text);
      bool changed = false;
      // Depth first through the objects; an instance's own children are
      // part of its merge, not instances of their own.
      std::function<void(TXMLElement &)> walk = [&](TXMLElement &element) {
        // Only children are tested, so the document's root object is never taken for an instance.
        // A child without a class attribute is skipped with everything below it.
        for (int i = 0; i < element.ChildCount(); ++i) {
          TXMLElement *child = element.GetChild(i);
          if (!child->FindAttribute(ClassAttribute))
            continue;
          std::string className = child->GetAttribute(ClassAttribute);
          TWidgetClassEntry entry;
          // The stored name is tried first, then without its leading T: "TGrid" is looked up as
          // "TGrid", then as "Grid". The size check keeps a bare "T" from becoming an empty name.
          if (FindWidgetClass(className, entry) ||
              (className.size() > 1 && className[0] == 'T' && FindWidgetClass(className.substr(1), entry))) {
            // Each instance is checked by its own revision, since the item's entries only show
            // that some class is behind.
            if (InstanceRevision(*child) < entry.Revision && UpdateInstance(*child, entry, item.Data->GetConfig()))
              changed = true;
            continue;
          }
          walk(*child);
        }
      };
      TXMLElement *root = DefinitionObject(document);
      if (root)
        walk(*root);
      // A document in which no instance changed keeps its stream untouched. Clearing before the
      // write prevents a shorter text from leaving the tail of the old one.
      if (changed) {
        const std::string written = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + root->AsXML();
        stream->Clear();
        stream->WriteBuffer(written.data(), int32_t(written.size()));
      }
    }
    // The revisions seen become the current ones.
    std::vector<std::string> texts = UsedWidgetTexts(item);
    rtl::TStringList list;
    // Entries are rewritten even if no instance changed, or NeedsUpdate would report the item
    // again. With the registry at 5, "Lib.Grid.3" becomes "Lib.Grid.5"; entries that cannot be
    // parsed or found keep their text and place.
    for (const std::string &text : texts) {
      TUsedWidget used;
      TWidgetClassEntry entry;
      if (ParseUsedWidget(text, used) && FindWidgetClass(used.ClassName, entry))
        list.Add(used.Package + "." + used.ClassName + "." + std::to_string(entry.Revision));
      else
        list.Add(text);
    }
    item.Data->GetHeader()->WriteString(FastLookupSection, WidgetsUsedKey, list.CommaText());
  } catch (const std::exception &error) {
    // The error ends here instead of being rethrown, so UpdateWidgetUsers carries on with the next
    // item.
    item.Data->CheckIn(true);
    ProjectServices().ShowError(ErrorText(error));
    FItem = nullptr;
    return false;
  }
  item.Data->CheckIn(false);
  ProjectServices().SendRobotEvent(reItemModified, item.Project);
  FItem = nullptr;
  return true;
}

void UpdateWidgetUsers(TBRProjectItem *widget) {
  TProjectManager *manager = ProjectManager();
  TBRProject *project = manager ? manager->Project : nullptr;
  if (!project)
    return;
  std::vector<TBRProjectItem *> users;
  // An item that places several of the widgets turns up once per class. The search in users keeps
  // it once, at its first position.
  auto collect = [&](const std::string &className) {
    rtl::TStringList list;
    GetDependencyManager().GetWidgetUsers(className, list);
    for (int i = 0; i < list.Count(); ++i)
      if (auto *item = static_cast<TBRProjectItem *>(list.Objects(i));
          item && std::find(users.begin(), users.end(), item) == users.end())
        users.push_back(item);
  };
  if (widget)
    collect(widget->GetName());
  else
    for (int i = 0; i < project->ItemList(ItemListIndex(ikWidget)).Count(); ++i)
      collect(project->ItemList(ItemListIndex(ikWidget)).GetItem(i)->GetName());

  // Widgets placed by more of the collected widgets come first.
  std::vector<TBRProjectItem *> widgets, documents;
  for (TBRProjectItem *item : users)
    (item->Kind == ikWidget ? widgets : documents).push_back(item);
  // Counts entries among the collected widgets only; a widget's entry for its own class is left
  // out.
  std::map<TBRProjectItem *, int> placedBy;
  for (TBRProjectItem *placed : widgets)
    for (TBRProjectItem *other : widgets)
      if (other != placed)
        for (const std::string &text : UsedWidgetTexts(*other)) {
          TUsedWidget used;
          if (ParseUsedWidget(text, used) && rtl::SameText(used.ClassName, placed->GetName()))
            ++placedBy[placed];
        }
  // A widget placed by two others goes before one placed by a single other. Equal counts keep the
  // collected order, and a widget without a count reads as 0.
  std::stable_sort(widgets.begin(), widgets.end(),
                   [&](TBRProjectItem *a, TBRProjectItem *b) { return placedBy[a] > placedBy[b]; });
  // Documents that are not widgets follow all the widgets, so those are processed first.
  widgets.insert(widgets.end(), documents.begin(), documents.end());
  // One updater serves the whole list, so each new definition is parsed once, while UpdateItem
  // clears the old ones per item.
  TWidgetUpdater updater;
  for (TBRProjectItem *item : widgets)
    if (IsDesignedKind(item->Kind))
      updater.UpdateItem(*item);
}

} // namespace bravel::project
