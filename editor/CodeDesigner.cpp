// The code designer interface, its language classes and the registry of
// extra server-side events.
#include "editor/CodeDesigner.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::editor {

using rtl::SameText;

namespace {

// Applies source edits to separate browser and server implementations, joined by a design one in
// TDSharpCodeDesignerInterface, which share one context holding the root name and item kind.
// Creating a handler picks a single side through IsServerSideEvent, which weighs the component's
// own events, a fixed table and the registry kept here. Other edits loop over the sides that have
// lines, while method lookups ask the server before the browser. Lines therefore have to be set
// before an edit has any effect. The free functions at the end choose a dialect class and drive
// whole renames through it.
struct TRegisteredEvent {
  std::string ClassName;
  std::string EventName;
};

// Lives from the first registration to the end of the process.
std::vector<TRegisteredEvent> *Registry = nullptr;

// Drops the first two characters whatever they are, so "OnPaint" gives "Paint". The result is a
// view into the argument and must not outlive it.
std::string_view WithoutOn(std::string_view eventName) {
  return eventName.size() >= 2 ? eventName.substr(2) : std::string_view();
}

// The length test has to come first: with a tail longer than the name the unsigned subtraction
// would wrap and substr would throw. For "Button1Paint" and "Paint" the comparison starts at 12 -
// 5 = 7. An empty tail matches every name.
bool EndsWithText(std::string_view name, std::string_view tail) {
  return tail.size() <= name.size() && SameText(name.substr(name.size() - tail.size()), tail);
}

bool IsDocumentServerEvent(std::string_view eventName) {
  return std::any_of(ServerSideEventNames.begin(), ServerSideEventNames.end(),
                     [&](const char *name) { return SameText(name, eventName); });
}

} // namespace

// Registering the same pair twice stores it twice, and both entries then show up in the listings.
void RegisterCodeDesignerClass(std::string_view className, std::string_view eventName) {
  if (!Registry)
    Registry = new std::vector<TRegisteredEvent>;
  // Copies both strings, so the caller's views need only last for the call.
  Registry->push_back({std::string(className), std::string(eventName)});
}

// Looks at the class name alone, so events registered for an ancestor are left out, whereas
// IsServerSideEvent follows the inheritance chain.
void GetRegisteredCodeDesignerNames(std::string_view className, std::vector<std::string> &list) {
  if (!Registry)
    return;
  for (const TRegisteredEvent &entry : *Registry)
    if (SameText(entry.ClassName, className))
      list.push_back(entry.EventName);
}

// Returns copies, which stay valid when the registry is later extended or cleared. Before the
// first registration the result is empty.
std::vector<std::pair<std::string, std::string>> RegisteredCodeDesignerEvents() {
  std::vector<std::pair<std::string, std::string>> events;
  if (Registry)
    for (const TRegisteredEvent &entry : *Registry)
      events.emplace_back(entry.ClassName, entry.EventName);
  return events;
}

// Removes the entries but keeps the vector itself, so Registry stays non-null and later
// registrations reuse it.
void ClearCodeDesignerRegistry() {
  if (Registry)
    Registry->clear();
}

bool IsServerSideEvent(std::string_view methodName, std::string_view eventName, const TDesignedComponent *component) {
  if (!eventName.empty()) {
    // A named event can't be placed without its component, so even "OnStart" answers false here
    // and CreateMethod then picks the browser side.
    if (!component)
      return false;
    if (std::any_of(component->ServerEvents.begin(), component->ServerEvents.end(),
                    [&](const std::string &name) { return SameText(name, eventName); }))
      return true;
    // The fixed table counts for the document only. Another component's "OnPaint" has to be among
    // its own server events or in the registry to be placed on the server.
    if (component->IsDocument && IsDocumentServerEvent(eventName))
      return true;
    if (Registry)
      for (const TRegisteredEvent &entry : *Registry)
        if (SameText(entry.EventName, eventName) && component->InheritsFrom(entry.ClassName))
          return true;
    // A known event name settles the answer. Falling through to the suffix match would send a
    // browser control's "Button1Paint" to the server because it ends with "Paint".
    return false;
  }
  // Only the handler's name is known: it ends with the event's name less "On".
  for (const char *name : ServerSideEventNames)
    if (EndsWithText(methodName, WithoutOn(name)))
      return true;
  // The table match above works without a component, so "Form1BeforePrint" is already accepted by
  // then. Registered events are tied to a class and need a component to test against.
  if (!component || !Registry)
    return false;
  for (const TRegisteredEvent &entry : *Registry)
    if (component->InheritsFrom(entry.ClassName) && EndsWithText(methodName, WithoutOn(entry.EventName)))
      return true;
  return false;
}

