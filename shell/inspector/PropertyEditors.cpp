// The environment's own property editors.
#include "shell/inspector/PropertyEditors.h"

#include <algorithm>
#include <cctype>

#include "controls/ColorTexts.h"
#include "controls/Control.h"
#include "controls/DateTimeText.h"
#include "controls/FormSection.h"
#include "controls/ListControls.h"
#include "controls/SubForm.h"
#include "controls/SubReport.h"
#include "controls/Startup.h"
#include "designers/WebDocument.h"
#include "designers/WebDocumentItem.h"
#include "designers/WebPage.h"
#include "foundation/Charsets.h"
#include "foundation/Hooks.h"
#include "platform/component/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/PagesFormsGraph.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "shell/inspector/Messages.h"

namespace bravel::shell::inspector {

using component::TPersistent;
using component::TPropertyInfo;
using component::TPropertyKind;
using component::TValue;

namespace {

TInspectorServices &Services() {
  static TInspectorServices services;
  return services;
}

int64_t Ordinal(const TPersistent &object, const TPropertyInfo &shared) {
  const TPropertyInfo &property = OwnProperty(object, shared);
  if (!property.Get)
    return 0;
  const TValue value = property.Get(object);
  const auto *number = std::get_if<int64_t>(&value);
  return number ? *number : 0;
}

// The common text of the objects by a function of each; empty when they
// differ.
template <class F> std::string CommonText(const std::vector<TPersistent *> &objects, F text) {
  std::string result;
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::string one = text(*objects[i]);
    if (i == 0)
      result = one;
    else if (result != one)
      return {};
  }
  return result;
}

controls::TMeasurementUnit CurrentUnit() {
  return Services().MeasurementUnit ? Services().MeasurementUnit() : controls::TMeasurementUnit::ucsPixels;
}

// Texts in the document's character set: a text the set cannot hold is
// refused before anything is written.
class TTextEditor : public TPropertyEditor {
public:
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    for (TPersistent *object : row.Objects)
      CheckCharset(object, text);
    TPropertyEditor::SetValueText(row, text);
  }
};

// "Caption", "Hint" and "Text": the string list editor in the one-text
// form through the ellipsis.
class TCaptionEditor : public TTextEditor {
public:
  explicit TCaptionEditor(std::string title) : FTitle(std::move(title)) {}
  uint16_t Attributes(const TInspectorRow &row) const override {
    return TTextEditor::Attributes(row) | paDialog;
  }
  bool Edit(TInspectorRow &row) override {
    if (!Services().EditText || row.Objects.empty())
      return false;
    std::string text = row.Text;
    if (!Services().EditText(text, FTitle, ComponentCharset(row.Objects.front())))
      return false;
    SetValueText(row, text);
    return true;
  }

private:
  std::string FTitle;
};

// An edit control's "Mask": the input mask dialog through the ellipsis.
class TMaskEditor : public TTextEditor {
public:
  uint16_t Attributes(const TInspectorRow &row) const override { return TTextEditor::Attributes(row) | paDialog; }
  bool Edit(TInspectorRow &row) override {
    return Services().EditMask && row.Objects.size() == 1 && Services().EditMask(*row.Objects.front());
  }
};

// A band's navigation bar: its description typed, or edited in the
// "Navigation Bar" dialog.
class TNavigationBarEditor : public TTextEditor {
public:
  uint16_t Attributes(const TInspectorRow &row) const override { return TTextEditor::Attributes(row) | paDialog; }
  bool Edit(TInspectorRow &row) override {
    if (!Services().EditNavigationBar || row.Objects.size() != 1 || !row.Property)
      return false;
    std::string description = TPropertyEditor::ValueText(row);
    const std::string before = description;
    if (!Services().EditNavigationBar(*row.Objects.front(), description) || description == before)
      return false;
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(description));
    return true;
  }
};

