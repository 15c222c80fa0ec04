// The design document of forms and reports.
#include "designers/WebDocument.h"
#include "designers/WebForm.h"

#include "controls/BandPanel.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/CustomControls.h"
#include "controls/CustomPanel.h"
#include "controls/Startup.h"
#include "controls/SubForm.h"
#include "controls/SubReport.h"
#include "controls/WebControl.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/component/ComponentReader.h"
#include "platform/component/Messages.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/PageStates.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace bravel::designers {

// Keeps the settings of a form or report design and answers questions about its controls by
// walking the components of the window set as root. It owns neither that window nor the frame that
// lays out the bands; callers set both. Renames, hyperlink and header lists go through one walk
// over the controls the root directly owns, while class replacement walks nested owners too. The
// loading flag is shared by the setters and the stream readers: while it is set, values are stored
// without side effects. Further down, the same settings are published to the class registry,
// written to and read from streams, and a helper finds the band around a component.
TWebDocument::TWebDocument() = default;
TWebDocument::~TWebDocument() = default;

// Writing the current value again returns early, so it does not clear FColumnSameAsDetail. A real
// change outside loading does: with the flag on and width 50000, setting 50000 keeps the flag,
// while 60000 stores the width and turns it off. During loading the flag is left to its own stored
// value, whatever order the two arrive in.
void TWebDocument::SetColumnWidth(int32_t value) {
  if (value == FColumnWidth)
    return;
  FColumnWidth = value;
  if (!FLoading)
    FColumnSameAsDetail = false;
}

// Keeps the same rule as SetColumnWidth: either dimension changed outside loading is enough to
// stop both from following the detail band.
void TWebDocument::SetColumnHeight(int32_t value) {
  if (value == FColumnHeight)
    return;
  FColumnHeight = value;
  if (!FLoading)
    FColumnSameAsDetail = false;
}

std::string TWebDocument::EventHandler(std::string_view event) const {
  // The list is searched from the front, and SetEventHandler replaces an existing entry instead of
  // adding a second one, so names that differ in case share one entry.
  for (const auto &[name, handler] : FEventHandlers)
    if (rtl::SameText(name, event))
      return handler;
  return {};
}

void TWebDocument::SetEventHandler(std::string_view event, const std::string &handler) {
  const auto at = std::find_if(FEventHandlers.begin(), FEventHandlers.end(),
                               [event](const auto &entry) { return rtl::SameText(entry.first, event); });
  // Removing a handler that was never set does nothing. Replacing one keeps the entry's position
  // and the spelling of the event name it was first added under.
  if (handler.empty()) {
    if (at != FEventHandlers.end())
      FEventHandlers.erase(at);
  } else if (at != FEventHandlers.end())
    at->second = handler;
  else
    FEventHandlers.emplace_back(std::string(event), handler);
}

// Puts CR LF between lines and none after the last, so "a" and "b" give "a\r\nb" and an empty list
// gives an empty text. SetSpecialBindingText splits it back.
std::string TWebDocument::SpecialBindingText() const {
  std::string text;
  for (size_t i = 0; i < FSpecialBinding.size(); ++i)
    text += (i ? "\r\n" : "") + FSpecialBinding[i];
  return text;
}

// Replaces all lines. It accepts CR LF, a lone CR or a lone LF as a break and keeps empty lines
// inside the text: "a\r\n\r\nb" gives "a", "" and "b". A break at the very end adds no further
// line, so "a\r\n" gives just "a".
void TWebDocument::SetSpecialBindingText(const std::string &text) {
  FSpecialBinding.clear();
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos)
      end = text.size();
    FSpecialBinding.push_back(text.substr(from, end - from));
    // At most one CR and then one LF are skipped, so CR LF counts as a single break while LF LF
    // counts as two and leaves an empty line between them.
    from = end;
    if (from < text.size() && text[from] == '\r')
      ++from;
    if (from < text.size() && text[from] == '\n')
      ++from;
  }
}

void TWebDocument::SetColumnSameAsDetail(bool value) {
  if (value == FColumnSameAsDetail)
    return;
  FColumnSameAsDetail = value;
  // The frame fills these locals rather than the fields, so when there is no detail band the
  // stored column size stays as it was, with the flag already turned on.
  int32_t width = 0;
  int32_t height = 0;
  if (!value || FLoading || !FFrame || !FFrame->DetailBandSize(width, height))
    return;
  // Stored directly: going through the writers would clear the flag again.
  FColumnWidth = width;
  FColumnHeight = height;
}

