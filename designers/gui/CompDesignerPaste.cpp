// The paste checks of the component designer.
#include "designers/gui/CompDesignerPaste.h"

#include <algorithm>

#include "controls/Control.h"
#include "controls/SubReport.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::designers::gui {

using component::TPropertyInfo;
using component::TPropertyKind;

// Vets freshly pasted components in two independent passes, one over event handlers and one over
// DataField values. Each pass first collects the offending components without changing them, keeps
// the paste at once when there are none, and otherwise acts on an answer obtained through the
// callbacks in TPasteCheckServices. A false result only reports Cancel; removing the components is
// left to the caller. Field lists are fetched lazily and shared by the components of one pass.
bool TDataFieldLists::HasField(const std::string &dataSourceName, const std::string &fieldName) {
  auto it = std::find_if(FLists.begin(), FLists.end(),
                         [&](const auto &entry) { return rtl::SameText(entry.first, dataSourceName); });
  if (it == FLists.end()) {
    // An empty result is stored too, so a source without fields is not read again. Without a
    // reader the list is empty and any field name counts as unknown.
    FLists.emplace_back(dataSourceName, FReader ? FReader(dataSourceName) : std::vector<std::string>());
    // emplace_back may have moved the vector's storage, so the iterator is taken afresh.
    it = std::prev(FLists.end());
  }
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const std::string &field) { return rtl::SameText(field, fieldName); });
}

std::string QuoteHandlerName(const std::string &name, int language) {
  // A name without these characters is returned unquoted in every language; "my-click" becomes
  // [my-click] for 1 and @my-click@ for 2 or 3.
  if (name.find_first_of(" $-.~") == std::string::npos)
    return name;
  switch (language) {
  case 1:
    return "[" + name + "]";
  case 2:
  case 3:
    return "@" + name + "@";
  default:
    return "\"" + name + "\"";
  }
}

namespace {

// The component is borrowed, not owned. Event is kept as a name, with which ClearEvent finds the
// property again.
struct TMissingHandler {
  component::TComponent *Component;
  std::string Event, Handler;
};

// The event properties of a component that name a handler, in name order.
std::vector<std::pair<const TPropertyInfo *, std::string>> HandlersOf(component::TComponent &component) {
  std::vector<std::pair<const TPropertyInfo *, std::string>> handlers;
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(component);
  // A component whose class is not registered yields no handlers and so passes the check.
  if (!cls)
    return handlers;
  for (const TPropertyInfo *property : cls->Properties()) {
    if (property->Kind != TPropertyKind::pkMethod || !property->Get)
      continue;
    const component::TValue value = property->Get(component);
    // The pointer refers into the local value, so the name is copied into the list before that
    // value goes.
    if (const auto *name = std::get_if<std::string>(&value); name && !name->empty())
      handlers.emplace_back(property, *name);
  }
  // The order here is also the order of a component's lines in the question and of its
  // CreateHandler calls.
  std::sort(handlers.begin(), handlers.end(), [](const auto &a, const auto &b) {
    return rtl::CompareText(a.first->Name, b.first->Name) < 0;
  });
  return handlers;
}

// Writes an empty string as the handler; a component without a registered class, the property or a
// setter is left as it is.
void ClearEvent(const TMissingHandler &missing) {
  if (const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*missing.Component))
    if (const TPropertyInfo *property = cls->FindProperty(missing.Event); property && property->Set)
      property->Set(*missing.Component, component::TValue(std::string()));
}

const TPropertyInfo *DataFieldProperty(component::TComponent &component) {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(component);
  const TPropertyInfo *property = cls ? cls->FindProperty("DataField") : nullptr;
  // Demands a readable string property, but not a setter; a caller that writes must test Set
  // itself.
  if (!property || !property->Get ||
      (property->Kind != TPropertyKind::pkString && property->Kind != TPropertyKind::pkWideString))
    return nullptr;
  return property;
}

} // namespace

