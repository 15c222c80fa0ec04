/*
 * Connects script controls with the running environment. Scripts get the environment's automation
 * interfaces as script objects, each wrapper owning one counted reference, with method names
 * looked up in tables or compared one by one. The start-up step sets the script folders, the
 * design hooks, the output and the root object, and only then loads the user's own controls.
 * Opening a project adds the controls of its packages, and closing it takes them out. Output lines
 * written before the main window exists are held and shown later in their order.
 */
#include "apps/bravel/ScriptControls.h"

#include "apps/bravel/HeadlessBuild.h"
#include "apps/bravel/api/BravelIDE.h"
#include "controls/CustomControl.h"
#include "controls/CustomControls.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/FormDesigner.h"
#include "controls/DynamicClasses.h"
#include "editor/CodeDesigner.h"
#include "foundation/Folders.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLists.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/MainForm.h"

#include <dlfcn.h>

#include <QString>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

namespace bravel::app {

namespace {

namespace fs = std::filesystem;
using script::TScriptObject;
using script::TScriptValue;

// What scripts reach through GetBravelIDE: the root the program exports
// (IDEAPI_GetBravelIDE, api/BravelIDE.h), found by name in the program's
// export table as a loaded library finds it, and its objects, each held by
// one reference and released with its script object. A missing export
// gives scripts nil.
constexpr BRGUID IID_IBRProjectItem = {0x1DC48231, 0x69D9, 0x4D7C, {0x9B, 0x1F, 0x30, 0xC2, 0x38, 0xA6, 0xCD, 0x39}};
// FormOf asks a project item for this interface; an item that does not answer it has no form
// object.
constexpr BRGUID IID_IBRForm = {0xBA4D9B23, 0x82FB, 0x48D4, {0xB4, 0x67, 0xCD, 0xEA, 0x88, 0x60, 0x1A, 0x73}};
// PortAndFieldNames asks an item for this interface, which is how it tells tables and queries from
// other items.
constexpr BRGUID IID_IBRDatabaseItem = {0x4FEE0561, 0xD4C3, 0x4230, {0xA8, 0xC3, 0xBF, 0x29, 0x15, 0x8F, 0x02, 0xF1}};

// Takes over a zero-terminated UTF-16 text that the interface returned, converts it to UTF-8 and
// frees it. The caller must not use the pointer afterwards, and a text it only borrows must not be
// passed here. Null gives an empty string.
std::string TakeText(BRChar *text) {
  if (!text)
    return {};
  size_t length = 0;
  while (text[length])
    ++length;
  std::string result = QString::fromUtf16(reinterpret_cast<const char16_t *>(text), qsizetype(length)).toStdString();
  std::free(text);
  return result;
}

// Script numbers arrive as doubles and are rounded to the nearest whole: 2.0 gives 2 and 2.6 gives
// 3. A missing or non-numeric first argument gives -1, which the project's bounds check turns into
// an error.
int Index(const std::vector<TScriptValue> &arguments) {
  const auto *number = arguments.empty() ? nullptr : std::get_if<double>(&arguments[0]);
  return number ? int(std::llround(*number)) : -1;
}

// One interface reference, released with the object.
template <class I> class TInterfaceObject : public TScriptObject {
public:
  // Takes over the caller's reference without adding one, since the destructor releases it. Pass
  // only a reference you own and will not release yourself.
  explicit TInterfaceObject(I *reference) : FRef(reference) {}
  ~TInterfaceObject() override {
    if (FRef)
      FRef->Vtbl->Release(FRef);
  }
  // A copy would hold the same pointer without a reference of its own, and the two destructors
  // would release it twice.
  TInterfaceObject(const TInterfaceObject &) = delete;
  TInterfaceObject &operator=(const TInterfaceObject &) = delete;
  // A derived class tells only which names it knows, through HasMethod, and they all count as
  // methods. Reading a property gives nil and setting one raises; TFormScript, whose members are
  // properties, overrides all of this.
  TMemberKind MemberKind(const std::string &name) const override {
    return HasMethod(name) ? TMemberKind::mkMethod : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &) override { return {}; }
  void SetProperty(const std::string &name, const TScriptValue &) override {
    throw rtl::Exception("Property " + name + " is read-only");
  }

protected:
  // Has to agree with CallMethod in each derived class: a new method needs its name here and its
  // branch there.
  virtual bool HasMethod(const std::string &name) const = 0;
  I *FRef;
};

// A null reference becomes the script's nil, so callers can wrap an interface's answer without
// testing it. Otherwise the new object owns the reference.
template <class O, class I> TScriptValue Wrap(I *reference) {
  return reference ? TScriptValue(std::shared_ptr<TScriptObject>(std::make_shared<O>(reference))) : TScriptValue();
}

// A table's or query's port and field names as a string list of the
// script's own; nil for another item.
TScriptValue PortAndFieldNames(IBRProjectItem *item) {
  // QueryInterface answers 0 for success and then hands over a reference that has to be released
  // here.
  void *found = nullptr;
  if (item->Vtbl->QueryInterface(item, &IID_IBRDatabaseItem, &found) != 0 || !found)
    return {};
  auto *database = static_cast<IBRDatabaseItem *>(found);
  IBRStrings *names = database->Vtbl->GetPortAndFieldNames(database);
  // The list of names carries its own reference, so the database interface can go at once, ahead
  // of the test for null.
  database->Vtbl->Release(database);
  if (!names)
    return {};
  const TScriptValue made = script::MakeStringListClass()->CallMethod("Create", {});
  const auto *list = std::get_if<std::shared_ptr<TScriptObject>>(&made);
  // The condition also covers a Create that gave no object: nothing is copied then, and names is
  // still released below. TakeText frees each text after it is converted.
  for (int32_t i = 0; list && *list && i < names->Vtbl->GetCount(names); ++i)
    (*list)->CallMethod("Add", {TakeText(names->Vtbl->Get(names, i))});
  names->Vtbl->Release(names);
  return made;
}

// The item's methods in the interface's order, by what each answers.
using TItemVtbl = IBRProjectItemVtbl;
// One row for one method without arguments. Exactly one of Number, Text and Action is set in each
// row, and CallMethod picks the form of the answer by it. The pointers name slots of the function
// table and not functions, so one constant table serves all items.
struct TItemMethod {
  const char *Name;
  int32_t (*TItemVtbl::*Number)(IBRProjectItem *); // a number, or a flag when Flag
  BRChar *(*TItemVtbl::*Text)(IBRProjectItem *);
  void (*TItemVtbl::*Action)(IBRProjectItem *);
  bool Flag;
};
// A row added here is enough for a new method of this shape: HasMethod and CallMethod of the item
// read the table, and so does the project's script object.
constexpr TItemMethod ItemMethods[] = {
    {"GetItemKind", &TItemVtbl::GetItemKind, nullptr, nullptr, false},
    {"GetOpenEditorMode", &TItemVtbl::GetOpenEditorMode, nullptr, nullptr, false},
    {"GetPackageID", nullptr, &TItemVtbl::GetPackageID, nullptr, false},
    {"OpenEditor", nullptr, nullptr, &TItemVtbl::OpenEditor, false},
    {"CloseEditor", nullptr, nullptr, &TItemVtbl::CloseEditor, false},
    {"EditorIsOpen", &TItemVtbl::EditorIsOpen, nullptr, nullptr, true},
    {"Save", &TItemVtbl::Save, nullptr, nullptr, true},
    {"Load", nullptr, nullptr, &TItemVtbl::Load, false},
    {"IsMiscellaneous", &TItemVtbl::IsMiscellaneous, nullptr, nullptr, true},
    {"HasBrowserCode", &TItemVtbl::HasBrowserCode, nullptr, nullptr, true},
    {"HasServerCode", &TItemVtbl::HasServerCode, nullptr, nullptr, true},
    {"GetName", nullptr, &TItemVtbl::GetName, nullptr, false},
    {"GetLanguage", &TItemVtbl::GetLanguage, nullptr, nullptr, false},
};
// Names are matched without regard to case, as Pascal scripts write them.
const TItemMethod *FindItemMethod(const std::string &name) {
  for (const TItemMethod &method : ItemMethods)
    if (rtl::SameText(name, method.Name))
      return &method;
  return nullptr;
}

class TItemScript final : public TInterfaceObject<IBRProjectItem> {
public:
  using TInterfaceObject::TInterfaceObject;
  // Answers by the row found: "Save" has Number and Flag set and gives a Boolean, "GetItemKind"
  // has Number alone and gives a number, "GetName" gives a text. Actions such as "OpenEditor" are
  // run and give nil.
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    if (rtl::SameText(name, "GetPortAndFieldNames"))
      return PortAndFieldNames(FRef);
    const TItemMethod *method = FindItemMethod(name);
    const IBRProjectItemVtbl &table = *FRef->Vtbl;
    if (method && method->Number && method->Flag)
      return (table.*method->Number)(FRef) != 0;
    if (method && method->Number)
      return double((table.*method->Number)(FRef));
    if (method && method->Text)
      return TakeText((table.*method->Text)(FRef));
    if (method && method->Action)
      (table.*method->Action)(FRef);
    return {};
  }

private:
  bool HasMethod(const std::string &name) const override {
    return rtl::SameText(name, "GetPortAndFieldNames") || FindItemMethod(name);
  }
};

// The folders in the interface's method order.
constexpr const char *FolderMethods[] = {
    "RootFolder",          "AutoBuildFolder",    "AutoDeploymentFolder",  "CacheFolder",
    "DebugResourcesRootFolder", "JavaScriptPublishedFolder", "LanguagesFolder", "LocaleFolder",
    "MetaContentFolder",   "PackagesFolder",     "ResourcesRootFolder",   "SourceFolder",
    "ThemeAssetsFolder",   "PalvoRepositoryFolder", "WidgetDllFolder"};
// The position of a name is the slot that gets called, so names and slots must match in order as
// well as in number. The compiler checks only the number here.
static_assert(std::size(FolderMethods) == std::size(IBRProjectFoldersVtbl{}.Folder));

class TFoldersScript final : public TInterfaceObject<IBRProjectFolders> {
public:
  using TInterfaceObject::TInterfaceObject;
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    // "SourceFolder", for example, is found at i = 11 and calls Folder[11]; the text that comes
    // back is owned and freed by TakeText.
    for (size_t i = 0; i < std::size(FolderMethods); ++i)
      if (rtl::SameText(name, FolderMethods[i]))
        return TakeText(FRef->Vtbl->Folder[i](FRef));
    return {};
  }

private:
  bool HasMethod(const std::string &name) const override {
    for (const char *method : FolderMethods)
      if (rtl::SameText(name, method))
        return true;
    return false;
  }
};