// ---- interface ----

TAbstractCodeDesignerInterface::~TAbstractCodeDesignerInterface() = default;

std::vector<TCodeDesignerImplementation *> TAbstractCodeDesignerInterface::AllSides() const { return BothSides(); }

// Returns browser before server and leaves out a side without lines, which is why the looping
// callers don't test HasLines themselves. The pointers are borrowed from the interface.
std::vector<TCodeDesignerImplementation *> TAbstractCodeDesignerInterface::BothSides() const {
  std::vector<TCodeDesignerImplementation *> sides;
  for (TCodeDesignerImplementation *side : {FBrowser.get(), FServer.get()})
    if (side && side->HasLines())
      sides.push_back(side);
  return sides;
}

void TAbstractCodeDesignerInterface::CreateMethod(std::string_view methodName, const TMethodTypeData *typeData,
                                                  const TDesignedComponent *component, std::string_view eventName) {
  // Exactly one side is chosen. If that side has no lines nothing is created, and the other side
  // is not tried instead.
  TCodeDesignerImplementation &side = IsServerSideEvent(methodName, eventName, component) ? *FServer : *FBrowser;
  if (side.HasLines())
    side.CreateMethod(methodName, typeData, !FQuiet);
}

void TAbstractCodeDesignerInterface::ShowMethod(std::string_view methodName) {
  if (FQuiet)
    return;
  for (TCodeDesignerImplementation *side : BothSides())
    side->ShowMethod(methodName);
}

// Unlike ShowMethod, this does not consult FQuiet: show reaches the sides as given, so a caller
// working quietly has to pass false.
void TAbstractCodeDesignerInterface::SetMethodBody(std::string_view methodName, std::string_view body, bool show) {
  for (TCodeDesignerImplementation *side : BothSides())
    side->SetMethodBody(methodName, body, show);
}

// Nothing here records which side holds a handler, so the rename is offered to both.
void TAbstractCodeDesignerInterface::RenameMethod(std::string_view oldName, std::string_view newName) {
  for (TCodeDesignerImplementation *side : BothSides())
    side->RenameMethod(oldName, newName);
}

void TAbstractCodeDesignerInterface::DeleteMethod(std::string_view methodName) {
  for (TCodeDesignerImplementation *side : BothSides())
    side->DeleteMethod(methodName);
}

// Appends without clearing the list; the browser side is asked before the server side.
void TAbstractCodeDesignerInterface::GetMethods(const TMethodTypeData *typeData, std::vector<std::string> &list) {
  for (TCodeDesignerImplementation *side : BothSides())
    side->GetMethods(typeData, list);
}

bool TAbstractCodeDesignerInterface::MethodExists(std::string_view methodName) {
  if (FServer->HasLines() && FServer->MethodExists(methodName))
    return true;
  return FBrowser->HasLines() && FBrowser->MethodExists(methodName);
}

int TAbstractCodeDesignerInterface::GetMethodState(std::string_view methodName) {
  // Starting at 1 makes the result "not found" when neither side has lines.
  int state = 1;
  if (FServer->HasLines())
    state = FServer->GetMethodState(methodName);
  // The browser is asked only while the state is still 1. An empty handler on the server (0)
  // therefore hides one with code (2) of the same name in the browser.
  if (state == 1 && FBrowser->HasLines())
    state = FBrowser->GetMethodState(methodName);
  return state;
}

void TAbstractCodeDesignerInterface::ComponentInserted(const TDesignedComponent &component, std::string_view name) {
  for (TCodeDesignerImplementation *side : AllSides())
    side->ComponentInserted(component, name);
}

void TAbstractCodeDesignerInterface::ComponentDeleted(const TDesignedComponent &component) {
  for (TCodeDesignerImplementation *side : AllSides())
    side->ComponentDeleted(component);
}