// Colours by name ("clRed", "clWebSnow", "clBtnFace"), as HTML colours
// ("#RRGGBB") or numbers.
class TColorEditor : public TPropertyEditor {
public:
  uint16_t Attributes(const TInspectorRow &row) const override {
    return paValueList | paMultiSelect | paRevertable | (row.Property && row.Property->Set ? 0 : paReadOnly);
  }
  std::string ValueText(const TInspectorRow &row) const override {
    return CommonText(row.Objects, [&](const TPersistent &object) {
      return controls::ColorToColorString(controls::TColor(Ordinal(object, *row.Property)));
    });
  }
  bool ColorValues() const override { return true; }
  std::vector<std::string> Values(const TInspectorRow &) const override {
    std::vector<std::string> names;
    for (controls::TColorTableKind table :
         {controls::TColorTableKind::ctStandard, controls::TColorTableKind::ctSystem, controls::TColorTableKind::ctWeb})
      for (const controls::TNamedColor &entry : controls::ColorTable(table))
        names.push_back(std::string("cl") + entry.Name);
    return names;
  }
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    const std::string trimmed = rtl::Trim(text);
    controls::TColor color = 0;
    int entry = 0, table = 0;
    int64_t number = 0;
    if (controls::FindNamedColor(trimmed, entry, table, color)) {
    } else if (controls::IsHtmlColorText(trimmed))
      color = controls::HtmlColorToColor(trimmed);
    else if (rtl::TryStrToInt64(trimmed, number))
      color = controls::TColor(number);
    else
      throw rtl::EConvertError(InvalidValueMessage(text));
    // A control that is transparent until told otherwise (a label) keeps a
    // colour only once it is no longer transparent: both in one change.
    controls::TInspectorEdit bracket(row.Objects, 0, row.Path);
    if (color != controls::clNone && row.Property->Name == "Color")
      for (TPersistent *object : row.Objects) {
        const component::TClassInfo *cls = object->ClassInfo();
        const TPropertyInfo *transparent = cls ? cls->FindProperty("Transparent") : nullptr;
        if (transparent && transparent->Kind == TPropertyKind::pkBoolean && transparent->Set)
          transparent->Set(*object, TValue(int64_t(0)));
      }
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(int64_t(color)));
  }
};

// Design lengths (internal units) in the environment's measurement unit;
// a unit word in the typed text overrides it.
class TLengthEditor : public TPropertyEditor {
public:
  std::string ValueText(const TInspectorRow &row) const override {
    const controls::TMeasurementUnit unit = CurrentUnit();
    return CommonText(row.Objects, [&](const TPersistent &object) {
      return controls::LengthToText(int32_t(Ordinal(object, *row.Property)), unit, 3);
    });
  }
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    // A text that is no length raises ParseLength's message; nothing is
    // written then.
    const int32_t units = controls::ParseLength(text, CurrentUnit());
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(int64_t(units)));
  }
};

// A date-time edit's "Format": each format with a sample of now.
class TDateTimeFormatEditor : public TPropertyEditor {
public:
  uint16_t Attributes(const TInspectorRow &) const override { return paValueList | paMultiSelect | paRevertable; }
  std::string ValueText(const TInspectorRow &row) const override {
    const double now = rtl::Now();
    return CommonText(row.Objects, [&](const TPersistent &object) {
      return DateTimeFormatText(int(Ordinal(object, *row.Property)), ModeOf(object), now);
    });
  }
  std::vector<std::string> Values(const TInspectorRow &row) const override {
    const int mode = row.Objects.empty() ? 0 : ModeOf(*row.Objects.front());
    const double now = rtl::Now();
    std::vector<std::string> values;
    for (int format = 0; format < 4; ++format)
      values.push_back(DateTimeFormatText(format, mode, now));
    return values;
  }
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    const int format = DateTimeFormatOfText(text);
    if (format < 0)
      return;
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(int64_t(format)));
  }

private:
  static int ModeOf(const TPersistent &object) {
    const component::TClassInfo *cls = object.ClassInfo();
    const TPropertyInfo *mode = cls ? cls->FindProperty("Mode") : nullptr;
    return mode && mode->Kind == TPropertyKind::pkEnum ? int(Ordinal(object, *mode)) : 0;
  }
};

// Sub-objects; string lists through the string list editor.
class TClassEditor : public TPropertyEditor {
public:
  static controls::TWideStringList *Lines(TPersistent *object, const TPropertyInfo &shared) {
    if (!object)
      return nullptr;
    const TPropertyInfo &property = OwnProperty(*object, shared);
    if (!property.Get)
      return nullptr;
    const TValue value = property.Get(*object);
    const auto *pointer = std::get_if<TPersistent *>(&value);
    return pointer ? dynamic_cast<controls::TWideStringList *>(*pointer) : nullptr;
  }
  static bool IsStringList(const TInspectorRow &row) {
    return row.Property && !row.Objects.empty() && Lines(row.Objects.front(), *row.Property);
  }
  uint16_t Attributes(const TInspectorRow &row) const override {
    if (IsStringList(row))
      return paDialog | paMultiSelect | paReadOnly;
    return TPropertyEditor::Attributes(row);
  }
  std::string ValueText(const TInspectorRow &row) const override {
    if (IsStringList(row))
      return "()";
    return TPropertyEditor::ValueText(row);
  }
  bool Edit(TInspectorRow &row) override {
    if (!IsStringList(row) || !Services().EditStrings)
      return false;
    std::vector<std::string> lines = Lines(row.Objects.front(), *row.Property)->Lines();
    if (!Services().EditStrings(lines, "", ComponentCharset(row.Objects.front())))
      return false;
    // Every selected object gets the edited list, as one change.
    controls::TInspectorEdit bracket(row.Objects, 0, row.Path);
    for (TPersistent *object : row.Objects)
      if (controls::TWideStringList *list = Lines(object, *row.Property))
        list->SetLines(lines);
    return true;
  }
};