// A package's settings: texts in, texts out.
std::vector<BRChar> Wide(const std::string &text) {
  // Makes a UTF-16 copy with a closing zero: "ab" becomes three units, and an empty text becomes a
  // single zero, so data() always points to a valid text. Used as a temporary in a call, it lives
  // just until that call returns.
  const QString wide = QString::fromStdString(text);
  std::vector<BRChar> result(wide.utf16(), wide.utf16() + wide.size());
  result.push_back(0);
  return result;
}
// A missing argument or one that is not a text counts as empty, so the interface is still called
// and no script error is raised.
std::string Text(const std::vector<TScriptValue> &arguments, size_t index) {
  const auto *text = index < arguments.size() ? std::get_if<std::string>(&arguments[index]) : nullptr;
  return text ? *text : std::string();
}

class TSettingsScript final : public TInterfaceObject<IBRPackageSettings> {
public:
  using TInterfaceObject::TInterfaceObject;
  // GetSetting is the final else and is not tested by name. A further method therefore needs its
  // own branch above it, or it would be run as a read of a setting.
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    const IBRPackageSettingsVtbl &table = *FRef->Vtbl;
    if (rtl::SameText(name, "BeginWrite"))
      table.BeginWrite(FRef);
    else if (rtl::SameText(name, "EndWrite"))
      table.EndWrite(FRef);
    else if (rtl::SameText(name, "SetSetting"))
      table.SetSetting(FRef, Wide(Text(arguments, 0)).data(), Wide(Text(arguments, 1)).data());
    else
      return TakeText(table.GetSetting(FRef, Wide(Text(arguments, 0)).data()));
    return {};
  }