void TAbstractCodeDesignerInterface::ComponentRenamed(const TDesignedComponent &component, std::string_view newName) {
  for (TCodeDesignerImplementation *side : AllSides())
    side->ComponentRenamed(component, newName);
  // Runs after the sides have been visited, because they share FContext and would otherwise see
  // the new root name while still renaming the old one. component.Name must still hold the old
  // name for this test to recognise the root.
  if (SameText(component.Name, FContext.RootName))
    FContext.RootName = newName;
}

void TAbstractCodeDesignerInterface::RenameModule(std::string_view oldName, std::string_view newName) {
  for (TCodeDesignerImplementation *side : AllSides())
    side->RenameModule(oldName, newName);
}

// Explicit field edits use BothSides, so design lines are not touched, while the component
// notifications above go through AllSides.
void TAbstractCodeDesignerInterface::AddField(std::string_view fieldName, std::string_view typeName) {
  for (TCodeDesignerImplementation *side : BothSides())
    side->AddField(fieldName, typeName);
}

void TAbstractCodeDesignerInterface::DeleteField(std::string_view fieldName, std::string_view typeName) {
  for (TCodeDesignerImplementation *side : BothSides())
    side->DeleteField(fieldName, typeName);
}

void TAbstractCodeDesignerInterface::ChangeField(std::string_view oldName, std::string_view oldTypeName,
                                                 std::string_view newName, std::string_view newTypeName) {
  for (TCodeDesignerImplementation *side : BothSides())
    side->ChangeField(oldName, oldTypeName, newName, newTypeName);
}

TCodePos TAbstractCodeDesignerInterface::GetMethodBodyStart(std::string_view methodName) {
  TCodePos pos;
  for (TCodeDesignerImplementation *side : {FServer.get(), FBrowser.get()}) {
    // A position counts as found only when both coordinates are non-negative. Testing before each
    // side keeps a server result from being overwritten by the browser's answer.
    if (pos.X >= 0 && pos.Y >= 0)
      break;
    if (side->HasLines())
      pos = side->GetMethodBodyStart(methodName);
  }
  return pos;
}

bool TAbstractCodeDesignerInterface::GetMethodEnd(std::string_view methodName, TCodePos &pos, bool emptyOnly) {
  // Kept so that a failed attempt on one side affects neither the next side nor the caller: when
  // the result is false, pos has its original value.
  const TCodePos entry = pos;
  for (TCodeDesignerImplementation *side : {FServer.get(), FBrowser.get()}) {
    if (!side->HasLines() || !side->MethodExists(methodName))
      continue;
    // Failure on a side that has the method, for instance when emptyOnly rules it out, still lets
    // the next side be tried.
    if (side->GetMethodEnd(methodName, pos, emptyOnly))
      return true;
    pos = entry;
  }
  return false;
}

bool TAbstractCodeDesignerInterface::GetMethodText(std::string_view methodName, std::vector<std::string> &lines) {
  // Cleared up front, so a false result leaves the list empty rather than holding earlier text.
  lines.clear();
  for (TCodeDesignerImplementation *side : {FServer.get(), FBrowser.get()}) {
    if (!side->HasLines())
      continue;
    const TCodePos start = side->GetMethodBodyStart(methodName);
    if (start.X < 0 || start.Y < 0)
      continue;
    TCodePos end;
    // Once a side has supplied a start, it decides the outcome: an unusable end returns false
    // without trying the browser.
    if (!side->GetMethodEnd(methodName, end, false) || end.Y < start.Y)
      return false;
    const int last = std::min(end.Y - 1, side->Lines()->Count() - 1);
    for (int y = start.Y; y <= last; ++y)
      lines.push_back(side->Lines()->Line(y));
    return true;
  }
  return false;
}

// The interface takes a plain pointer and the caller keeps ownership, as RenameModuleAndClass does
// with a local source. The lines must stay alive while the designer uses them.
void TAbstractCodeDesignerInterface::SetBrowserLines(TCodeLines *lines) { FBrowser->SetLines(lines); }
void TAbstractCodeDesignerInterface::SetServerLines(TCodeLines *lines) { FServer->SetLines(lines); }
void TAbstractCodeDesignerInterface::SetBrowserShowSource(TShowSourceEvent callback) {
  FBrowser->SetShowSource(std::move(callback));
}
void TAbstractCodeDesignerInterface::SetServerShowSource(TShowSourceEvent callback) {
  FServer->SetShowSource(std::move(callback));
}