constexpr const char *NewWebActionText = "<New WebAction>";

// A parameter of a row's value as a sub-row of its own, edited by editor
// on the row's property and objects.
void AddParameterRow(TInspectorRow &row, const std::string &name, std::unique_ptr<TPropertyEditor> editor) {
  auto param = std::make_unique<TInspectorRow>();
  param->Name = name;
  param->Path = row.Path + "." + name;
  param->Property = row.Property;
  param->Objects = row.Objects;
  param->Parent = &row;
  param->Editor = std::move(editor);
  param->Attributes = param->Editor->Attributes(*param);
  row.Children.push_back(std::move(param));
}

// One argument of a web-action handler: read-only, its text shown by the
// ellipsis.
class TWebActionParamEditor : public TPropertyEditor {
public:
  explicit TWebActionParamEditor(std::string value) : FValue(std::move(value)) {}
  uint16_t Attributes(const TInspectorRow &) const override { return paDialog | paMultiSelect | paReadOnly | paRevertable; }
  std::string ValueText(const TInspectorRow &) const override { return FValue; }
  void SetValueText(TInspectorRow &, const std::string &) override {}
  bool Edit(TInspectorRow &row) override {
    if (Services().ShowText)
      Services().ShowText(FValue, "Show " + row.Name, ComponentCharset(row.Objects.empty() ? nullptr : row.Objects.front()));
    return false;
  }

private:
  std::string FValue;
};

// The component whose code holds a row's handlers: the selected component,
// or the design's root for the events of its document (a form's own).
component::TComponent *HandlerComponent(const TInspectorRow &row) {
  if (row.Objects.empty())
    return nullptr;
  if (auto *component = dynamic_cast<component::TComponent *>(row.Objects.front()))
    return component;
  if (auto *document = dynamic_cast<designers::TWebDocument *>(row.Objects.front()))
    return document->Root();
  return nullptr;
}

// Events: the handler's name; the drop-down lists the code module's
// handlers, the ellipsis (or a double click) writes or shows the handler.
class TEventEditor : public TPropertyEditor {
public:
  uint16_t Attributes(const TInspectorRow &row) const override {
    if (!Editable(row))
      return paMultiSelect | paReadOnly;
    TInspectorServices::TWebActionCall call;
    if (ActionOf(row, call))
      return paValueList | paSortList | paDialog | paSubProperties | paRevertable;
    return paValueList | paSortList | paDialog | paMultiSelect | paRevertable;
  }
  // A handler that is one web-action call shows as "[" + the action + "]".
  std::string ValueText(const TInspectorRow &row) const override {
    TInspectorServices::TWebActionCall call;
    if (ActionOf(row, call))
      return "[" + call.Name + "]";
    return TPropertyEditor::ValueText(row);
  }
  // Its arguments, one read-only row each, in the action's order.
  void AddSubRows(TInspectorRow &row) override {
    TInspectorServices::TWebActionCall call;
    if (!ActionOf(row, call))
      return;
    for (const auto &[name, value] : call.Params) {
      AddParameterRow(row, name, std::make_unique<TWebActionParamEditor>(value));
    }
  }
  std::vector<std::string> Values(const TInspectorRow &row) const override {
    auto *component = HandlerComponent(row);
    if (!component || !Services().HandlerNames)
      return {};
    std::vector<std::string> names = Services().HandlerNames(*component, row.Property->Name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (Services().WebActionsAvailable && Services().WebActionsAvailable())
      names.insert(names.begin(), NewWebActionText);
    return names;
  }
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    if (!Editable(row))
      return;
    const std::string name = rtl::Trim(text);
    if (rtl::SameText(name, NewWebActionText)) {
      auto *component = HandlerComponent(row);
      const std::string current = TPropertyEditor::ValueText(row);
      std::string handler = current;
      if (component && Services().EditWebAction && Services().EditWebAction(*component, row.Property->Name, handler) &&
          handler != current)
        WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(handler));
      return;
    }
    if (name.empty()) {
      WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(std::string()));
      return;
    }
    // A bracketed text names an action, never a handler: the action's call
    // becomes the handler's code.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
      auto *component = row.Objects.size() == 1 ? HandlerComponent(row) : nullptr;
      if (name == ValueText(row) || !component || !Services().WriteWebAction)
        return;
      const std::string current = TPropertyEditor::ValueText(row);
      if (current.empty() && component->Name().empty())
        throw rtl::Exception(UnnamedComponentMessage);
      std::string handler = current;
      if (Services().WriteWebAction(*component, row.Property->Name, name.substr(1, name.size() - 2), handler) &&
          handler != current)
        WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(handler));
      return;
    }
    // Writing the handler may show the code and rebuild the rows: the
    // row's target is kept first.
    const TWriteTarget target(row);
    std::string handler = name;
    if (!CreateHandler(row, handler))
      handler = name;
    target.Write(handler);
  }
  bool Edit(TInspectorRow &row) override {
    if (!Editable(row))
      return false;
    const std::string current = TPropertyEditor::ValueText(row);
    std::string handler = current;
    // A handler that is a web action is edited as that action.
    TInspectorServices::TWebActionCall call;
    auto *component = row.Objects.size() == 1 ? HandlerComponent(row) : nullptr;
    if (component && Services().EditWebAction && ActionOf(row, call)) {
      if (!Services().EditWebAction(*component, row.Property->Name, handler))
        return false;
      if (handler != current)
        WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(handler));
      return true;
    }
    const TWriteTarget target(row);
    if (!CreateHandler(row, handler))
      return false;
    if (handler != current)
      target.Write(handler);
    return true;
  }

