// The widget designer root and the revision of a stored widget design.
#include "controls/Widget.h"

#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/XMLDocument.h"
#include "platform/component/ClassRegistry.h"

#include <charconv>
#include <functional>

namespace bravel::controls {

using namespace component;

namespace {

const TDFMObjectClass WidgetDesignerObject = DFMObjectClass<TWidgetDesignerObject>("TWidgetDesignerObject");

const foundation::TXMLElement *FindWidgetDesigner(const foundation::TXMLElement &element) {
  if (element.GetAttribute("brn:class") == "TWidgetDesigner")
    return &element;
  for (int i = 0; i < element.ChildCount(); ++i)
    if (const foundation::TXMLElement *found = FindWidgetDesigner(*element.GetChild(i)))
      return found;
  return nullptr;
}

} // namespace

TWidgetDesigner::TWidgetDesigner(TComponent *owner) : TPrettyContainer(owner) {
  SetWidth(PixelsToUnits(400));
  SetHeight(PixelsToUnits(250));
}

int GetWidgetRevision(std::string_view designXml) {
  foundation::TXMLDocument document("brn:object");
  document.LoadFromXML(designXml);
  const foundation::TXMLElement *designer = FindWidgetDesigner(document);
  if (!designer)
    return 0;
  const std::string text = designer->GetAttribute("_Revision");
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void RegisterWidgetClasses() {
  RegisterWebControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *designer = registry.FindClass("TWidgetDesigner")) {
    if (!WebControlFactory().FindByClass(*designer))
      WebControlFactory().RegisterControl(*designer, &WidgetDesignerObject, false, false, dkForms);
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
}

} // namespace bravel::controls
