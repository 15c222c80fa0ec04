// The object inspector's rows without a window: the published properties
// and events of the selected objects as a tree, their values as text, the
// editors chosen by (kind, class, property) and the writes back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/ClassRegistry.h"

namespace bravel::shell::inspector {

class TInspectorRow;

// What a row offers: a drop-down of values, nested rows, an ellipsis that
// runs the editor's dialog, presence with several objects selected, a
// sorted drop-down, text that cannot be typed over.
enum TEditorAttribute : uint16_t {
  paValueList = 1,
  paSubProperties = 2,
  paDialog = 4,
  paMultiSelect = 8,
  paSortList = 16,
  paReadOnly = 32,
  paRevertable = 64,
};

// Edits one property row: the value text it shows, the values it offers,
// how a typed or chosen text is written back and what its dialog does.
// Made for each row when the rows are built. Main thread.
class TPropertyEditor {
public:
  virtual ~TPropertyEditor() = default;
  virtual uint16_t Attributes(const TInspectorRow &row) const;
  // The shown value: the common value of the row's objects, empty when
  // they differ.
  virtual std::string ValueText(const TInspectorRow &row) const;
  virtual std::vector<std::string> Values(const TInspectorRow &row) const;
  // Writes the text into every object of the row; raises with the
  // message the inspector shows, the value unchanged.
  virtual void SetValueText(TInspectorRow &row, const std::string &text);
  // The dialog (ellipsis or double click); true when it changed the value.
  virtual bool Edit(TInspectorRow &row);
  // Nested rows of the editor's own (for rows it gives paSubProperties
  // that are neither sets nor sub-objects); none by default.
  virtual void AddSubRows(TInspectorRow &row) { (void)row; }
  // The values are colour names: the grid offers them in the colour
  // drop-down (a tab per colour table, a swatch per colour).
  virtual bool ColorValues() const { return false; }
};

using TEditorFactory = std::function<std::unique_ptr<TPropertyEditor>()>;

// Binds an editor to properties of a kind, of objects of a class (empty:
// any; the class and its descendants), of a name (empty: any; "*Color": any
// name ending so). The most specific binding wins (name before class),
// between equals the later. Start-up, main thread.
void RegisterPropertyEditor(component::TPropertyKind kind, const std::string &className, const std::string &name,
                            TEditorFactory factory);
// The editor for a property of objects of the class; the kind's default
// when nothing is bound.
std::unique_ptr<TPropertyEditor> CreatePropertyEditor(const component::TPropertyInfo &property,
                                                      const component::TClassInfo *objectClass);
// Forgets every binding (tests).
void ClearPropertyEditors();
// A property shared by several selected objects is each class's own: the
// same name published by two classes has a getter and setter for each.
// The object's own property of that name and kind, else PROPERTY.
const component::TPropertyInfo &OwnProperty(const component::TPersistent &object,
                                            const component::TPropertyInfo &property);

// A category table in its text form: a "[Category]" line opens a category,
// the lines after it name its properties ("Name", "Name=Shown name",
// "Name,NEVERSHOW" hides it), an empty line closes it.
struct TCategoryEntry {
  std::string Property;
  std::string ShownName;
  bool NeverShow = false;
};
struct TCategory {
  std::string Name;
  std::vector<TCategoryEntry> Entries;
};
std::vector<TCategory> ParseCategoryTable(std::string_view text);
// The event categories of a project with a server side (server) or of a
// browser-only project, whose server events are never shown.
const std::vector<TCategory> &EventCategories(bool serverSide);
// Every property a table names, joined by commas (the events panel's
// shown names for documents).
std::string CategoryPropertyNames(const std::vector<TCategory> &table);

// One row: a category, a property of the selected objects, a member of a
// set, or a property of a sub-object. Owned by its parent row.
class TInspectorRow {
public:
  std::string Name;
  // The dotted path from the selected objects ("Font.Color").
  std::string Path;
  bool IsCategory = false;
  const component::TPropertyInfo *Property = nullptr;
  // The member of a set row's set (-1 for other rows).
  int SetMember = -1;
  // The objects that hold the property (the selection, or their
  // sub-objects for nested rows).
  std::vector<component::TPersistent *> Objects;
  TInspectorRow *Parent = nullptr;
  std::vector<std::unique_ptr<TInspectorRow>> Children;
  std::unique_ptr<TPropertyEditor> Editor;
  // The value text as last read.
  std::string Text;
  uint16_t Attributes = 0;
  int IndexInParent() const;
  bool HasValue() const { return Property != nullptr; }
};

// Whether a property of an object shows (the designers' and controls'
// filters); empty shows every property.
using TRowFilter = std::function<bool(const component::TPersistent &, const component::TPropertyInfo &)>;

// The rows of one inspector. Main thread.
class TInspectorRows {
public:
  TInspectorRows();
  ~TInspectorRows();