private:
  // Where a row's value goes, copied from the row.
  struct TWriteTarget {
    explicit TWriteTarget(const TInspectorRow &row) : Objects(row.Objects), Property(row.Property), Path(row.Path) {}
    void Write(const std::string &handler) const { WritePropertyValue(Objects, *Property, Path, TValue(handler)); }
    std::vector<TPersistent *> Objects;
    const component::TPropertyInfo *Property;
    std::string Path;
  };
  // The events of a composite control's parts and of a widget's own
  // design are not edited.
  static bool Editable(const TInspectorRow &row) {
    for (TPersistent *object : row.Objects) {
      if (auto *control = dynamic_cast<controls::TBRControl *>(object); control && control->IsCompositePart())
        return false;
      if (auto *component = dynamic_cast<component::TComponent *>(object);
          component && Services().IsWidgetDesign && Services().IsWidgetDesign(*component))
        return false;
    }
    return true;
  }
  // The web action of the row's handler (one object only).
  bool ActionOf(const TInspectorRow &row, TInspectorServices::TWebActionCall &call) const {
    if (row.Objects.size() != 1 || !Services().HandlerWebAction)
      return false;
    component::TComponent *component = HandlerComponent(row);
    const std::string handler = component ? TPropertyEditor::ValueText(row) : std::string();
    return !handler.empty() && Services().HandlerWebAction(*component, handler, call);
  }
  static bool CreateHandler(TInspectorRow &row, std::string &handler) {
    auto *component = HandlerComponent(row);
    if (!component || !Services().CreateEventHandler)
      return false;
    if (handler.empty() && component->Name().empty())
      throw rtl::Exception(UnnamedComponentMessage);
    return Services().CreateEventHandler(*component, row.Property->Name, handler);
  }
};

// "Name": the code module follows a rename, or refuses it.
class TNameEditor : public TPropertyEditor {
public:
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    auto *component = row.Objects.size() == 1 ? dynamic_cast<component::TComponent *>(row.Objects.front()) : nullptr;
    if (!component || component->Name() == text)
      return;
    const std::string oldName = component->Name();
    TPropertyEditor::SetValueText(row, text);
    if (!Services().ComponentRenamed)
      return;
    try {
      Services().ComponentRenamed(*component, oldName);
    } catch (...) {
      TPropertyEditor::SetValueText(row, oldName);
      throw;
    }
  }
  uint16_t Attributes(const TInspectorRow &row) const override {
    return uint16_t(TPropertyEditor::Attributes(row) & ~paMultiSelect);
  }
};

project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

