// The validator's checks against project data: the three that read project
// items go to the environment (ProjectDataChecks); the event handlers of a
// designed form are checked here, from the unit's form description.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ValidatorChecks.h"
#include "compiler/binder/ValidatorMessages.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <array>
#include <string_view>

namespace bravel::compiler::binder::checks {

using namespace model;

namespace {

// The server-side events of every designed object whose class registers
// none of its own.
constexpr std::array<std::string_view, 17> ServerSideEventNames = {
    "OnBeforePrint",   "OnAfterPrint",       "OnPrintStyle",        "OnPrintHTML",
    "OnPrintHTMLHeader", "OnPrintHTMLBodyStart", "OnPrintHTMLBodyEnd", "OnPrintLoadingMessage",
    "OnAfterExecute",  "OnBeforeExecute",    "OnFirstRecord",       "OnNextRecord",
    "OnShutdown",      "OnStart",            "OnPaint",             "OnBeforeUploadFinalize",
    "OnProcessFileUpload"};

// These errors concern the unit as a whole, so they carry an empty position instead of a line and
// column.
void UnitError(TUnit *unit, const std::string &text) {
  unit->Error(text, TSourcePosition{}, &MakeDiagnostic<TValidatorError>);
}

// The handler's name ends with the event's name without its "On".
bool EndsWithEvent(std::string_view handler, std::string_view event) {
  // The prefix is matched without regard to case. "OnStart" becomes "Start", while a name without
  // the prefix is compared whole.
  if (event.size() >= 2 && rtl::SameText(std::string(event.substr(0, 2)), "On"))
    event.remove_prefix(2);
  // An event named just "On" is empty by now and would match every handler, so it is refused. The
  // length test also keeps the subtraction below from wrapping around.
  if (event.empty() || event.size() > handler.size())
    return false;
  // For "Report1BeforePrint" and the event "OnBeforePrint", the last 11 characters are
  // "BeforePrint", which match.
  return rtl::SameText(std::string(handler.substr(handler.size() - event.size())), std::string(event));
}

bool IsServerHandler(const TFormObject &node, const std::string &handler) {
  std::vector<std::string> registered;
  // When the node supplies its own event names, that list is final: a handler that matches none of
  // them is not tried against the shared names.
  if (node.GetServerEventNames(registered)) {
    for (const std::string &event : registered)
      if (EndsWithEvent(handler, event))
        return true;
    return false;
  }
  for (std::string_view event : ServerSideEventNames)
    if (EndsWithEvent(handler, event))
      return true;
  return false;
}

// The class itself is searched first and then its ancestors, so an inherited handler counts as
// present. A class may have no method list, hence the null test.
bool HasMethod(const TClassDeclaration *declaration, const std::string &name) {
  std::vector<const TClassDeclaration *> classes{declaration};
  declaration->CollectAncestors(classes);
  for (const TClassDeclaration *owner : classes) {
    const TNamedEntityList *methods = owner->GetMethods();
    if (methods && methods->FindByName(name))
      return true;
  }
  return false;
}

std::vector<std::string> SplitEvents(const std::string &text) {
  std::vector<std::string> names;
  std::string current;
  // The added comma closes the last name, so no extra step is needed after the loop. Blank entries
  // drop out: "OnStart, ,OnPaint" gives two names.
  for (char c : text + ",") {
    if (c != ',') {
      current += c;
      continue;
    }
    std::string name = rtl::Trim(current);
    if (!name.empty())
      names.push_back(name);
    current.clear();
  }
  return names;
}

std::string RemoveQuotes(const std::string &text) {
  // Takes off one matching pair only. A lone quote character fails the length test, and a text
  // with two different quotes stays as it is.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

// AssignedEvents holds event names, and each of those names is itself an attribute whose value is
// the handler. Children are visited recursively, and their handlers are looked up in the same form
// class.
void CheckNode(const TFormObject &node, TClassDeclaration *declaration, bool serverSide) {
  std::string assigned;
  if (node.GetAttribute("AssignedEvents", assigned))
    for (const std::string &event : SplitEvents(RemoveQuotes(assigned))) {
      std::string handler;
      if (!node.GetAttribute(event, handler))
        continue;
      handler = rtl::Trim(handler);
      // A handler that belongs to the other side is passed over without an error, so each
      // compilation reports only its own side's handlers.
      if (handler.empty() || IsServerHandler(node, handler) != serverSide)
        continue;
      if (!HasMethod(declaration, handler))
        ValidatorError(declaration, Fill(msg::ReferencedMethodMissing, {handler}));
    }
  for (int32_t at = 0; at < node.GetChildCount(); ++at)
    if (const TFormObject *child = node.GetChild(at))
      CheckNode(*child, declaration, serverSide);
}

} // namespace

void ValidateEventHandlers(TUnit *unit) {
  const TProgramme *programme = ProgrammeOf(unit);
  const TFormObject *form = unit->GetFormObject();
  const TBlock *block = unit->GetBlock();
  if (!programme || !form || !block || !block->GetTypes())
    return;
  // The form's class must be among the types of the unit's own block; otherwise there is nothing
  // to look handlers up in and no error is given.
  auto *declaration = EntityAs<TClassDeclaration>(block->GetTypes()->FindByName(form->GetClassName()));
  if (!declaration)
    return;
  CheckNode(*form, declaration, programme->IsServerSide());
}

void ValidateProjectData(TUnit *unit) {
  if (!ProgrammeOf(unit))
    return;
  // The calls below fix the order of the reports: data source, subdocuments, event handlers,
  // relationship fields. An empty text means that the check found nothing to report.
  TProjectDataChecks &project = ProjectDataChecks();
  if (std::string text = project.ValidateDatasource(unit); !text.empty())
    UnitError(unit, text);
  for (const std::string &text : project.ValidateSubDocuments(unit))
    UnitError(unit, text);
  ValidateEventHandlers(unit);
  if (std::string text = project.ValidateRelationshipFields(unit); !text.empty())
    UnitError(unit, text);
}

} // namespace bravel::compiler::binder::checks