private:
  bool HasMethod(const std::string &name) const override {
    return rtl::SameText(name, "BeginWrite") || rtl::SameText(name, "EndWrite") ||
           rtl::SameText(name, "SetSetting") || rtl::SameText(name, "GetSetting");
  }
};

// The project's counts and items in the order of the automation interface.
struct TKindMethod {
  const char *Count;
  const char *Item;
  int32_t (*IBRProjectVtbl::*CountOf)(IBRProject *);
  IBRProjectItem *(*IBRProjectVtbl::*ItemOf)(IBRProject *, int32_t);
};
// Each row keeps the count and the item getter of one kind together, so an index is checked
// against the count of the same kind.
constexpr TKindMethod KindMethods[] = {
    {"GetTablesCount", "GetTable", &IBRProjectVtbl::GetTablesCount, &IBRProjectVtbl::GetTable},
    {"GetQueriesCount", "GetQuery", &IBRProjectVtbl::GetQueriesCount, &IBRProjectVtbl::GetQuery},
    {"GetWebReportsCount", "GetWebReport", &IBRProjectVtbl::GetWebReportsCount, &IBRProjectVtbl::GetWebReport},
    {"GetWebFormsCount", "GetWebForm", &IBRProjectVtbl::GetWebFormsCount, &IBRProjectVtbl::GetWebForm},
    {"GetWebPagesCount", "GetWebPage", &IBRProjectVtbl::GetWebPagesCount, &IBRProjectVtbl::GetWebPage},
    {"GetModulesCount", "GetModule", &IBRProjectVtbl::GetModulesCount, &IBRProjectVtbl::GetModule},
    {"GetWebMethodsCount", "GetWebMethod", &IBRProjectVtbl::GetWebMethodsCount, &IBRProjectVtbl::GetWebMethod},
    {"GetWidgetsCount", "GetWidget", &IBRProjectVtbl::GetWidgetsCount, &IBRProjectVtbl::GetWidget},
};