void TAbstractCodeDesignerInterface::SetClassAttribute(std::string_view className, std::string_view key,
                                                       std::string_view value, bool onBrowser, bool onServer) {
  std::string terminator, listClose, listOpen;
  char quote = '"';
  // Each dialect class overwrites all four values, so the initial quote is only a placeholder.
  AttributeDelimiters(terminator, quote, listClose, listOpen);
  if (onBrowser && FBrowser->HasLines())
    FBrowser->SetClassAttribute(className, key, value, terminator, quote, listClose, listOpen);
  if (onServer && FServer->HasLines())
    FServer->SetClassAttribute(className, key, value, terminator, quote, listClose, listOpen);
}

bool TAbstractCodeDesignerInterface::GetClassAttribute(std::string_view className, std::string_view key,
                                                       bool onServer, std::string &value) {
  std::string terminator, listClose, listOpen;
  char quote = '"';
  AttributeDelimiters(terminator, quote, listClose, listOpen);
  TCodeDesignerImplementation &side = onServer ? *FServer : *FBrowser;
  // Without lines on the chosen side, the result is false and value is left untouched.
  return side.HasLines() && side.ClassAttribute(className, key, quote, listClose, listOpen, value);
}

bool TAbstractCodeDesignerInterface::HasClass(std::string_view className, bool onServer) {
  TCodeDesignerImplementation &side = onServer ? *FServer : *FBrowser;
  return side.HasLines() && side.FindClassEnd(className);
}

void TAbstractCodeDesignerInterface::ReplaceFieldType(std::string_view oldTypeName, std::string_view newTypeName) {
  for (TCodeDesignerImplementation *side : AllSides())
    side->ReplaceFieldType(oldTypeName, newTypeName);
}

// ---- language classes ----

TDSharpCodeDesignerInterface::TDSharpCodeDesignerInterface(uint8_t itemKind)
    : TAbstractCodeDesignerInterface(itemKind) {
  // Each side gets the address of the same FContext, so a root name set later is seen by all of
  // them. The base methods dereference FBrowser and FServer without a null test, so every dialect
  // constructor must create both.
  FBrowser = CreateDSharpCodeDesignerImplementation(&FContext);
  FServer = CreateDSharpCodeDesignerImplementation(&FContext);
  FDesign = CreateDSharpCodeDesignerImplementation(&FContext);
}

TDSharpCodeDesignerInterface::~TDSharpCodeDesignerInterface() = default;

void TDSharpCodeDesignerInterface::SetDesignLines(TCodeLines *lines) { FDesign->SetLines(lines); }

std::vector<TCodeDesignerImplementation *> TDSharpCodeDesignerInterface::AllSides() const {
  std::vector<TCodeDesignerImplementation *> sides = BothSides();
  // The design side joins only once it has lines, and is visited last.
  if (FDesign->HasLines())
    sides.push_back(FDesign.get());
  return sides;
}

void TDSharpCodeDesignerInterface::AttributeDelimiters(std::string &terminator, char &quote, std::string &listClose,
                                                       std::string &listOpen) const {
  terminator = ";";
  quote = '\'';
  listClose = "]";
  listOpen = "[";
}

TBravelBasicCodeDesignerInterface::TBravelBasicCodeDesignerInterface(uint8_t itemKind)
    : TAbstractCodeDesignerInterface(itemKind) {
  FBrowser = CreateBravelBasicCodeDesignerImplementation(&FContext);
  FServer = CreateBravelBasicCodeDesignerImplementation(&FContext);
}

void TBravelBasicCodeDesignerInterface::AttributeDelimiters(std::string &terminator, char &quote,
                                                            std::string &listClose, std::string &listOpen) const {
  terminator.clear();
  quote = '"';
  listClose = "}";
  listOpen = "{";
}

// isJava matters only to the implementations; the attribute delimiters below are the same for both
// languages.
TCSharpAndJavaCodeDesignerInterface::TCSharpAndJavaCodeDesignerInterface(uint8_t itemKind, bool isJava)
    : TAbstractCodeDesignerInterface(itemKind) {
  FBrowser = CreateCSharpAndJavaCodeDesignerImplementation(&FContext, isJava);
  FServer = CreateCSharpAndJavaCodeDesignerImplementation(&FContext, isJava);
}