// The names of the open project's items of a kind, sorted.
std::vector<std::string> ItemNames(int kind) {
  std::vector<std::string> names;
  project::TBRProject *project = OpenProject();
  if (!project)
    return names;
  std::vector<project::TBRProjectItem *> items;
  project->CollectItems(items);
  for (project::TBRProjectItem *item : items)
    if (item && item->Kind == kind)
      names.push_back(item->GetName());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

component::TComponent *DesignRootOf(TPersistent *object) {
  auto *component = dynamic_cast<component::TComponent *>(object);
  while (component && component->Owner())
    component = component->Owner();
  return component;
}

// What an inspected object's edits belong to: a sub-form's section stands
// for its sub-form.
TPersistent *OwningObject(TPersistent *object) {
  if (auto *inspect = dynamic_cast<controls::TSubformInspectSection *>(object))
    return &inspect->SubForm();
  return object;
}

// The form an object is designed in: a section's container form, else the
// design root's name.
std::string CurrentFormName(TPersistent *object) {
  if (auto *inspect = dynamic_cast<controls::TSubformInspectSection *>(object))
    return inspect->GetCurrentFormName();
  component::TComponent *root = DesignRootOf(object);
  return root ? root->Name() : std::string();
}

// A sub-form's "Form" and a sub-report's "Report": the project's other
// forms (reports), or "<New Form>" ("<New Report>"), which makes a new
// item of the proposed name. A sub-form's section is offered what its
// sub-form would be, less its own container form.
class TSubDocumentNameEditor : public TTextEditor {
public:
  TSubDocumentNameEditor(int kind, const char *newText, const char *suffix)
      : FKind(kind), FNewText(newText), FSuffix(suffix) {}
  uint16_t Attributes(const TInspectorRow &row) const override {
    return paValueList | paMultiSelect | paRevertable | (ValueText(row).empty() ? paDialog : 0);
  }
  // "<New ...>" makes the document; any other value opens the chooser of
  // the kind on it, a choice being stored.
  bool Edit(TInspectorRow &row) override {
    const std::string current = ValueText(row);
    if (rtl::SameText(current, FNewText)) {
      SetValueText(row, current);
      return true;
    }
    if (row.Objects.empty() || !OpenProject() || !Services().ChooseDocument)
      return false;
    std::string picked;
    if (!Services().ChooseDocument(FKind, current, CurrentFormName(row.Objects.front()), picked) || picked.empty())
      return false;
    TTextEditor::SetValueText(row, picked);
    return true;
  }
  std::vector<std::string> Values(const TInspectorRow &row) const override {
    std::vector<std::string> values{FNewText};
    const std::string designed = row.Objects.empty() ? std::string() : CurrentFormName(row.Objects.front());
    // A form that shows the one designed (directly, through its sub-forms
    // or as the pages record it) would contain itself: not offered.
    project::TBRProject *project = FKind == project::ikForm && !designed.empty() ? OpenProject() : nullptr;
    std::unique_ptr<project::TPagesFormsGraph> graph;
    if (project) {
      try {
        graph = project->BuildPageFormsGraph();
      } catch (const rtl::Exception &) {
        graph.reset();
      }
    }
    for (const std::string &name : ItemNames(FKind)) {
      if (!designed.empty() && rtl::SameText(name, designed))
        continue;
      if (auto *form = project ? dynamic_cast<designers::TBRWebDocument *>(project->FindForm(name)) : nullptr;
          form && form->UsesSubForm(designed, graph.get()))
        continue;
      values.push_back(name);
    }
    return values;
  }
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    if (!rtl::SameText(text, FNewText)) {
      TTextEditor::SetValueText(row, text);
      return;
    }
    project::TBRProject *project = OpenProject();
    auto *component =
        row.Objects.empty() ? nullptr : dynamic_cast<component::TComponent *>(OwningObject(row.Objects.front()));
    if (!project || !component)
      return;
    component::TComponent *root = DesignRootOf(component);
    std::string name;
    project->MakeUniqueItemName(FKind, ProposedName(row.Objects.front(), *component, root), name, 0);
    if (!project::ProjectManager()->NewProjectItem(*project, FKind, 0, name, false, false, false, false,
                                                   project->GetCodeLanguage()))
      return;
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(name));
  }

private:
  // A section's new form is named after the document its sub-form is in.
  std::string ProposedName(TPersistent *object, component::TComponent &component, component::TComponent *root) const {
    if (dynamic_cast<controls::TSubformInspectSection *>(object)) {
      const controls::TSubFormServices &services = controls::SubFormServices();
      std::string document = services.DocumentName && component.Owner() ? services.DocumentName(*component.Owner())
                                                                         : std::string();
      if (document.empty() && root)
        document = root->Name();
      return document + "_Form";
    }
    return DefaultSubDocumentName(root ? root->Name() : std::string(), component.Name(), &component == root, FSuffix);
  }
  int FKind;
  const char *FNewText;
  const char *FSuffix;
};

