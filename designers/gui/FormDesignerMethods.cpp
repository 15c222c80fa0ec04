// The form designer and the item's code: renames carried into the code
// with the handlers named after a component, handler stubs, the handler
// lists the events offer, and the design's component streams.
#include "designers/gui/FormDesigner.h"

#include <algorithm>
#include <variant>

#include "compiler/frontend/BravelSyntax.h"
#include "controls/AdaptedControl.h"
#include "controls/Control.h"
#include "controls/CustomControl.h"
#include "controls/CustomControls.h"
#include "controls/DFMObject.h"
#include "controls/DynamicClasses.h"
#include "controls/WebControlFactory.h"
#include "designers/DocumentEvents.h"
#include "editor/CodeDesigner.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::designers::gui {

using controls::TBRControl;

namespace {

// The events of a component that name a handler, in the registry's order.
std::vector<std::pair<const component::TPropertyInfo *, std::string>> AssignedEvents(const component::TComponent &c) {
  std::vector<std::pair<const component::TPropertyInfo *, std::string>> events;
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(c);
  if (!cls)
    return events;
  for (const component::TPropertyInfo *property : cls->Properties()) {
    if (property->Kind != component::TPropertyKind::pkMethod || !property->Get)
      continue;
    const component::TValue value = property->Get(c);
    if (const auto *name = std::get_if<std::string>(&value); name && !name->empty())
      events.emplace_back(property, *name);
  }
  return events;
}

editor::TMethodTypeData SenderType() {
  editor::TMethodTypeData type;
  type.Params.push_back({0, "Sender", "TObject"});
  return type;
}

// The handler type of an event: the design root's (its document's) takes
// the parameters the run time's document calls it with, an event a
// control's script declares those of the script's event type, any other
// the sender.
editor::TMethodTypeData EventType(const component::TComponent *component, const std::string &eventName,
                                  const component::TComponent *root) {
  if (component && component == root) {
    editor::TMethodTypeData documentType;
    for (const TDocumentEventParameter &parameter : DocumentEventParameters(eventName))
      documentType.Params.push_back({uint8_t(parameter.IsVar ? editor::mpVar : 0), parameter.Name, parameter.TypeName});
    return documentType;
  }
  const component::TClassInfo *cls = component ? component->ClassInfo() : nullptr;
  const controls::TDynamicProperty *declared = cls ? controls::FindDynamicEvent(*cls, eventName) : nullptr;
  if (!declared)
    return SenderType();
  editor::TMethodTypeData type;
  type.Kind = declared->Event.IsFunction ? 1 : 0;
  type.ResultType = declared->Event.ResultType;
  for (const script::TScriptParameter &parameter : declared->Event.Parameters)
    type.Params.push_back({uint8_t(parameter.Mode == 1 ? editor::mpVar : parameter.Mode == 2 ? editor::mpConst : 0),
                           parameter.Name, parameter.TypeName});
  return type;
}

} // namespace

editor::TDesignedComponent TDCFormDesigner::DescribeComponent(const TBRControl &control) {
  editor::TDesignedComponent component;
  component.Name = control.Name();
  for (const component::TClassInfo *info = control.ClassInfo(); info; info = info->Parent())
    component.ClassChain.push_back(info->Name());
  // An adapted control's class lives in the unit its adapter ships: the
  // form's code names that unit.
  if (auto *adapted = dynamic_cast<const controls::TAdaptedControl *>(&control)) {
    component.CodeClassName = adapted->CodeClassName();
    component.ModuleName = adapted->GetModuleName();
  }
  // A control written as a script is of the class its package's unit
  // declares; without such a unit it has none of its own in the
  // programmes, and its field is declared as the framework class its
  // emitter makes.
  if (dynamic_cast<const controls::TBRCustomControl *>(&control)) {
    std::string lookup = control.ClassInfo() ? control.ClassInfo()->Name() : std::string();
    if (controls::CustomControlsManager().HasRunTimeClass(lookup))
      component.CodeClassName = lookup;
    else if (const std::unique_ptr<controls::TDFMObject> emitter = controls::WebControlFactory().CreateEmitter(lookup))
      component.CodeClassName = emitter->CodeClassName();
  }
  // Layout parts, controls with an ID and the parts of composite controls
  // have no field of their own.
  for (const char *part :
       {"TWebDocumentCaptionPanel", "TWebBandPanel", "TWebBand", "TBRSplitter", "TWebDocumentPanelResizer"})
    if (component.InheritsFrom(part))
      component.Undeclared = true;
  if (!control.GetControlID().empty() || control.IsCompositePart())
    component.Undeclared = true;
  return component;
}