void TWebDocument::RenameDataSource(const std::string &oldName, const std::string &newName) {
  if (rtl::SameText(FDataSource, oldName))
    SetDataSource(newName);
}

namespace {

// The design-time controls the document's design owns, in component order.
template <class F> void ForEachOwnedControl(const controls::TBRWinContainer *root, F visit) {
  if (!root)
    return;
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (auto *control = dynamic_cast<controls::TBRControl *>(root->Components(i)))
      visit(*control);
}

// A control's HTML header text, for the controls that publish one.
std::string HTMLHeaderOf(const controls::TBRControl &control) {
  const component::TPropertyInfo *property = controls::FindPublishedProperty(control, "HTMLHeader");
  if (!property || !property->Get)
    return {};
  const component::TValue value = property->Get(control);
  const std::string *text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}

} // namespace

bool TWebDocument::RenameFormReferences(const std::string &oldName, const std::string &newName) {
  bool renamed = false;
  // The walk does not stop at the first match, since several sub-forms and sub-reports can show
  // the same item. The result lets the item's RenameFormReferences mark the design as modified
  // only when a reference changed.
  ForEachOwnedControl(FRoot, [&](controls::TBRControl &control) {
    if (auto *sub = dynamic_cast<controls::TWebSubForm *>(&control); sub && rtl::SameText(sub->Form(), oldName)) {
      sub->SetForm(newName);
      renamed = true;
    } else if (auto *report = dynamic_cast<controls::TWebSubReport *>(&control);
               report && rtl::SameText(report->Report(), oldName)) {
      report->SetReport(newName);
      renamed = true;
    }
  });
  return renamed;
}

void TWebDocument::RenameHyperLinks(const std::string &oldName, const std::string &newName) {
  ForEachOwnedControl(FRoot, [&](controls::TBRControl &control) {
    // The old name is matched against the page the link points to, not against the whole link
    // text, so links to other pages are left alone.
    if (!project::IsSamePageURL(oldName, control.HyperLink()))
      return;
    control.SetHyperLink(newName.empty() ? std::string() : project::RenamePageInURL(control.HyperLink(), oldName, newName));
  });
}

void TWebDocument::GetClientRect(int32_t designWidth, int32_t designHeight, int &right, int &bottom) {
  // There are 25400 micrometres to an inch, so the factor gives pixels at 96 to the inch: a design
  // 254000 wide is 10 inches and becomes 960. nearbyint rounds by the current rounding mode, which
  // by default takes exact halves to the even number.
  right = int(std::nearbyint(designWidth * 96.0 / 25400.0));
  bottom = int(std::nearbyint(designHeight * 96.0 / 25400.0));
}

void TWebDocument::LayoutChanged() {
  if (!FColumnSameAsDetail)
    return;
  // SetColumnSameAsDetail returns early on an unchanged value, so the flag has to go off before
  // turning it on can fetch the detail band's size again. Without the first call the second would
  // do nothing. When no size can be had, the flag still ends up on and the old size stays.
  SetColumnSameAsDetail(false);
  SetColumnSameAsDetail(true);
}

void TWebDocument::SizeChanged() {
  if (!FLoading && FFrame)
    FFrame->RearrangeBands(false, false);
}

void TWebDocument::ColorChanged() {
  // Without a frame there is nothing to lay out, and during loading the hook stays silent, just as
  // SizeChanged does.
  if (!FLoading && FFrame)
    FFrame->Relayout();
}

std::string TWebDocument::GetHyperLinks() const {
  std::string links;
  ForEachOwnedControl(FRoot, [&](const controls::TBRControl &control) {
    if (!control.HyperLink().empty())
      links += (links.empty() ? "" : ",") + control.HyperLink();
  });
  return links;
}

std::string TWebDocument::GetHTMLHeaders() const {
  std::string headers;
  ForEachOwnedControl(FRoot, [&](const controls::TBRControl &control) {
    const std::string header = HTMLHeaderOf(control);
    if (!header.empty())
      headers += (headers.empty() ? "" : "\n") + header;
  });
  return headers;
}

