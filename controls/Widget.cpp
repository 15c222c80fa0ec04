// The widget designer root and the revision of a stored widget design.
#include "controls/Widget.h"

#include "controls/CustomControls.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/ScriptEngine.h"

#include <charconv>
#include <functional>

namespace bravel::controls {

using namespace component;

namespace {

const TDFMObjectClass WidgetDesignerObject = DFMObjectClass<TWidgetDesignerObject>("TWidgetDesignerObject");

template <typename TElement> TElement *FindWidgetDesigner(TElement &element) {
  if (element.GetAttribute("brn:class") == "TWidgetDesigner")
    return &element;
  for (int i = 0; i < element.ChildCount(); ++i)
    if (TElement *found = FindWidgetDesigner<TElement>(*element.GetChild(i)))
      return found;
  return nullptr;
}

TWidgetServices &WidgetServices() {
  static TWidgetServices services;
  return services;
}

// Event handlers of the widget's inner controls name routines of the
// widget's own script, not of the document: they are cleared.
void ClearEventHandlers(TComponent &component) {
  if (const TClassInfo *cls = component.ClassInfo())
    for (const TPropertyInfo *property : cls->Properties())
      if (property->Kind == TPropertyKind::pkMethod && property->Set)
        property->Set(component, TValue(std::string()));
  for (int i = 0; i < component.ComponentCount(); ++i)
    ClearEventHandlers(*component.Components(i));
}

} // namespace

void SetWidgetServices(TWidgetServices services) { WidgetServices() = std::move(services); }

TWidgetControl::TWidgetControl(TComponent *owner, const TClassInfo *widgetClass)
    : TBRCustomControl(owner, widgetClass) {}

std::string TWidgetControl::WidgetClassName() const {
  const TClassInfo *cls = ClassInfo();
  return cls ? cls->Name() : std::string();
}

void TWidgetControl::SetName(const std::string &newName) {
  if (FLoadingDefaults)
    return;
  TBRCustomControl::SetName(newName);
}

bool TWidgetControl::LoadDefaults() {
  if (!LoadDesign())
    return false;
  RunScript("Loaded");
  return true;
}

void TWidgetControl::AfterScriptEntry() {
  script::TScriptEngine *engine = Scripter();
  if (!engine)
    return;
  const auto named = [this](TBRControl &control, const std::string &name) {
    const auto found = FDesignNames.find(&control);
    return rtl::SameText(found == FDesignNames.end() ? control.Name() : found->second, name);
  };
  const std::function<TBRControl *(const TControlList &, const std::string &)> find =
      [&find, &named](const TControlList &list, const std::string &name) -> TBRControl * {
    for (TBRControl *child : list.Children())
      if (named(*child, name))
        return child;
    for (TBRControl *child : list.Children())
      if (const auto *inner = dynamic_cast<const TControlList *>(child))
        if (TBRControl *found = find(*inner, name))
          return found;
    return nullptr;
  };
  for (const std::string &field : engine->ClassFieldNames(WidgetClassName()))
    if (TBRControl *inner = find(*this, field))
      engine->SetSelfField(field, MakeControlScriptObject(*this, *inner));
}

bool TWidgetControl::LoadDesign() {
  const TWidgetServices &services = WidgetServices();
  std::string xml;
  if (FLoadingDefaults || !services.OpenWidgetStream || !services.OpenWidgetStream(WidgetClassName(), xml))
    return false;
  // Converted first: a design that is not XML fails here, nothing changed.
  // The widget's designer root stands for this control; a design without
  // one (an older widget) is read from its own root.
  rtl::TMemoryStream binary;
  foundation::TXMLDocument document("brn:object");
  document.LoadFromXML(xml);
  const foundation::TXMLElement *designer = FindWidgetDesigner<const foundation::TXMLElement>(document);
  if (designer) {
    foundation::XMLToComponentStream(binary, *designer, "UTF-8");
  } else {
    rtl::TStringStream input(xml);
    foundation::XMLStreamToComponentStream(input, binary);
  }
  const std::vector<TBRControl *> old = Children();
  FDesignNames.clear();
  for (auto it = old.rbegin(); it != old.rend(); ++it)
    delete *it;
  const TRect bounds = TBRControl::BoundsRect();
  TComponent *root = Owner();
  const int before = root ? root->ComponentCount() : 0;
  FLoadingDefaults = true;
  try {
    rtl::TStringStream stream(std::string(binary.Bytes()));
    component::ReadComponent(stream, *this);
  } catch (...) {
    FLoadingDefaults = false;
    throw;
  }
  FLoadingDefaults = false;
  // The inner controls take names the document has free ("Button11" for
  // the second widget's "Button1"); the names of the design, which the
  // widget's script uses, are kept beside them. The reader makes them in
  // the order the design holds them.
  std::vector<std::string> names;
  const TClassInfo *control = TClassRegistry::Instance().FindClass("TBRControl");
  const std::function<void(const foundation::TXMLElement &)> collect = [&](const foundation::TXMLElement &element) {
    for (int i = 0; i < element.ChildCount(); ++i) {
      const foundation::TXMLElement &child = *element.GetChild(i);
      const TClassInfo *cls = TClassRegistry::Instance().FindClass(child.GetAttribute("brn:class"));
      if (cls && control && cls->InheritsFrom(*control))
        names.push_back(child.GetAttribute("brn:name"));
      collect(child);
    }
  };
  collect(designer ? *designer : document);
  std::vector<TBRControl *> made;
  for (int i = before; root && i < root->ComponentCount(); ++i)
    if (auto *inner = dynamic_cast<TBRControl *>(root->Components(i)); inner && inner != this)
      made.push_back(inner);
  if (made.size() == names.size())
    for (size_t i = 0; i < made.size(); ++i)
      FDesignNames[made[i]] = names[i];
  SetBounds(bounds.Left, bounds.Top, RectWidth(bounds), RectHeight(bounds));
  for (TBRControl *child : Children())
    ClearEventHandlers(*child);
  Invalidate();
  return true;
}

void TWidgetControl::AfterDesignerCreation() {
  CustomControlsManager().PrepareWidgetScript(WidgetClassName());
  StoreDesignInDocument();
}

void TWidgetControl::AfterPlacement() {
  CustomControlsManager().PrepareWidgetScript(WidgetClassName());
  StoreDesignInDocument();
  TBRCustomControl::AfterPlacement();
}

void TWidgetControl::StoreDesignInDocument() {
  const TWidgetServices &services = WidgetServices();
  std::string xml;
  if (!Owner() || !services.StoreDesign || !services.OpenWidgetStream ||
      !services.OpenWidgetStream(WidgetClassName(), xml))
    return;
  services.StoreDesign(*Owner(), "Widget_" + WidgetClassName(), xml);
}

void TWidgetControl::GetChildren(const std::function<void(TComponent &)> &proc) const {
  TBRControl::GetChildren(proc);
}

void TWidgetControl::ArrangeParts() {
  if (!FLoadingDefaults && !FReading)
    TBRCustomControl::ArrangeParts();
}

void TWidgetControl::Loaded() {
  // Reading the design or the stored values again: the script waits for
  // the whole control.
  if (FLoadingDefaults) {
    TCompositeControl::Loaded();
    return;
  }
  // A widget moves as an outline, as composites do (a copy would run its
  // script): designs stored before it was one hold the container's flag.
  SetShadowCopyRequired(false);
  FReading = true;
  try {
    TCompositeControl::Loaded();
    ReadDesignUnderStoredValues();
  } catch (...) {
    FReading = false;
    throw;
  }
  FReading = false;
  ArrangePartsGuarded();
  RunScript("Loaded");
}

void TWidgetControl::ReadDesignUnderStoredValues() {
  // The widget's design gives the defaults; the values stored with this
  // control are put back over them.
  rtl::TMemoryStream own;
  component::WriteComponent(own, *this);
  FBrokenMessage.clear();
  try {
    if (!LoadDesign())
      return;
  } catch (const std::exception &error) {
    // LoadDesign changes nothing before the design converts; a design
    // that converts but does not read leaves what it read so far.
    FLoadingDefaults = false;
    FBrokenMessage = error.what();
    const std::vector<TBRControl *> partial = Children();
    for (auto it = partial.rbegin(); it != partial.rend(); ++it)
      delete *it;
  }
  FLoadingDefaults = true;
  try {
    rtl::TStringStream stream(std::string(own.Bytes()));
    component::ReadComponent(stream, *this);
  } catch (...) {
    FLoadingDefaults = false;
    throw;
  }
  FLoadingDefaults = false;
}

TWidgetControl *CreateWidgetControlFromXml(const TClassInfo &cls, TComponent *owner,
                                           const foundation::TXMLElement &element) {
  rtl::TMemoryStream binary;
  foundation::XMLToComponentStream(binary, element, "UTF-8");
  std::unique_ptr<TPersistent> made(cls.Create(owner));
  auto *control = dynamic_cast<TWidgetControl *>(made.get());
  if (!control)
    return nullptr;
  rtl::TStringStream stream(std::string(binary.Bytes()));
  component::ReadComponent(stream, *control);
  made.release();
  return control;
}

void WriteWidgetControlToXml(TWidgetControl &control, foundation::TXMLElement &element) {
  rtl::TMemoryStream binary;
  component::WriteComponent(binary, control);
  rtl::TStringStream stream(std::string(binary.Bytes()));
  foundation::ComponentStreamToXML(stream, element, "UTF-8");
}

const TClassInfo &DeclareWidgetClass(const std::string &className) {
  RegisterWidgetClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *known = registry.FindClass(className))
    return *known;
  // The control knows its class while it is made: its script engine is
  // the class's. The widget's code is compiled the first time one of its
  // controls is made (placed or read), so the class publishes the code's
  // properties before the control's stored values are read.
  return registry.Declare(className, *registry.FindClass("TWidgetControl"),
                          [className](TComponent *owner) -> TPersistent * {
                            CustomControlsManager().PrepareWidgetScript(className);
                            const TClassInfo *cls = TClassRegistry::Instance().FindClass(className);
                            auto *made = new TWidgetControl(DesignRootOf(owner), cls);
                            PlaceNewControl(*made, owner);
                            return made;
                          });
}