// The section a sub-form's section row edits; nullptr when none is selected.
controls::TFormSection *SectionOf(const TInspectorRow &row) {
  auto *inspect =
      row.Objects.size() == 1 ? dynamic_cast<controls::TSubformInspectSection *>(row.Objects.front()) : nullptr;
  return inspect ? inspect->Section() : nullptr;
}

// One parameter of a section's form: its value in the section's text.
class TSectionParamEdit : public TTextEditor {
public:
  explicit TSectionParamEdit(std::string name) : FName(std::move(name)) {}
  uint16_t Attributes(const TInspectorRow &) const override { return paRevertable; }
  std::string ValueText(const TInspectorRow &row) const override {
    controls::TFormSection *section = SectionOf(row);
    return section ? section->FormParam(FName) : std::string();
  }
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    controls::TFormSection *section = SectionOf(row);
    if (!section)
      return;
    for (TPersistent *object : row.Objects)
      CheckCharset(object, text);
    controls::TInspectorEdit bracket(row.Objects, 0, row.Path);
    section->SetFormParam(FName, text);
  }

private:
  std::string FName;
};

// A sub-form's section's "Parameters": the whole text as typed, and one
// row per parameter of the form the section shows that its callers give
// (the document's own paging and filter parameters are not), in the
// form's order.
class TSectionParamsEdit : public TTextEditor {
public:
  uint16_t Attributes(const TInspectorRow &row) const override {
    return TTextEditor::Attributes(row) | paSubProperties;
  }
  void AddSubRows(TInspectorRow &row) override {
    controls::TFormSection *section = SectionOf(row);
    const controls::TSubFormServices &services = controls::SubFormServices();
    std::vector<std::string> names;
    if (!section || !services.FormParameters || !services.FormParameters(section->FormName(), names))
      return;
    for (const std::string &name : names) {
      AddParameterRow(row, name, std::make_unique<TSectionParamEdit>(name));
    }
  }
};

// "DataSource" and "LookupDataSource": "<New Table>", "<New Query>" (with
// a server side), the tables, then the queries (with a server side). A new
// item of the kind is made and opened for the special entries.
class TDataSourceEditor : public TTextEditor {
public:
  uint16_t Attributes(const TInspectorRow &) const override {
    return paValueList | paDialog | paMultiSelect | paRevertable;
  }
  // The special entries make their item; any other name opens the "Data
  // Sources" dialog on it, a choice being stored.
  bool Edit(TInspectorRow &row) override {
    const std::string current = ValueText(row);
    if (rtl::SameText(current, NewTable) || rtl::SameText(current, NewQuery)) {
      SetValueText(row, current);
      return true;
    }
    std::string picked;
    if (!OpenProject() || !Services().ChooseDataSource || !Services().ChooseDataSource(current, picked) ||
        picked.empty())
      return false;
    TTextEditor::SetValueText(row, picked);
    return true;
  }
  std::vector<std::string> Values(const TInspectorRow &) const override {
    project::TBRProject *project = OpenProject();
    if (!project)
      return {};
    const bool server = project->HasServerSide();
    std::vector<std::string> values{NewTable};
    if (server)
      values.push_back(NewQuery);
    for (const std::string &name : ItemNames(project::ikTable))
      values.push_back(name);
    if (server)
      for (const std::string &name : ItemNames(project::ikQuery))
        values.push_back(name);
    return values;
  }
  void SetValueText(TInspectorRow &row, const std::string &text) override {
    const bool table = rtl::SameText(text, NewTable), query = rtl::SameText(text, NewQuery);
    if (!table && !query) {
      TTextEditor::SetValueText(row, text);
      return;
    }
    project::TBRProject *project = OpenProject();
    if (!project || (query && !project->HasServerSide()))
      return;
    const int kind = table ? project::ikTable : project::ikQuery;
    std::string name;
    project->MakeUniqueItemName(kind, "", name, 1);
    if (!project::ProjectManager()->NewProjectItem(*project, kind, 0, name, true, false, false, false,
                                                   project->GetCodeLanguage()))
      return;
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(name));
  }

private:
  static constexpr const char *NewTable = "<New Table>";
  static constexpr const char *NewQuery = "<New Query>";
};