// Works in two passes. The first hands over the contents of the band panels that the streaming
// root owns; the second runs only when the streaming root is the design itself. A streaming root
// other than the design therefore gets just the contents of its own panels.
void TWebDocument::GetChildren(const component::TComponent *streamingRoot,
                               const std::function<void(component::TComponent &)> &proc) const {
  if (!FRoot)
    return;
  // The band panels are windows on the design's window.
  for (int i = 0; i < FRoot->ComponentCount(); ++i)
    if (auto *panel = dynamic_cast<controls::TWebBandPanel *>(FRoot->Components(i));
        panel && panel->ParentWindow() == FRoot && panel->Owner() == streamingRoot)
      for (controls::TBRControl *content : panel->Children())
        proc(*content);
  if (streamingRoot != FRoot)
    return;
  for (int i = 0; i < FRoot->ComponentCount(); ++i) {
    component::TComponent *owned = FRoot->Components(i);
    // Controls with a design parent and panels with a parent window are left out here, because
    // this pass is for components that stand directly under the design. Non-visual components
    // match neither test and are passed on.
    if (auto *control = dynamic_cast<controls::TBRControl *>(owned); control && control->DesignParent())
      continue;
    if (auto *window = dynamic_cast<controls::TBRCustomPanel *>(owned); window && window->ParentWindow())
      continue;
    proc(*owned);
  }
}

// Collects the matching controls first, then swaps them one by one. Returns 0 without touching the
// design when there is no root, the new class is unknown or it does not descend from TBRControl. A
// control counts only once its replacement is in place.
int TWebDocument::ReplaceCustomControls(const std::string &className, const std::string &newClassName) {
  if (!FRoot)
    return 0;
  const controls::TCustomControlInfo *custom = controls::CustomControlsManager().FindByClassName(newClassName);
  // A class registered as a custom control wins over one of the same name in the general class
  // registry; the registry is asked only when the first lookup gives no class.
  const component::TClassInfo *newClass =
      custom && custom->ControlClass ? custom->ControlClass : component::TClassRegistry::Instance().FindClass(newClassName);
  const component::TClassInfo *base = component::TClassRegistry::Instance().FindClass("TBRControl");
  if (!newClass || !base || !newClass->InheritsFrom(*base))
    return 0;
  // Those to replace first: replacing changes the lists walked.
  std::vector<controls::TBRControl *> found;
  std::function<void(const component::TComponent &)> walk = [&](const component::TComponent &owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
      component::TComponent *owned = owner.Components(i);
      if (auto *control = dynamic_cast<controls::TBRControl *>(owned)) {
        const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*control);
        // The comparison is exact, so a class derived from className is not replaced. Components
        // owned by a match are not searched, since the walk moves on to the next sibling; those
        // owned by anything else are.
        if (cls && cls->Name() == className) {
          found.push_back(control);
          continue;
        }
      }
      walk(*owned);
    }
  };
  walk(*FRoot);
  int replaced = 0;
  for (controls::TBRControl *old : found) {
    // Parent, name, bounds and position are read now because the old control is deleted before the
    // new one is set up.
    component::TComponent *parent = old->DesignParent();
    const std::string name = old->Name();
    const int left = old->Left(), top = old->Top(), width = old->Width(), height = old->Height();
    const int index = old->GetIndexInParent();
    // The new control gets the same owner as the old one. Until release is called the unique_ptr
    // holds it too, so an exception while it is being set up destroys it. If the object made is
    // not a control, it is destroyed and the old control stays.
    std::unique_ptr<component::TPersistent> made(newClass->Create(old->Owner()));
    auto *control = dynamic_cast<controls::TBRControl *>(made.get());
    if (!control)
      continue;
    // The old control goes first, so that its name is free when the new one takes it.
    controls::DeleteControl(old);
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    control->SetParentControl(parent);
    // Back to the old place among the siblings, one step at a time.
    for (int guard = 0; control->GetIndexInParent() > index && index >= 0 && guard < 10000; ++guard)
      control->ChangeZOrder(1);
    // From here on the component's owner alone keeps the control; without this the unique_ptr
    // would destroy it at the end of the pass.
    made.release();
    ++replaced;
  }
  return replaced;
}