void TCSharpAndJavaCodeDesignerInterface::AttributeDelimiters(std::string &terminator, char &quote,
                                                              std::string &listClose, std::string &listOpen) const {
  terminator.clear();
  quote = '"';
  listClose = "]";
  listOpen = "[";
}

std::unique_ptr<TAbstractCodeDesignerInterface> CreateCodeDesigner(int languageCode, uint8_t itemKind) {
  switch (languageCode) {
  case 1:
    return std::make_unique<TBravelBasicCodeDesignerInterface>(itemKind);
  case 2:
  // Codes 2 and 3 share one class, and the comparison with 3 turns on its Java variant.
  case 3:
    return std::make_unique<TCSharpAndJavaCodeDesignerInterface>(itemKind, languageCode == 3);
  }
  return std::make_unique<TDSharpCodeDesignerInterface>(itemKind);
}

// component is taken by value, so its Name can be set below to what each notification needs
// without changing the caller's object.
std::vector<std::pair<std::string, std::string>> ComponentNameChanged(TAbstractCodeDesignerInterface &designer,
                                                                      TDesignedComponent component,
                                                                      std::string_view oldName,
                                                                      std::string_view newName,
                                                                      const std::vector<std::string> &handlers) {
  std::vector<std::pair<std::string, std::string>> renamed;
  if (oldName.empty() && newName.empty())
    return renamed;
  if (oldName.empty()) {
    component.Name = newName;
    designer.ComponentInserted(component, newName);
    return renamed;
  }
  // The caller's component may already carry the new name, but ComponentRenamed compares Name with
  // the root name and needs the old one.
  component.Name = oldName;
  if (newName.empty()) {
    designer.ComponentDeleted(component);
    return renamed;
  }
  designer.ComponentRenamed(component, newName);
  for (const std::string &handler : handlers) {
    // The size test rejects handlers shorter than the old name before the prefix is compared.
    if (handler.size() < oldName.size() || !SameText(std::string_view(handler).substr(0, oldName.size()), oldName))
      continue;
    // Only the prefix changes: with "Edit1" renamed to "NameEdit", "edit1Change" keeps "Change"
    // from position 5 and becomes "NameEditChange".
    std::string name = std::string(newName) + handler.substr(oldName.size());
    // This comparison is exact, so a rename that changes only letter case still goes through.
    if (name == handler)
      continue;
    // Two events sharing a handler rename it once.
    const bool done = std::any_of(renamed.begin(), renamed.end(), [&](const auto &pair) { return pair.first == handler; });
    if (!done)
      designer.RenameMethod(handler, name);
    // Added even for a repeated handler, so each event that holds it gets its own pair although
    // the source was edited once.
    renamed.emplace_back(handler, std::move(name));
  }
  return renamed;
}

void RenameModuleAndClass(std::vector<std::string> &lines, int languageCode, uint8_t itemKind,
                          const std::string &oldModule, const std::string &newModule, const std::string &oldClass,
                          const std::string &newClass) {
  // Declared before the designer so that it is destroyed after it; the designer holds a pointer to
  // this local.
  TLinesEditSource source(lines);
  std::unique_ptr<TAbstractCodeDesignerInterface> designer = CreateCodeDesigner(languageCode, itemKind);
  designer->SetQuiet(true);
  // Must be the old class name, since ComponentRenamed recognises the root by comparing against
  // it.
  designer->SetRootName(oldClass);
  // Only the server side receives lines, so it alone performs the edits, and the browser side is
  // skipped for having none.
  designer->SetServerLines(&source);
  if (oldModule != newModule)
    designer->RenameModule(oldModule, newModule);
  // An empty old class name means there is no root to rename; the module rename above has still
  // been applied.
  if (!oldClass.empty() && oldClass != newClass) {
    TDesignedComponent root;
    root.Name = oldClass;
    root.ClassChain = {oldClass};
    root.IsDocument = true;
    designer->ComponentRenamed(root, newClass);
  }
  // The edits are made through the source object, so its items are copied back to give the caller
  // the result.
  lines = source.Items();
}

} // namespace bravel::editor