class TProjectScript final : public TInterfaceObject<IBRProject> {
public:
  using TInterfaceObject::TInterfaceObject;
  // Tries the counted kinds first, then the folders, and passes every other name on to the project
  // seen as a project item.
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    const IBRProjectVtbl &table = *FRef->Vtbl;
    for (const TKindMethod &method : KindMethods) {
      if (rtl::SameText(name, method.Count))
        return double((table.*method.CountOf)(FRef));
      if (rtl::SameText(name, method.Item)) {
        const int index = Index(arguments);
        // The count is asked anew for each item, so the check follows changes to the project. With
        // 3 tables, GetTable takes 0 to 2; an index of 3, or a text (which Index turns into -1),
        // raises the error.
        if (index < 0 || index >= (table.*method.CountOf)(FRef))
          throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
        return Wrap<TItemScript>((table.*method.ItemOf)(FRef, index));
      }
    }
    if (rtl::SameText(name, "Folders"))
      return Wrap<TFoldersScript>(table.Folders(FRef));
    // The project as an item: its name, kind and package.
    void *item = nullptr;
    // This is how GetName or GetPackageID work on the project itself; HasMethod lets them through
    // by asking FindItemMethod.
    if (table.QueryInterface(FRef, &IID_IBRProjectItem, &item) != 0 || !item)
      return {};
    // Owns the reference QueryInterface gave and releases it when the function is left, also when
    // the call raises.
    TItemScript asItem(static_cast<IBRProjectItem *>(item));
    return asItem.CallMethod(name, arguments);
  }

private:
  bool HasMethod(const std::string &name) const override {
    for (const TKindMethod &method : KindMethods)
      if (rtl::SameText(name, method.Count) || rtl::SameText(name, method.Item))
        return true;
    return rtl::SameText(name, "Folders") || FindItemMethod(name);
  }
};

class TSchemeScript final : public TInterfaceObject<IBRColorScheme> {
public:
  using TInterfaceObject::TInterfaceObject;
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    // Reads one whole-number argument, rounded to the nearest; a missing or non-numeric one counts
    // as 0.
    const auto number = [&arguments](size_t index) {
      const auto *value = index < arguments.size() ? std::get_if<double>(&arguments[index]) : nullptr;
      return value ? int32_t(std::llround(*value)) : 0;
    };
    // A script has no picture of its own to draw on (its DC is 0, and a
    // number from a script is never taken for the caller's pixels): the
    // call draws nothing and is no error.
    if (rtl::SameText(name, "DrawButtonHighLight"))
      return {};
    return double(FRef->Vtbl->GetPartColor(FRef, number(0), number(1)));
  }

private:
  bool HasMethod(const std::string &name) const override {
    return rtl::SameText(name, "GetPartColor") || rtl::SameText(name, "DrawButtonHighLight");
  }
};