namespace {

// Adds a string property with a getter only. The caller fills in Set and Stored through the
// returned reference, which it does before it adds the next property. The const_cast is there
// because field takes a non-const document, as some of its readers, such as SpecialBinding, are
// not const.
template <class F> component::TPropertyInfo &TextProperty(component::TClassInfo &cls, const char *name, F field) {
  component::TPropertyInfo info;
  info.Name = name;
  info.Kind = component::TPropertyKind::pkString;
  info.Get = [field](const component::TPersistent &o) {
    return component::TValue(field(const_cast<TWebDocument &>(static_cast<const TWebDocument &>(o))));
  };
  return cls.AddProperty(std::move(info));
}


// The default given here should equal the field's initial value in TWebDocument, as it does for
// ColumnSpacing with 10000; a reader that finds nothing stored keeps the initial value.
component::TPropertyInfo &IntProperty(component::TClassInfo &cls, const char *name, int64_t defaultValue,
                                      int32_t (TWebDocument::*get)() const, void (TWebDocument::*set)(int32_t)) {
  component::TPropertyInfo &info = component::AddProperty(cls, name, component::TPropertyKind::pkInteger, get, set);
  info.HasDefault = true;
  info.Default = defaultValue;
  return info;
}

} // namespace

namespace {

// Each table lists its names in the order of the enumerators, because readers turn an index into
// the enum value and writers do the reverse. "clAcrossThenDown" is found at index 1, which is that
// enumerator's value. A new enumerator needs its name added at the same position.
constexpr const char *ColumnLayoutNames[] = {"clDownThenAcross", "clAcrossThenDown"};
constexpr const char *KeepTogetherNames[] = {"rktPerColumn", "rktPerPage"};

// The document takes a stored value as it stands.
template <class F> void Stored(TWebDocument &document, F set) {
  const bool loading = document.Loading();
  document.SetLoading(true);
  set();
  document.SetLoading(loading);
}

// An unknown name is a read error, not a silent fall back to the first enumerator.
int NameIndex(const std::string &name, const char *const *names, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (rtl::SameText(name, names[i]))
      return int(i);
  throw rtl::EReadError(component::msg::InvalidPropertyValue);
}

} // namespace

// Each DefineProperty call gets a reader, a writer and a last argument saying whether there is
// anything to write. A document with ColumnSpacing 10000 writes nothing for it; with 5000 it
// writes that number.
void DefineWebDocumentProperties(component::TFiler &filer, TWebDocument &document) {
  using TGet = int32_t (TWebDocument::*)() const;
  using TSet = void (TWebDocument::*)(int32_t);
  const struct {
    const char *Name;
    TGet Get;
    TSet Set;
    int32_t Default;
  } numbers[] = {{"RowSpacing", &TWebDocument::RowSpacing, &TWebDocument::SetRowSpacing, 0},
                 {"ColumnSpacing", &TWebDocument::ColumnSpacing, &TWebDocument::SetColumnSpacing, 10000},
                 {"ColumnWidth", &TWebDocument::ColumnWidth, &TWebDocument::SetColumnWidth, 0},
                 {"ColumnHeight", &TWebDocument::ColumnHeight, &TWebDocument::SetColumnHeight, 0}};
  for (const auto &number : numbers)
    filer.DefineProperty(
        number.Name,
        [&document, set = number.Set](component::TBinaryReader &reader) {
          // The member pointers are copied into the lambdas, since the loop's table lives only as
          // long as this function. The document is captured by reference and must outlive the
          // filer's use of it.
          const auto value = int32_t(reader.ReadInteger());
          Stored(document, [&] { (document.*set)(value); });
        },
        [&document, get = number.Get](component::TBinaryWriter &writer) { writer.WriteInteger((document.*get)()); },
        (document.*number.Get)() != number.Default);
  filer.DefineProperty(
      "ColumnLayout",
      [&document](component::TBinaryReader &reader) {
        const int index = NameIndex(reader.ReadIdentOrString(), ColumnLayoutNames, std::size(ColumnLayoutNames));
        Stored(document, [&] { document.SetColumnLayout(TDocumentColumnLayout(index)); });
      },
      [&document](component::TBinaryWriter &writer) {
        writer.WriteIdent(ColumnLayoutNames[size_t(document.ColumnLayout())]);
      },
      document.ColumnLayout() != TDocumentColumnLayout::clDownThenAcross);
  filer.DefineProperty(
      "ColumnSameAsDetail",
      [&document](component::TBinaryReader &reader) {
        // The value is read as a bare kind byte, since a boolean is stored as its kind alone. A
        // kind other than true or false raises a read error.
        const auto kind = component::TValueKind(reader.ReadKindByte());
        if (kind != component::TValueKind::vaTrue && kind != component::TValueKind::vaFalse)
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        Stored(document, [&] { document.SetColumnSameAsDetail(kind == component::TValueKind::vaTrue); });
      },
      [&document](component::TBinaryWriter &writer) {
        writer.WriteKind(document.ColumnSameAsDetail() ? component::TValueKind::vaTrue : component::TValueKind::vaFalse);
      },
      !document.ColumnSameAsDetail());
  filer.DefineProperty(
      "GroupKeepTogether",
      [&document](component::TBinaryReader &reader) {
        const int index = NameIndex(reader.ReadIdentOrString(), KeepTogetherNames, std::size(KeepTogetherNames));
        Stored(document, [&] { document.SetGroupKeepTogether(TDocumentGroupKeepTogether(index)); });
      },
      [&document](component::TBinaryWriter &writer) {
        writer.WriteIdent(KeepTogetherNames[size_t(document.GroupKeepTogether())]);
      },
      document.GroupKeepTogether() != TDocumentGroupKeepTogether::rktPerPage);
}