bool TDCFormDesigner::CarryRename(editor::TAbstractCodeDesignerInterface *code, int language,
                                  component::TComponent &component, const std::string &oldName,
                                  const std::string &newName) {
  if (oldName.empty() && newName.empty())
    return false;
  if (!newName.empty()) {
    std::string message;
    if (!foundation::ValidateIdentifier(newName, message, false) ||
        compiler::frontend::IsReservedIdentifier(newName, message, language))
      throw rtl::Exception(message);
  }
  auto *control = dynamic_cast<TBRControl *>(&component);
  if (!code || !control) {
    const auto before = AssignedEvents(component);
    RenameEventHandlers(component, oldName, newName);
    return AssignedEvents(component) != before;
  }
  const auto events = AssignedEvents(component);
  std::vector<std::string> handlers;
  for (const auto &event : events)
    handlers.push_back(event.second);
  const auto renamed = editor::ComponentNameChanged(*code, DescribeComponent(*control), oldName, newName, handlers);
  // The events name the handlers the code renamed.
  for (const auto &[from, to] : renamed)
    for (const auto &[property, handler] : events)
      if (handler == from && property->Set)
        property->Set(component, component::TValue(to));
  return !renamed.empty();
}

void TDCFormDesigner::ComponentRenamed(component::TComponent *component, const std::string &oldName,
                                       const std::string &newName) {
  if (IsLoading() || (oldName.empty() && newName.empty()))
    return;
  if (!component || component == FRoot) {
    // The form's name is its item's: the item's rename carries it into the
    // code.
    if (newName.empty())
      throw rtl::Exception("Form name can not be empty");
    std::string message;
    if (!foundation::ValidateIdentifier(newName, message, false))
      throw rtl::Exception(message);
    return;
  }
  editor::TAbstractCodeDesignerInterface *code = CodeDesigner();
  CarryRename(code, CodeLanguage, *component, oldName, newName);
  if (code && OnCodeChanged)
    OnCodeChanged(*this);
}

// ---- handlers ----

bool TDCFormDesigner::MethodExists(const std::string &name) const {
  const std::string trimmed = rtl::Trim(name);
  if (editor::TAbstractCodeDesignerInterface *code = CodeDesigner())
    return code->MethodExists(trimmed);
  const auto methods = GetEventMethods();
  return std::any_of(methods.begin(), methods.end(),
                     [&trimmed](const auto &method) { return rtl::SameText(method.first, trimmed); });
}

std::string TDCFormDesigner::DefaultHandlerName(const component::TComponent &component, const std::string &eventName) {
  const bool on = eventName.size() > 2 && rtl::SameText(eventName.substr(0, 2), "On");
  return component.Name() + (on ? eventName.substr(2) : eventName);
}

bool TDCFormDesigner::CreateMethod(const std::string &name, component::TComponent *component,
                                   const std::string &eventName, bool show) {
  const std::string trimmed = rtl::Trim(name);
  editor::TAbstractCodeDesignerInterface *code = CodeDesigner();
  if (trimmed.empty() || !code)
    return false;
  const editor::TMethodTypeData type = EventType(component, eventName, FRoot);
  auto *control = dynamic_cast<TBRControl *>(component);
  if (!code->MethodExists(trimmed)) {
    if (control) {
      const editor::TDesignedComponent described = DescribeComponent(*control);
      code->CreateMethod(trimmed, &type, &described, eventName);
    } else if (FRoot && component == FRoot) {
      // The design's root is the document: its server events' handlers go
      // to the server's code.
      editor::TDesignedComponent described;
      described.Name = FRoot->Name();
      described.IsDocument = true;
      code->CreateMethod(trimmed, &type, &described, eventName);
    } else
      code->CreateMethod(trimmed, &type, nullptr, eventName);
  }
  if (OnCodeChanged)
    OnCodeChanged(*this);
  if (show)
    code->ShowMethod(trimmed);
  return code->MethodExists(trimmed);
}

void TDCFormDesigner::ShowMethod(const std::string &name) {
  if (editor::TAbstractCodeDesignerInterface *code = CodeDesigner())
    code->ShowMethod(rtl::Trim(name));
}

std::vector<std::pair<std::string, TDCFormDesigner::TAssignedEventInfo>> TDCFormDesigner::GetEventMethods() const {
  std::vector<std::pair<std::string, TAssignedEventInfo>> methods;
  const auto add = [&methods](component::TComponent &c) {
    for (const auto &[property, handler] : AssignedEvents(c))
      methods.emplace_back(handler, TAssignedEventInfo{&c, property->Name});
  };
  add(*FRoot);
  for (int i = 0; i < FRoot->ComponentCount(); ++i)
    add(*FRoot->Components(i));
  return methods;
}

std::vector<std::string> TDCFormDesigner::GetMethods(const component::TComponent *component,
                                                     const std::string &eventName) const {
  std::vector<std::string> names;
  if (editor::TAbstractCodeDesignerInterface *code = CodeDesigner()) {
    const editor::TMethodTypeData type = EventType(component, eventName, FRoot);
    code->GetMethods(&type, names);
  } else
    for (const auto &method : GetEventMethods())
      names.push_back(method.first);
  std::sort(names.begin(), names.end(),
            [](const std::string &a, const std::string &b) { return rtl::CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string &a, const std::string &b) { return rtl::SameText(a, b); }),
              names.end());
  return names;
}

void TDCFormDesigner::WriteComponent(component::TComponent &component, rtl::TStream &stream) const {
  component::WriteComponent(stream, component);
}

} // namespace bravel::designers::gui
