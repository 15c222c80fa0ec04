// The sub-report placeholder and the repeater.
#include "controls/SubReport.h"

#include "controls/LengthUnits.h"
#include "controls/Messages.h"
#include "controls/Registration.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::controls {

using namespace component;

namespace {

const TDFMObjectClass PlainObject = DFMObjectClass<TDFMObject>("TDFMObject");
const TDFMObjectClass RepeaterObject = DFMObjectClass<TPanelObject>("TPanelObject");

} // namespace

TWebSubReport::TWebSubReport(TComponent *owner) : TWebSubDocument(owner) {
  SetWidth(PixelsToUnits(400));
  SetHeight(PixelsToUnits(80));
}

void TWebSubReport::SetReport(const std::string &value) {
  FReport = value;
  Invalidate();
}

void RenameSubReports(TComponent &root, const std::string &oldName, const std::string &newName) {
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *sub = dynamic_cast<TWebSubReport *>(root.Components(i)); sub && rtl::SameText(sub->Report(), oldName))
      sub->SetReport(newName);
}

void TWebRepeater::ValidateParent(TComponent *newParent) {
  for (TComponent *parent = newParent; parent;) {
    if (dynamic_cast<TWebRepeater *>(parent))
      throw rtl::Exception(msg::RepeaterInRepeater);
    auto *control = dynamic_cast<TBRControl *>(parent);
    parent = control ? control->DesignParent() : nullptr;
  }
  TWebPanel::ValidateParent(newParent);
}

TWebRepeater *FindParentRepeater(TBRControl *control) {
  while (control) {
    if (auto *repeater = dynamic_cast<TWebRepeater *>(control))
      return repeater;
    control = dynamic_cast<TBRControl *>(control->DesignParent());
  }
  return nullptr;
}

void RegisterSubReportClasses() {
  RegisterPanelClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *published = registry.FindClass("SubReport")) {
    if (!WebControlFactory().FindByClass(*published)) {
      // The registry was freed and made anew since the classes were
      // registered: both entries come again.
      WebControlFactory().RegisterControl(*published, &PlainObject, true, false, dkReports);
      WebControlFactory().RegisterControl(*registry.FindClass("Repeater"), &RepeaterObject, true, false,
                                          dkForms | dkReports);
    }
    return;
  }
  TClassInfo &sub = registry.Register<TWebSubReport>("TWebSubReport", registry.FindClass("TWebSubDocument"), nullptr);
  AddProperty(sub, "Report", TPropertyKind::pkString, &TWebSubReport::Report, &TWebSubReport::SetReport);
  TClassInfo &subReport = registry.Register<SubReport>("SubReport", &sub, ControlFactory<SubReport>());
  TClassInfo &repeater = registry.Register<TWebRepeater>("TWebRepeater", registry.FindClass("TWebPanel"), nullptr);
  AddProperty(repeater, "DataSource", TPropertyKind::pkString, &TWebRepeater::DataSource, &TWebRepeater::SetDataSource);
  AddProperty(repeater, "SQLFilter", TPropertyKind::pkString, &TWebRepeater::SQLFilter, &TWebRepeater::SetSQLFilter);
  AddProperty(repeater, "MaxRepeats", TPropertyKind::pkInteger, &TWebRepeater::MaxRepeats, &TWebRepeater::SetMaxRepeats);
  TClassInfo &published = registry.Register<Repeater>("Repeater", &repeater, ControlFactory<Repeater>());
  WebControlFactory().RegisterControl(subReport, &PlainObject, true, false, dkReports);
  WebControlFactory().RegisterControl(published, &RepeaterObject, true, false, dkForms | dkReports);
}

} // namespace bravel::controls