class TIDEScript final : public TInterfaceObject<IBRIDE> {
public:
  using TInterfaceObject::TInterfaceObject;
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    // The temporary from Wide lasts until GetPackageSettings has returned, which is as long as the
    // pointer is needed.
    if (rtl::SameText(name, "GetPackageSettings"))
      return Wrap<TSettingsScript>(FRef->Vtbl->GetPackageSettings(FRef, Wide(Text(arguments, 0)).data()));
    if (rtl::SameText(name, "GetCurrentColorScheme"))
      return Wrap<TSchemeScript>(FRef->Vtbl->GetCurrentColorScheme(FRef));
    if (rtl::SameText(name, "GetApplicationHandle"))
      return double(FRef->Vtbl->GetApplicationHandle(FRef));
    if (rtl::SameText(name, "GetApplicationIconHandle"))
      return double(FRef->Vtbl->GetApplicationIconHandle(FRef));
    if (rtl::SameText(name, "GetMainFormHandle"))
      return double(FRef->Vtbl->GetMainFormHandle(FRef));
    // What is left is GetCurrentProject, reached without a name test, so other methods must be
    // handled above. A null project gives the script nil.
    return Wrap<TProjectScript>(FRef->Vtbl->GetCurrentProject(FRef));
  }

private:
  bool HasMethod(const std::string &name) const override {
    for (const char *method : {"GetCurrentProject", "GetPackageSettings", "GetCurrentColorScheme", "GetApplicationHandle",
                               "GetApplicationIconHandle", "GetMainFormHandle"})
      if (rtl::SameText(name, method))
        return true;
    return false;
  }
};

// The open design of a page, form or report for scripts: the form object
// the automation interface answers for the item, its values as
// properties (their GetX and SetX reach them too).
using TFormVtbl = IBRFormVtbl;
constexpr const char *FormColumnValues[] = {
    "ColumnCount",        "RowSpacing",         "ColumnSpacing", "ColumnWidth",
    "ColumnHeight",       "ColumnLayout",       "ColumnSameAsDetail", "GroupKeepTogether",
    "MaxRecordsPerGroup", "MaxRecordsPerPage",  "ViewMode",      "ContentLayout"};
// The position of a name picks the slot in GetColumnValue and, for writing, in SetColumnValue. The
// order of the names must therefore follow both arrays; this checks only the length of the first.
static_assert(std::size(FormColumnValues) == std::size(IBRFormVtbl{}.GetColumnValue));
// Whole-number values with a getter and a setter of their own; GetProperty, SetProperty and Known
// all walk the table, so a new row needs no other change.
struct TFormValue {
  const char *Name;
  int32_t (*TFormVtbl::*Get)(IBRForm *);
  void (*TFormVtbl::*Set)(IBRForm *, int32_t);
};
constexpr TFormValue FormValues[] = {{"Left", &TFormVtbl::GetLeft, &TFormVtbl::SetLeft},
                                     {"Top", &TFormVtbl::GetTop, &TFormVtbl::SetTop},
                                     {"Width", &TFormVtbl::GetWidth, &TFormVtbl::SetWidth},
                                     {"Height", &TFormVtbl::GetHeight, &TFormVtbl::SetHeight}};
// Get returns a text the caller must free, which TakeText does. Set gets a pointer to a temporary
// that is gone once the call is over.
struct TFormText {
  const char *Name;
  BRChar *(*TFormVtbl::*Get)(IBRForm *);
  void (*TFormVtbl::*Set)(IBRForm *, const BRChar *);
};
constexpr TFormText FormTexts[] = {{"DataSource", &TFormVtbl::GetDataSource, &TFormVtbl::SetDataSource},
                                   {"SQLFilter", &TFormVtbl::GetSQLFilter, &TFormVtbl::SetSQLFilter},
                                   {"Parameters", &TFormVtbl::GetParameters, &TFormVtbl::SetParameters}};