// The event name is copied into each lambda, so they do not depend on the caller's pointer. An
// event is stored only when it has a handler, and setting an empty one removes the entry through
// SetEventHandler.
void AddDocumentEvent(component::TClassInfo &cls, const char *name) {
  component::TPropertyInfo info;
  info.Name = name;
  info.Kind = component::TPropertyKind::pkMethod;
  const std::string event = name;
  info.Get = [event](const component::TPersistent &o) {
    return component::TValue(static_cast<const TWebDocument &>(o).EventHandler(event));
  };
  info.Set = [event](component::TPersistent &o, const component::TValue &v) {
    static_cast<TWebDocument &>(o).SetEventHandler(event, std::get<std::string>(v));
  };
  info.Stored = [event](const component::TPersistent &o) {
    return !static_cast<const TWebDocument &>(o).EventHandler(event).empty();
  };
  cls.AddProperty(std::move(info));
}

void RegisterWebDocumentClass() {
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  // A second call finds the class and returns, which is why the stream functions below can call
  // this each time.
  if (registry.FindClass("TWebDocument"))
    return;
  const component::TEnumInfo &layout = registry.RegisterEnum("TDocumentColumnLayout", {"clDownThenAcross", "clAcrossThenDown"});
  const component::TEnumInfo &keep = registry.RegisterEnum("TDocumentGroupKeepTogether", {"rktPerColumn", "rktPerPage"});
  component::TClassInfo &cls = registry.Register<TWebDocument>("TWebDocument", nullptr, nullptr);
  component::TPropertyInfo &source = TextProperty(cls, "DataSource", [](TWebDocument &d) { return d.DataSource(); });
  source.Set = [](component::TPersistent &o, const component::TValue &v) {
    static_cast<TWebDocument &>(o).SetDataSource(std::get<std::string>(v));
  };
  source.Stored = [](const component::TPersistent &o) { return !static_cast<const TWebDocument &>(o).DataSource().empty(); };
  component::TPropertyInfo &filter = TextProperty(cls, "SQLFilter", [](TWebDocument &d) { return d.SQLFilter(); });
  filter.Set = [](component::TPersistent &o, const component::TValue &v) {
    static_cast<TWebDocument &>(o).SetSQLFilter(std::get<std::string>(v));
  };
  filter.Stored = [](const component::TPersistent &o) { return !static_cast<const TWebDocument &>(o).SQLFilter().empty(); };
  component::TPropertyInfo &binding =
      TextProperty(cls, "SpecialBinding", [](TWebDocument &d) { return d.SpecialBindingText(); });
  binding.Set = [](component::TPersistent &o, const component::TValue &v) {
    static_cast<TWebDocument &>(o).SetSpecialBindingText(std::get<std::string>(v));
  };
  binding.Stored = [](const component::TPersistent &o) {
    // An empty list of binding lines is not stored; reading a design without the property leaves
    // the list empty as well.
    return !const_cast<TWebDocument &>(static_cast<const TWebDocument &>(o)).SpecialBinding().empty();
  };
  // Published for the inspector; the item keeps the states.
  component::TPropertyInfo &states = TextProperty(cls, "States", [](TWebDocument &d) {
    std::string text;
    for (const TStateInfo &state : d.States())
      text += (text.empty() ? "" : ",") + state.StateName;
    return text;
  });
  states.Stored = [](const component::TPersistent &) { return false; };
  for (const char *event : {"OnBeforeExecute", "OnAfterExecute", "OnFirstRecord", "OnNextRecord"})
    AddDocumentEvent(cls, event);
  IntProperty(cls, "ColumnCount", 1, &TWebDocument::ColumnCount, &TWebDocument::SetColumnCount);
  IntProperty(cls, "RowSpacing", 0, &TWebDocument::RowSpacing, &TWebDocument::SetRowSpacing);
  IntProperty(cls, "ColumnSpacing", 10000, &TWebDocument::ColumnSpacing, &TWebDocument::SetColumnSpacing);
  IntProperty(cls, "ColumnWidth", 0, &TWebDocument::ColumnWidth, &TWebDocument::SetColumnWidth);
  IntProperty(cls, "ColumnHeight", 0, &TWebDocument::ColumnHeight, &TWebDocument::SetColumnHeight);
  component::TPropertyInfo &columnLayout = component::AddProperty(
      cls, "ColumnLayout", component::TPropertyKind::pkEnum, &TWebDocument::ColumnLayout, &TWebDocument::SetColumnLayout,
      &layout);
  columnLayout.HasDefault = true;
  component::TPropertyInfo &same = component::AddProperty(cls, "ColumnSameAsDetail", component::TPropertyKind::pkBoolean,
                                                          &TWebDocument::ColumnSameAsDetail,
                                                          &TWebDocument::SetColumnSameAsDetail);
  same.HasDefault = true;
  same.Default = 1;
  component::TPropertyInfo &keepTogether =
      component::AddProperty(cls, "GroupKeepTogether", component::TPropertyKind::pkEnum,
                             &TWebDocument::GroupKeepTogether, &TWebDocument::SetGroupKeepTogether, &keep);
  keepTogether.HasDefault = true;
  keepTogether.Default = int64_t(TDocumentGroupKeepTogether::rktPerPage);
  component::TPropertyInfo &parameters =
      TextProperty(cls, "Parameters", [](TWebDocument &d) { return d.Parameters(); });
  // The setter passes the text on to SetParameters, which drops it, so a value for this property
  // can be read without changing the document.
  parameters.Set = [](component::TPersistent &o, const component::TValue &v) {
    static_cast<TWebDocument &>(o).SetParameters(std::get<std::string>(v));
  };
  parameters.Stored = [](const component::TPersistent &) { return false; };
  // The bands decide the document's height.
  controls::HideProperties("TWebDocument", {"Height"});
  RegisterWebFormClass();
}