bool CheckPastedEvents(const std::vector<component::TComponent *> &pasted, const TPasteCheckServices &services) {
  if (!services.MethodExists)
    return true;
  std::vector<TMissingHandler> missing;
  // Only the existence query gets the quoted name; the entry keeps the bare one. A handler shared
  // by two events gives two entries.
  for (component::TComponent *component : pasted)
    for (const auto &[property, handler] : HandlersOf(*component))
      if (!services.MethodExists(QuoteHandlerName(handler, services.Language)))
        missing.push_back({component, property->Name.substr(0, 255), handler.substr(0, 255)});
  if (missing.empty())
    return true;
  // Pages are settled before any text is built, so AskEvents and RefreshEvents are not called for
  // them.
  if (services.Kind == TPastedItemKind::Page) {
    for (const TMissingHandler &entry : missing)
      ClearEvent(entry);
    return true;
  }
  std::string text = "The control(s) you have just pasted may cause compiler errors.\r\n\r\n"
                     "The following events refer to methods which do not exist in the code of this form:\r\n";
  for (const TMissingHandler &entry : missing)
    text += entry.Component->Name() + "." + entry.Event + " = " + entry.Handler + "\r\n";
  text += "\r\nChoose from the following options:\r\n"
          "Yes - create a new, blank method for each of these events.\r\n"
          "No - remove these events.\r\n"
          "Ignore - leave the pasted controls as they are (may cause compiler errors).\r\n"
          "Cancel - discard the pasted controls.";
  // With nobody to ask, the paste is kept unchanged.
  const TPasteAnswer answer = services.AskEvents ? services.AskEvents(text) : TPasteAnswer::Ignore;
  switch (answer) {
  case TPasteAnswer::Yes:
    // Runs once per event, so a handler named by two events is passed twice, each time with its
    // own event.
    for (const TMissingHandler &entry : missing)
      if (services.CreateHandler)
        services.CreateHandler(*entry.Component, entry.Event, entry.Handler);
    if (services.RefreshEvents)
      services.RefreshEvents();
    return true;
  case TPasteAnswer::No:
    for (const TMissingHandler &entry : missing)
      ClearEvent(entry);
    if (services.RefreshEvents)
      services.RefreshEvents();
    return true;
  case TPasteAnswer::Cancel:
    return false;
  case TPasteAnswer::Ignore:
  // OK is not offered for events and counts as Ignore.
  case TPasteAnswer::OK:
    return true;
  }
  return true;
}

bool CheckPastedDataFields(const std::vector<component::TComponent *> &pasted, const TPasteCheckServices &services) {
  if (!services.InOpenProject)
    return true;
  // Local to this call, so the next paste reads the fields again and sees changes made to the
  // database meanwhile.
  TDataFieldLists lists(services.ReadFields);
  std::vector<component::TComponent *> recorded;
  std::string lines;
  for (component::TComponent *component : pasted) {
    const TPropertyInfo *property = DataFieldProperty(*component);
    if (!property)
      continue;
    const component::TValue value = property->Get(*component);
    // Points into value, which has to stay alive until the field name has been used below.
    const auto *field = std::get_if<std::string>(&value);
    if (!field || field->empty())
      continue;
    // Starts from the document's source for each component, so one control's repeater does not
    // carry over to the next. If the lookup returns the control itself, the document's source
    // stays in force.
    std::string dataSource = services.DocumentDataSource;
    if (auto *control = dynamic_cast<controls::TBRControl *>(component))
      if (controls::TWebRepeater *repeater = controls::FindParentRepeater(control); repeater && repeater != control)
        dataSource = repeater->DataSource();
    if (lists.HasField(dataSource, *field))
      continue;
    recorded.push_back(component);
    lines += component->Name() + ".DataField = " + *field + "\r\n";
  }
  if (recorded.empty())
    return true;
  const std::string text =
      "The control(s) you have just pasted may cause compiler errors.\r\n\r\n"
      "The following controls refer to fields which do not exist in the data source of this " +
      std::string(services.Kind == TPastedItemKind::Report ? "report" : "form") + ":\r\n" + lines +
      "\r\nChoose from the following options:\r\n"
      "OK - clear the DataField property of these controls.\r\n"
      "Ignore - leave the pasted controls as they are (may cause compiler errors).\r\n"
      "Cancel - discard the pasted controls.";
  const TPasteAnswer answer = services.AskDataFields ? services.AskDataFields(text) : TPasteAnswer::Ignore;
  switch (answer) {
  case TPasteAnswer::OK:
    // Only components were recorded, so the property is looked up again; one without a setter
    // keeps its value.
    for (component::TComponent *component : recorded)
      if (const TPropertyInfo *property = DataFieldProperty(*component); property && property->Set)
        property->Set(*component, component::TValue(std::string()));
    if (services.RefreshEvents)
      services.RefreshEvents();
    return true;
  case TPasteAnswer::Cancel:
    // Nothing has been modified at this point, since the loop above only reads.
    return false;
  case TPasteAnswer::Yes:
  case TPasteAnswer::No:
  case TPasteAnswer::Ignore:
    return true;
  }
  return true;
}

} // namespace bravel::designers::gui