// The one wrapper here whose members are properties. It therefore answers MemberKind from Known,
// reports no methods, and raises on any CallMethod.
class TFormScript final : public TInterfaceObject<IBRForm> {
public:
  using TInterfaceObject::TInterfaceObject;
  TMemberKind MemberKind(const std::string &name) const override {
    return Known(name) ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }
  // Looks through the zoom, the whole-number values, the texts and last the column values; a name
  // found in none of them raises. The zoom is a fraction and is returned as it is.
  TScriptValue GetProperty(const std::string &name) override {
    const IBRFormVtbl &table = *FRef->Vtbl;
    if (rtl::SameText(name, "ZoomFactor"))
      return table.GetZoomFactor(FRef);
    for (const TFormValue &value : FormValues)
      if (rtl::SameText(name, value.Name))
        return double((table.*value.Get)(FRef));
    for (const TFormText &text : FormTexts)
      if (rtl::SameText(name, text.Name))
        return TakeText((table.*text.Get)(FRef));
    const int column = Column(name);
    if (column < 0)
      throw rtl::Exception("Unknown member " + name);
    const int32_t value = table.GetColumnValue[column](FRef);
    // The interface keeps this value as a number like the other column values, but scripts see it
    // as a Boolean.
    if (rtl::SameText(name, "ColumnSameAsDetail"))
      return value != 0;
    return double(value);
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    const IBRFormVtbl &table = *FRef->Vtbl;
    const auto *number = std::get_if<double>(&value);
    const auto *flag = std::get_if<bool>(&value);
    // Gives the setters one whole number: 2.6 becomes 3, True becomes 1, and a text or nil becomes
    // 0. So ColumnSameAsDetail can be set with True as well as with 1.
    const int32_t ordinal = number ? int32_t(std::llround(*number)) : flag ? int32_t(*flag) : 0;
    if (rtl::SameText(name, "ZoomFactor")) {
      // The zoom takes the unrounded number; a value of another type, a Boolean included, sets it
      // to 1.0.
      table.SetZoomFactor(FRef, number ? *number : 1.0);
      return;
    }
    for (const TFormValue &known : FormValues)
      if (rtl::SameText(name, known.Name)) {
        (table.*known.Set)(FRef, ordinal);
        return;
      }
    for (const TFormText &text : FormTexts)
      if (rtl::SameText(name, text.Name)) {
        // A value that is not a text clears the property to an empty one.
        const auto *given = std::get_if<std::string>(&value);
        (table.*text.Set)(FRef, Wide(given ? *given : std::string()).data());
        return;
      }
    const int column = Column(name);
    if (column < 0)
      throw rtl::Exception("Unknown member " + name);
    table.SetColumnValue[column](FRef, ordinal);
  }

  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    throw rtl::Exception("Unknown member " + name);
  }

private:
  bool HasMethod(const std::string &) const override { return false; }
  // Position of a column value in the name table, for instance 3 for "ColumnWidth"; -1 tells the
  // callers that the name is none of them.
  static int Column(const std::string &name) {
    for (size_t i = 0; i < std::size(FormColumnValues); ++i)
      if (rtl::SameText(name, FormColumnValues[i]))
        return int(i);
    return -1;
  }
  static bool Known(const std::string &name) {
    if (rtl::SameText(name, "ZoomFactor") || Column(name) >= 0)
      return true;
    for (const TFormValue &value : FormValues)
      if (rtl::SameText(name, value.Name))
        return true;
    for (const TFormText &text : FormTexts)
      if (rtl::SameText(name, text.Name))
        return true;
    return false;
  }
};

// The open design holding a control: the item whose open editor's design
// root the control's design parents lead to.
designers::gui::TDesignedFormDesignerFrame *FrameHolding(const controls::TBRControl &control,
                                                         project::TBRProjectItem **holder = nullptr) {
  // Climbs through the design parents until there is none: from a button in a panel on a form, it
  // ends at the form. The cast is valid only for controls, so IsControl has to be tested before it
  // in each round.
  const component::TComponent *top = &control;
  while (top->IsControl() && static_cast<const controls::TBRControl *>(top)->DesignParent())
    top = static_cast<const controls::TBRControl *>(top)->DesignParent();
  project::TProjectManager *projects = project::ProjectManager();
  project::TBRProject *project = projects ? projects->GetProject() : nullptr;
  if (!project)
    return nullptr;
  std::vector<project::TBRProjectItem *> items;
  project->CollectItems(items);
  for (project::TBRProjectItem *item : items) {
    // An item with no open editor, or with an editor of another kind, gives a null pointer here
    // and is passed over.
    auto *editor = dynamic_cast<designers::gui::TBRDesignedFormEditor *>(item->Editor.get());
    if (editor && editor->DesignerFrame().DesignRoot() == top) {
      // Written only on a match; FormOf uses the item only after a frame was found.
      if (holder)
        *holder = item;
      return &editor->DesignerFrame();
    }
  }
  return nullptr;
}