// The data source an object's fields come from: a control inside a
// repeater, the repeater's; else its document's.
std::string DataSourceOf(TPersistent *object) {
  auto *control = dynamic_cast<controls::TBRControl *>(object);
  if (controls::TWebRepeater *repeater = control ? controls::FindParentRepeater(control) : nullptr)
    return repeater->DataSource();
  component::TComponent *root = DesignRootOf(object);
  const component::TClassInfo *cls = root ? root->ClassInfo() : nullptr;
  const TPropertyInfo *source = cls ? cls->FindProperty("DataSource") : nullptr;
  if (!source || !source->Get)
    return {};
  const TValue value = source->Get(*root);
  const auto *text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}

// "DataField": the fields of the object's data source, sorted; system
// fields ("BRN$") left out.
class TDataFieldEditor : public TTextEditor {
public:
  uint16_t Attributes(const TInspectorRow &) const override { return paValueList | paMultiSelect | paRevertable; }
  std::vector<std::string> Values(const TInspectorRow &row) const override {
    if (row.Objects.empty() || !Services().DataSourceFields)
      return {};
    const std::string source = DataSourceOf(row.Objects.front());
    if (source.empty())
      return {};
    std::vector<std::string> fields = Services().DataSourceFields(source);
    std::erase_if(fields, [](const std::string &field) { return field.find("BRN$") != std::string::npos; });
    std::sort(fields.begin(), fields.end());
    return fields;
  }
};

template <class T, class... A> TEditorFactory Make(A... args) {
  return [=] { return std::unique_ptr<TPropertyEditor>(new T(args...)); };
}

} // namespace

void SetInspectorServices(TInspectorServices services) { Services() = std::move(services); }
const TInspectorServices &InspectorServices() { return Services(); }

std::string ComponentCharset(const TPersistent *object) {
  return foundation::GetComponentCharset(controls::EditedComponent(const_cast<TPersistent *>(object)));
}

void CheckCharset(const TPersistent *object, const std::string &text) {
  const std::string charset = ComponentCharset(object);
  if (!charset.empty() && !foundation::IsCharsetRoundTrip(text, charset))
    throw rtl::Exception(CharsetRefusal(charset));
}

std::string DefaultSubDocumentName(const std::string &rootName, const std::string &objectName, bool isRoot,
                                   const std::string &suffix) {
  std::string name = rootName;
  if (!isRoot)
    for (const char c : objectName)
      if (c != '.' && c != '[' && c != ']')
        name += c;
  if (name.empty() || (!isRoot && objectName.empty()))
    throw rtl::Exception(UnnamedComponentMessage);
  return name + suffix;
}

std::string DateTimeFormatText(int format, int mode, double when) {
  static const char *const Labels[4] = {"Long    (", "Medium  (", "Short   (", "Compact ("};
  if (format < 0 || format > 3)
    return "ERROR";
  return Labels[format] +
         controls::FormatDateTimeText(controls::TDateTimeFormat(format), controls::TDateTimeMode(std::clamp(mode, 0, 2)),
                                      when) +
         ")";
}

int DateTimeFormatOfText(const std::string &text) {
  std::string lower = text;
  for (char &c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  static const char *const Words[4] = {"long", "medium", "shor", "compact"};
  for (int format = 0; format < 4; ++format)
    if (lower.rfind(Words[format], 0) == 0)
      return format;
  return -1;
}

namespace {

designers::TWebPage *InspectedPage(const TInspectorRow &row) {
  return row.Objects.size() == 1 ? dynamic_cast<designers::TWebPage *>(row.Objects.front()) : nullptr;
}

// A page's published URLs: the "Page URLs" dialog.
class TPageURLsEditor : public TPropertyEditor {
public:
  uint16_t Attributes(const TInspectorRow &) const override { return paDialog | paReadOnly; }
  std::string ValueText(const TInspectorRow &) const override { return "()"; }
  bool Edit(TInspectorRow &row) override {
    designers::TWebPage *page = InspectedPage(row);
    if (!page || !Services().EditPageURLs)
      return false;
    std::vector<std::string> lines = designers::PublishedURLLines(page->Page().URLs, page->Page().URLParams);
    if (!Services().EditPageURLs(page->Page(), lines))
      return false;
    std::string text;
    for (const std::string &line : lines)
      text += (text.empty() ? "" : "\n") + line;
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(text));
    return true;
  }
};

// A page's URL parameters: typed, or chosen in the "URL Parameters" dialog.
class TPageParamsEditor : public TPropertyEditor {
public:
  uint16_t Attributes(const TInspectorRow &) const override { return paDialog; }
  bool Edit(TInspectorRow &row) override {
    designers::TWebPage *page = InspectedPage(row);
    if (!page || !Services().EditURLParameters)
      return false;
    std::string params = page->Page().Params;
    if (!Services().EditURLParameters(page->Page(), params))
      return false;
    WritePropertyValue(row.Objects, *row.Property, row.Path, TValue(params));
    return true;
  }
};

// A picture or movie of the project: stored as typed, or chosen through the
// project image chooser (a file from outside the project is copied in).
class TPictureEditor : public TTextEditor {
public:
  uint16_t Attributes(const TInspectorRow &) const override { return paDialog | paMultiSelect | paRevertable; }
  bool Edit(TInspectorRow &row) override {
    std::string name = ValueText(row);
    if (!OpenProject() || !Services().ChooseProjectImage || !Services().ChooseProjectImage(name))
      return false;
    TTextEditor::SetValueText(row, name);
    return true;
  }
};

} // namespace