void WriteWebDocument(rtl::TStream &stream, TWebDocument &document) {
  RegisterWebDocumentClass();
  component::TBinaryWriter writer(stream);
  component::WriteObjectProperties(writer, document);
  // The list end marks where the properties stop, and the flush hands over what the writer still
  // holds before it goes out of scope.
  writer.WriteListEnd();
  writer.Flush();
}

void ReadWebDocument(rtl::TStream &stream, TWebDocument &document) {
  RegisterWebDocumentClass();
  component::TBinaryReader reader(stream);
  // The earlier loading state is remembered and put back on success and on failure alike, so a
  // failed read does not leave the document with its side effects turned off. Values read before
  // the failure stay in the document.
  const bool loading = document.Loading();
  document.SetLoading(true);
  try {
    component::ReadObjectProperties(reader, document);
  } catch (...) {
    document.SetLoading(loading);
    throw;
  }
  document.SetLoading(loading);
}

// A band passed in is returned itself, and null gives null. A control whose chain of parents ends
// before a band also gives null. A component that is not a control comes back unchanged, so
// callers must still test what they get, as OpenControlNames does by casting the result to
// TWebBand.
component::TComponent *BandOfComponent(component::TComponent *component) {
  component::TComponent *current = component;
  while (auto *control = dynamic_cast<controls::TBRControl *>(current)) {
    if (const auto *container = dynamic_cast<const controls::TBRCustomContainer *>(control);
        container && container->IsBand())
      return current;
    component::TComponent *parent = control->DesignParent();
    if (!parent)
      return nullptr;
    current = parent;
  }
  return current;
}

} // namespace bravel::designers