bool WidgetIsResizable(TCanGrow canGrow, bool canShrink, THorizontalPlacement horizontal,
                       TVerticalPlacement vertical) {
  return !(canGrow == TCanGrow::No && !canShrink && horizontal != THorizontalPlacement::hpJustify &&
           vertical != TVerticalPlacement::vpJustify);
}

TWidgetDesigner::TWidgetDesigner(TComponent *owner) : TPrettyContainer(owner) {
  SetWidth(PixelsToUnits(400));
  SetHeight(PixelsToUnits(250));
}

int GetWidgetRevision(std::string_view designXml) {
  foundation::TXMLDocument document("brn:object");
  document.LoadFromXML(designXml);
  const foundation::TXMLElement *designer = FindWidgetDesigner<const foundation::TXMLElement>(document);
  if (!designer)
    return 0;
  const std::string text = designer->GetAttribute("_Revision");
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::string WidgetDefinitionXml(std::string_view designXml) {
  foundation::TXMLDocument document("brn:object");
  document.LoadFromXML(designXml);
  foundation::TXMLElement *designer = FindWidgetDesigner<foundation::TXMLElement>(document);
  return designer ? designer->AsXML() : std::string(designXml);
}

namespace {

// Older widget designs keep their parts in a frame of the base container
// class: the run times make it (and what it holds) as they make any
// other control.
void RegisterWidgetFrame() {
  if (const TClassInfo *frame = TClassRegistry::Instance().FindClass("TBRContainer");
      frame && !WebControlFactory().FindByClass(*frame))
    WebControlFactory().RegisterControl(*frame, nullptr, false, false, dkForms);
}

} // namespace

void RegisterWidgetClasses() {
  RegisterWebControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *designer = registry.FindClass("TWidgetDesigner")) {
    if (!WebControlFactory().FindByClass(*designer))
      WebControlFactory().RegisterControl(*designer, &WidgetDesignerObject, false, false, dkForms);
    RegisterWidgetFrame();
    return;
  }
  TClassInfo &designer = registry.Register<TWidgetDesigner>("TWidgetDesigner", registry.FindClass("TPrettyContainer"),
                                                            ControlFactory<TWidgetDesigner>());
  AddProperty(designer, "_Revision", TPropertyKind::pkInteger, &TWidgetDesigner::Revision,
              &TWidgetDesigner::SetRevision);
  AddProperty(designer, "CanGrow", TPropertyKind::pkEnum, &TWidgetDesigner::CanGrow, &TWidgetDesigner::SetCanGrow,
              registry.FindEnum("TCanGrow"));
  AddProperty(designer, "CanShrink", TPropertyKind::pkBoolean, &TWidgetDesigner::CanShrink,
              &TWidgetDesigner::SetCanShrink);
  AddProperty(designer, "ShrinkOnHide", TPropertyKind::pkBoolean, &TWidgetDesigner::ShrinkOnHide,
              &TWidgetDesigner::SetShrinkOnHide);
  HideProperties("TWidgetDesigner", {"Enabled", "Left", "Top", "Name", "Tag", "_Revision"});
  WebControlFactory().RegisterControl(designer, &WidgetDesignerObject, false, false, dkForms);
  RegisterWidgetFrame();

  RegisterCustomControlClass();
  TClassInfo &control = registry.Register<TWidgetControl>(
      "TWidgetControl", registry.FindClass("TBRCustomControl"), [](TComponent *owner) -> TPersistent * {
        auto *made = new TWidgetControl(DesignRootOf(owner), nullptr);
        PlaceNewControl(*made, owner);
        return made;
      });
  AddProperty(control, "_Revision", TPropertyKind::pkInteger, &TWidgetControl::Revision,
              &TWidgetControl::SetRevision);
  AddProperty(control, "CanGrow", TPropertyKind::pkEnum, &TWidgetControl::CanGrow, &TWidgetControl::SetCanGrow,
              registry.FindEnum("TCanGrow"));
  AddProperty(control, "CanShrink", TPropertyKind::pkBoolean, &TWidgetControl::CanShrink,
              &TWidgetControl::SetCanShrink);
  AddProperty(control, "ShrinkOnHide", TPropertyKind::pkBoolean, &TWidgetControl::ShrinkOnHide,
              &TWidgetControl::SetShrinkOnHide);
  HideProperties("TWidgetControl", {"Caption", "Padding", "Layout", "_Revision", "CustomPropsInfo"});
}

} // namespace bravel::controls