  // The events panel shows method properties only, the properties panel
  // every other kind.
  bool EventsOnly = false;
  TRowFilter Filter;
  // Events panel: the category table; with ShownNames, only the events it
  // names (comma-separated, ignoring case).
  const std::vector<TCategory> *Categories = nullptr;
  std::string ShownNames;

  // A new selection; false (nothing rebuilt) when it is the current one in
  // the same order.
  bool SetSelection(std::vector<component::TPersistent *> objects, bool force = false);
  const std::vector<component::TPersistent *> &Selection() const { return FSelection; }
  // The document a lone selected design root stands for (a form's
  // settings beside its window container): its rows join the root's, a
  // name the root shows keeping the root's row. nullptr: none. Takes
  // effect with the next build of the rows.
  void SetDocument(component::TPersistent *document) { FDocument = document; }
  component::TPersistent *Document() const { return FDocument; }
  // Rows whose name holds the text (ignoring case), with their parents.
  void SetNameFilter(const std::string &text);
  const std::string &NameFilter() const { return FNameFilter; }
  void Rebuild();
  TInspectorRow &Root() { return FRoot; }
  // The row of a dotted path ("Font.Color"), nullptr when not shown.
  TInspectorRow *FindRow(std::string_view path);
  // Reads every value again; the rows whose text changed.
  std::vector<TInspectorRow *> RefreshTexts();

  // Writes a typed or chosen text through the row's editor, then reads
  // the values again.
  void SetValueText(TInspectorRow &row, const std::string &text);
  bool EditRow(TInspectorRow &row);
  // After every write (the rows' texts are read again first), unless the
  // write built the rows again.
  std::function<void(TInspectorRow &)> OnWritten;
  // Raised each time the rows are built.
  unsigned Generation() const { return FGeneration; }

private:
  void AddRows(TInspectorRow &parent, const std::vector<component::TPersistent *> &objects,
               const std::string &prefix, int depth);
  void AddSetMembers(TInspectorRow &row);
  void Prune(TInspectorRow &row);
  std::vector<component::TPersistent *> FSelection;
  component::TPersistent *FDocument = nullptr;
  std::string FNameFilter;
  TInspectorRow FRoot;
  unsigned FGeneration = 0;
};

// The common properties of the objects (each present in every object's
// class, by name), in name order; kind filter as the panels have it.
std::vector<const component::TPropertyInfo *> CommonProperties(const std::vector<component::TPersistent *> &objects,
                                                               bool eventsOnly);

// Writes a value into the property of every object, inside the
// inspector's edit bracket of the controls (the design change).
void WritePropertyValue(const std::vector<component::TPersistent *> &objects, const component::TPropertyInfo &property,
                        const std::string &path, const component::TValue &value);

// The text of a property common to every object; empty when they differ.
std::string CommonValueText(const std::vector<component::TPersistent *> &objects,
                            const component::TPropertyInfo &property);

} // namespace bravel::shell::inspector