// The form object the automation interface answers for the item of the
// open design holding the control; nil for none.
std::shared_ptr<TScriptObject> FormOf(controls::TBRControl &control) {
  // Goes from the control to its open item, from there by name to the same item in the automation
  // interface, and then to that item's form interface. Each reference is released as soon as the
  // next one has been asked for, so none is still held at an early return.
  project::TBRProjectItem *item = nullptr;
  if (!FrameHolding(control, &item))
    return nullptr;
  using TGetRoot = IBRIDE *(*)();
  auto get = reinterpret_cast<TGetRoot>(dlsym(RTLD_DEFAULT, "IDEAPI_GetBravelIDE"));
  IBRIDE *root = get ? get() : nullptr;
  IBRProject *project = root ? root->Vtbl->GetCurrentProject(root) : nullptr;
  if (root)
    root->Vtbl->Release(root);
  if (!project)
    return nullptr;
  IBRProjectItem *found = project->Vtbl->FindItem(project, Wide(item->Name).data(), 0);
  project->Vtbl->Release(project);
  if (!found)
    return nullptr;
  void *form = nullptr;
  // form starts as null and stays so for an item without this interface, which then gives nil. A
  // reference that is found passes to the TFormScript, which releases it.
  found->Vtbl->QueryInterface(found, &IID_IBRForm, &form);
  found->Vtbl->Release(found);
  return form ? std::shared_ptr<TScriptObject>(std::make_shared<TFormScript>(static_cast<IBRForm *>(form))) : nullptr;
}

// GetBravelIDE: the export of the program's own module, nil when missing.
std::shared_ptr<TScriptObject> ScriptRoot() {
  using TGetRoot = IBRIDE *(*)();
  // RTLD_DEFAULT searches the program and the libraries loaded with global symbols, so the
  // function is found only if the program exports it dynamically. The reference it returns belongs
  // to the new script object.
  auto get = reinterpret_cast<TGetRoot>(dlsym(RTLD_DEFAULT, "IDEAPI_GetBravelIDE"));
  IBRIDE *root = get ? get() : nullptr;
  return root ? std::shared_ptr<TScriptObject>(std::make_shared<TIDEScript>(root)) : nullptr;
}

// The user's own custom controls: "Custom Controls" of the per-user folder,
// made when missing.
std::string CustomControlsFolder() {
  // The name is appended without a separator, so UserDataFolder has to end with one.
  const std::string folder = foundation::UserDataFolder() + "Custom Controls";
  std::error_code error;
  // The form with an error code does not throw: when the folder cannot be made, its path is
  // returned all the same.
  fs::create_directories(folder, error);
  return folder;
}

// The script library beside the framework, else the source tree's.
std::string ScriptLibraryFolder(const std::string &framework) {
  std::error_code error;
  // One known file stands for the whole library. With the error code, a path that cannot be
  // examined counts as missing and does not raise.
  if (fs::is_regular_file(fs::path(framework) / "script" / "BravelScript.pas", error))
    return framework + "/script";
#ifdef BRAVEL_SOURCE_DIR
  return std::string(BRAVEL_SOURCE_DIR) + "/platform/script/library";
#else
  return framework + "/script";
#endif
}

// Lines written before the main window exists (the start-up's folder
// scan) wait for it.
std::vector<std::string> &PendingOutput() {
  static std::vector<std::string> lines;
  return lines;
}

void WriteOutput(const std::string &line) {
  shell::TMainForm *form = shell::TMainForm::Instance();
  if (!form) {
    // Held until a later call finds the main form; the loop below then writes the held lines
    // before the new one, so the order is kept.
    PendingOutput().push_back(line);
    return;
  }
  for (const std::string &pending : PendingOutput())
    form->WriteOutput(pending);
  PendingOutput().clear();
  form->WriteOutput(line);
}