void RegisterEnvironmentEditors() {
  for (TPropertyKind kind : {TPropertyKind::pkString, TPropertyKind::pkWideString}) {
    RegisterPropertyEditor(kind, "", "", Make<TTextEditor>());
    RegisterPropertyEditor(kind, "", "Caption", Make<TCaptionEditor>(std::string("Edit Caption")));
    RegisterPropertyEditor(kind, "", "Hint", Make<TCaptionEditor>(std::string("Edit Caption")));
    RegisterPropertyEditor(kind, "TWebEdit", "Text", Make<TCaptionEditor>(std::string("Edit Text")));
    RegisterPropertyEditor(kind, "TComponent", "Name", Make<TNameEditor>());
  }
  RegisterPropertyEditor(TPropertyKind::pkString, "TWebEdit", "Mask", Make<TMaskEditor>());
  RegisterPropertyEditor(TPropertyKind::pkString, "TWebSubForm", "Form", [] {
    return std::make_unique<TSubDocumentNameEditor>(project::ikForm, "<New Form>", "SubForm");
  });
  RegisterPropertyEditor(TPropertyKind::pkString, "TSubformInspectSection", "Form", [] {
    return std::make_unique<TSubDocumentNameEditor>(project::ikForm, "<New Form>", "SubForm");
  });
  RegisterPropertyEditor(TPropertyKind::pkString, "TSubformInspectSection", "Parameters", Make<TSectionParamsEdit>());
  RegisterPropertyEditor(TPropertyKind::pkString, "TWebSubReport", "Report", [] {
    return std::make_unique<TSubDocumentNameEditor>(project::ikReport, "<New Report>", "SubReport");
  });
  RegisterPropertyEditor(TPropertyKind::pkString, "TWebBand", "NavigationBar", Make<TNavigationBarEditor>());
  RegisterPropertyEditor(TPropertyKind::pkString, "TWebImage", "Picture", Make<TPictureEditor>());
  RegisterPropertyEditor(TPropertyKind::pkString, "TFlash", "Source", Make<TPictureEditor>());
  for (const char *name : {"DataSource", "LookupDataSource"})
    RegisterPropertyEditor(TPropertyKind::pkString, "TComponent", name, Make<TDataSourceEditor>());
  RegisterPropertyEditor(TPropertyKind::pkString, "TComponent", "DataField", Make<TDataFieldEditor>());
  RegisterPropertyEditor(TPropertyKind::pkInteger, "", "Color", Make<TColorEditor>());
  RegisterPropertyEditor(TPropertyKind::pkInteger, "", "*Color", Make<TColorEditor>());
  for (const char *name : {"Left", "Top", "Width", "Height", "BorderWidth", "RowSpacing", "ColumnSpacing", "PageWidth",
                           "PageHeight", "ColumnWidth", "ColumnHeight", "MenuBorderWidth", "MenuBarHeight",
                           "SubmitButtonWidth"})
    RegisterPropertyEditor(TPropertyKind::pkInteger, "TComponent", name, Make<TLengthEditor>());
  for (const char *name : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
    RegisterPropertyEditor(TPropertyKind::pkInteger, "TWebReport", name, Make<TLengthEditor>());
  RegisterPropertyEditor(TPropertyKind::pkEnum, "TWebDateTimeEdit", "Format", Make<TDateTimeFormatEditor>());
  RegisterPropertyEditor(TPropertyKind::pkClass, "", "", Make<TClassEditor>());
  RegisterPropertyEditor(TPropertyKind::pkMethod, "", "", Make<TEventEditor>());
  RegisterPropertyEditor(TPropertyKind::pkString, "TWebPage", "PublishedURLs", Make<TPageURLsEditor>());
  RegisterPropertyEditor(TPropertyKind::pkString, "TWebPage", "Params", Make<TPageParamsEditor>());
}

} // namespace bravel::shell::inspector