// The folders whose files scripts may reach: the open project's and its
// packages'.
std::vector<std::string> ScriptFileRoots() {
  // Installed as a function and not as a list, so each question is answered for the project open
  // at that moment. With none open, the list is empty.
  std::vector<std::string> roots;
  project::TProjectManager *projects = project::ProjectManager();
  project::TBRProject *project = projects ? projects->GetProject() : nullptr;
  if (!project)
    return roots;
  roots.push_back(fs::path(project->FileName).parent_path().string());
  project::TPackages &packages = project->Packages();
  for (int i = 0; i < packages.Count(); ++i)
    roots.push_back(packages.GetPackage(i)->GetDir());
  return roots;
}

} // namespace

static void InstallScriptControls() {
  // The order matters down to the last line: folders, file roots, hooks, output and root object
  // are all in place before LoadFromFolder brings in controls whose scripts may use them.
  const std::string framework = InstalledFrameworkRoot();
  script::SetScriptFolders(ScriptLibraryFolder(framework), framework);
  // Handlers of the script classes' server events go to the server's code.
  controls::SetServerEventRegistration([](const std::string &className, const std::string &eventName) {
    editor::RegisterCodeDesignerClass(className, eventName);
  });
  script::SetScriptFileRoots(ScriptFileRoots);
  // A control's form object and its designer's operations come from the
  // open design holding it.
  controls::TControlDesignHooks design;
  design.Form = FormOf;
  design.Select = [](controls::TBRControl &control) {
    // A control that is in no open design has no frame, and the request is then ignored; Modified
    // below does the same.
    if (designers::gui::TDesignedFormDesignerFrame *frame = FrameHolding(control))
      frame->Designer().SelectOnly(&control);
  };
  design.Modified = [](controls::TBRControl &control) {
    if (designers::gui::TDesignedFormDesignerFrame *frame = FrameHolding(control))
      frame->Designer().Modified();
  };
  controls::SetControlDesignHooks(std::move(design));
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  // Loading may write lines while there is no main form yet; WriteOutput keeps those for later.
  manager.OnOutput = WriteOutput;
  manager.RootObject = ScriptRoot;
  manager.LoadFromFolder(CustomControlsFolder(), "");
}

static void UninstallScriptControls() {
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  // Scripters go first, while the output and the root object they may still use are set. After
  // that the hooks are cleared, so nothing calls into this file any more.
  manager.ReleaseAllScripters();
  manager.OnOutput = nullptr;
  manager.RootObject = nullptr;
  controls::SetServerEventRegistration(nullptr);
  controls::SetControlDesignHooks({});
  script::SetScriptFileRoots(nullptr);
}

void ScriptControlsProjectOpened(project::TBRProject &project) {
  // Shows held lines at the latest when a project opens, even if no new line is written; without a
  // main form they go on waiting.
  if (!PendingOutput().empty() && shell::TMainForm::Instance()) {
    // WriteOutput itself writes out and clears the pending list, so the lines are moved to a list
    // of their own before the loop. With A and B held, each is written once, and the loop does not
    // walk a list that is being cleared.
    const std::vector<std::string> lines = std::move(PendingOutput());
    PendingOutput().clear();
    for (const std::string &line : lines)
      WriteOutput(line);
  }
  project::TPackages &packages = project.Packages();
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  // The bracket makes the loads of all packages one update of the manager.
  manager.BeginUpdate();
  for (int i = 0; i < packages.Count(); ++i) {
    const project::TPackage &package = *packages.GetPackage(i);
    // "Controls" is joined on directly, so GetDir must end with a separator.
    manager.LoadFromFolder(package.GetDir() + "Controls", package.GetQualifiedName());
  }
  manager.EndUpdate();
}

void ScriptControlsProjectClosed() {
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  manager.BeginUpdate();
  // Only script classes that came with a package are taken out: the user's own have no package ID
  // and stay for the next project. Widget files are skipped in any case of their extension, so a
  // package's "Slider.pas" goes while its "Card.bwg" is left alone here.
  for (const controls::TCustomControlInfo *info : manager.GetControls())
    if (!info->PackageID.empty() && !rtl::SameText(fs::path(info->ScriptFile).extension().string(), ".bwg"))
      manager.UnregisterClass(*info->ControlClass);
  manager.EndUpdate();
}

TStartupStep ScriptControlsStep() { return {"ScriptControls", InstallScriptControls, UninstallScriptControls, {}}; }

} // namespace bravel::app
