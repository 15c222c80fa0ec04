// Web methods and web actions.
#include "designers/WebMethod.h"

#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "project/ItemEditorHost.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "platform/rtl/SysUtils.h"
#include "designers/DesignedForm.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::designers {

namespace {

// Models calls to named actions and the project item that describes a web method. An action copies
// its description and parameters from a definition supplied by the action library, and can then be
// rendered as a statement in one of several languages. The web method's parameters and its two
// texts are loaded from the record's header into the designer frame, edited there and written back
// in two steps: the frame saves the parameters, the item the texts. While the editor is open, the
// item's getters answer from the frame, including edits not yet saved; otherwise they read the
// header.
constexpr int WebMethodImageIndex = 14;
constexpr const char *FastLookup = "FastLookup";

// Two characters are the minimum, so that a lone "[" is not taken as both ends of a pair. "[]"
// counts as an expression, and an empty one once its brackets are stripped.
bool IsExpression(const std::string &value) { return value.size() >= 2 && value.front() == '[' && value.back() == ']'; }

std::unique_ptr<foundation::TWebParameter> CopyOf(const foundation::TWebParameter &parameter) {
  return foundation::CloneWebParameter(parameter);
}

} // namespace

// The base library knows no actions. Callers must therefore handle nullptr, as Refresh does by
// keeping the description it already has.
TWebActionDefinition *TWebActionLibrary::FindAction(const std::string &actionName) {
  (void)actionName;
  return nullptr;
}

void TWebActionLibrary::PrepareValues(TWebActionDefinition &definition, const void *owner) {
  (void)definition, (void)owner;
}

char TWebActionLibrary::QuoteChar(int language) { return language == wlPascal ? '\'' : '"'; }

// The result goes between the quotes that QuoteChar gives for the same language; the caller adds
// them.
std::string TWebActionLibrary::EscapeText(const std::string &text, int language) {
  std::string result;
  const char quote = QuoteChar(language);
  for (const char c : text) {
    if (language == wlPascal || language == wlBasic) {
      // Pascal and Basic escape a quote by doubling it and have no backslash escapes: it's becomes
      // it''s in Pascal, while backslashes and line breaks pass through unchanged.
      if (c == quote)
        result += quote;
      result += c;
      continue;
    }
    switch (c) {
    case '"':
      result += "\\\"";
      break;
    case '\\':
      result += "\\\\";
      break;
    case '\n':
      result += "\\n";
      break;
    case '\r':
      result += "\\r";
      break;
    case '\t':
      result += "\\t";
      break;
    default:
      result += c;
    }
  }
  return result;
}

bool TWebActionLibrary::SubItemCode(const foundation::TWebParameter &parameter, const std::string &value,
                                    int language, std::string &code) {
  (void)parameter, (void)value, (void)language, (void)code;
  // False tells GetStatement to write the value as a quoted literal instead of using the code
  // argument.
  return false;
}

TWebActionLibrary &WebActionLibrary() {
  // Stands in when no library is registered, so callers always get a reference. The service is
  // looked up on each call, so a library registered later takes over at once.
  static TWebActionLibrary fallback;
  TWebActionLibrary *library = foundation::FindService<TWebActionLibrary>();
  return library ? *library : fallback;
}

void TWebAction::SetActionName(const std::string &name) {
  // Setting the same name again must not reach Refresh, which would discard the parameter values
  // already entered.
  if (name == FActionName)
    return;
  FActionName = name;
  Refresh(false);
}

void TWebAction::SetOwner(const void *owner) {
  FOwner = owner;
  // The name has not changed, so the values stay; only what the definition offers for the new
  // owner is brought up to date.
  Refresh(true);
}

void TWebAction::Refresh(bool keepValues) {
  TWebActionDefinition *definition = WebActionLibrary().FindAction(FActionName);
  // An unknown action keeps its earlier description and code class, but when values are not kept
  // its parameters are still cleared below.
  if (definition) {
    Description = definition->Description;
    CodeClass = definition->CodeClass;
    Category = definition->Category;
    UnitIdentifier = definition->UnitIdentifier;
  }
  if (!keepValues) {
    // Depends on the CodeClass just taken from the definition, so it must follow that assignment.
    // Classes other than 0 and 1 leave CallKind as it was.
    if (CodeClass == 0)
      CallKind = 0;
    else if (CodeClass == 1)
      CallKind = 3;
    Parameters.Clear();
  }
  if (definition) {
    // Has to run before the parameters are loaded, because loading copies the definition's value
    // lists and would otherwise miss what the library prepares for this owner.
    WebActionLibrary().PrepareValues(*definition, FOwner);
    LoadParameters(*definition, keepValues);
  }
}

void TWebAction::LoadParameters(const TWebActionDefinition &definition, bool keepValues) {
  if (keepValues) {
    // Only descriptions and offered values are refreshed, matched by name. A parameter the
    // definition no longer has stays as it is, and one it has gained is not added.
    for (int i = 0; i < Parameters.Count(); ++i) {
      foundation::TWebParameter *parameter = Parameters[i];
      if (parameter->ParamKind() != foundation::wpkMethod)
        continue;
      if (const foundation::TWebParameter *source = definition.Parameters.FindByName(parameter->Name())) {
        parameter->SetDescription(source->Description());
        parameter->ParamValues().Assign(source->ParamValues());
      }
    }
    return;
  }
  Parameters.Clear();
  for (int i = 0; i < definition.Parameters.Count(); ++i) {
    const foundation::TWebParameter &source = *definition.Parameters[i];
    auto parameter = std::make_unique<foundation::TWebParameter>();
    // Set outright whatever the source's kind, because GetParameter, GetStatement and the refresh
    // above pass over parameters of other kinds.
    parameter->SetParamKind(foundation::wpkMethod);
    parameter->SetName(source.Name());
    parameter->SetDescription(source.Description());
    // A default is set only where the definition has one, so a parameter without a default is not
    // given an explicit empty one.
    if (source.DefaultValueSet())
      parameter->SetDefaultValue(source.DefaultValue());
    parameter->SetInOut(source.InOut());
    parameter->SetDataType(source.DataType());
    parameter->ParamValues().Assign(source.ParamValues());
    parameter->SubItems().Assign(source.SubItems());
    parameter->SetHasSubItems(source.HasSubItems());
    parameter->SetDisplayValue(source.DisplayValue());
    Parameters.Add(std::move(parameter));
  }
}

void TWebAction::AssignFromDefinition(const TWebActionDefinition &definition) {
  FActionName = definition.ActionName;
  Label.clear();
  Description = definition.Description;
  Category = definition.Category;
  UnitIdentifier = definition.UnitIdentifier;
  // Replaces the whole parameter list, so values entered for the previous action are gone
  // afterwards.
  LoadParameters(definition, false);
}

std::unique_ptr<TWebAction> TWebAction::Clone() const {
  auto copy = std::make_unique<TWebAction>(FOwner);
  // The fields are copied directly instead of through SetActionName, whose Refresh would load the
  // definition's parameters in place of this action's own.
  copy->FActionName = FActionName;
  copy->Label = Label;
  copy->UnitIdentifier = UnitIdentifier;
  copy->CodeClass = CodeClass;
  copy->CallKind = CallKind;
  copy->Description = Description;
  copy->Category = Category;
  for (int i = 0; i < Parameters.Count(); ++i)
    copy->Parameters.Add(CopyOf(*Parameters[i]));
  return copy;
}

// Here n counts method parameters only, not positions in the list. With a method, a data source
// and another method parameter, n = 1 gives the third entry. A negative or too large n gives
// nullptr.
foundation::TWebParameter *TWebAction::GetParameter(int n) const {
  for (int i = 0; i < Parameters.Count(); ++i)
    if (Parameters[i]->ParamKind() == foundation::wpkMethod && n-- == 0)
      return Parameters[i];
  return nullptr;
}

std::string TWebAction::GetStatement(int language, bool stripBrackets, bool argumentsOnly) const {
  TWebActionLibrary &library = WebActionLibrary();
  const char quote = library.QuoteChar(language);
  std::string arguments;
  bool any = false;
  for (int i = 0; i < Parameters.Count(); ++i) {
    const foundation::TWebParameter &parameter = *Parameters[i];
    if (parameter.ParamKind() != foundation::wpkMethod)
      continue;
    // Values that are neither expressions nor of a string type, such as numbers, go into the
    // statement exactly as stored.
    std::string value = parameter.DefaultValue();
    if (IsExpression(value)) {
      if (stripBrackets)
        value = value.substr(1, value.size() - 2);
    } else if (parameter.IsStringType()) {
      // A literal text keeps its brackets: only an enclosing pair marks an
      // expression.
      std::string code;
      // The library gets the first say on a parameter with sub-items; its code is inserted without
      // quotes, and its refusal falls back to a literal.
      if (parameter.HasSubItems() && library.SubItemCode(parameter, value, language, code))
        value = code;
      else
        value = quote + library.EscapeText(value, language) + quote;
    }
    arguments += (any ? ", " : "") + value;
    any = true;
  }
  if (argumentsOnly)
    return arguments;
  std::string statement = FActionName;
  // Without arguments, C# and Java still need the parentheses: Foo gives "Foo();" there, "Foo;" in
  // Pascal and "Foo" in Basic.
  if (any || language == wlCSharp || language == wlJava)
    statement += "(" + arguments + ")";
  if (language != wlBasic)
    statement += ";";
  return statement;
}

TWebAction *TWebActionList::Add(std::unique_ptr<TWebAction> action) {
  // The list owns the action; the returned pointer is for use only and must not be deleted.
  FItems.push_back(std::move(action));
  return FItems.back().get();
}

void TWebActionList::AddCopiesOf(const TWebActionList &source, uint8_t codeClasses) {
  for (int i = 0; i < source.Count(); ++i) {
    const TWebAction &action = *source.Items(i);
    // Each bit of the mask stands for one code class: 5 (binary 101) takes classes 0 and 2.
    // Classes from 8 up have no bit in the mask and are left out.
    if (action.CodeClass < 8 && (codeClasses & (1u << action.CodeClass)))
      Add(action.Clone());
  }
}

void ReadWebMethodParameters(foundation::TBRMemIniStream &header, foundation::TWebParameterList &list,
                             std::string *kindWord) {
  list.Clear();
  // The word found first decides for the whole header: with a "WebServices" section present, the
  // other two are not read.
  const std::string kind = header.SectionExists("WebServices") ? "WebService"
                           : header.SectionExists("WebMacros") ? "WebMacro"
                                                               : "WebMethod";
  if (kindWord)
    *kindWord = kind;
  // The count's key is the same under every word. "WebMacros" with a count of 2 reads the sections
  // "WebMacroParam0" and "WebMacroParam1"; a missing count gives an empty list.
  const int32_t count = header.ReadInteger(kind + "s", "WSParameterCount", 0);
  for (int32_t at = 0; at < count; ++at) {
    auto parameter = std::make_unique<foundation::TWebParameter>();
    parameter->LoadFromIni(header, kind + "Param" + std::to_string(at));
    // The paging parameter's old name.
    if (parameter->ParamKind() == foundation::wpkDataSource && parameter->Name() == "RecordOffset")
      parameter->SetName("StartingOffset");
    list.Add(std::move(parameter));
  }
}

TWebWebMethod::TWebWebMethod(component::TComponent *owner) : TComponent(owner) { ChangeName("WebMethod"); }

void TWebWebMethod::SetName(const std::string &newName) {
  std::string name = newName;
  std::string message;
  if (name.empty() || name.front() != '@') {
    if (!foundation::ValidateIdentifier(name, message, false))
      return;
    // The component checks (duplicates in the owner's tree) refuse by
    // raising; the name stays as it was.
    try {
      foundation::ValidateComponentName(this, name);
    } catch (const std::exception &) {
    }
    return;
  }
  if (foundation::ValidateComponentName(this, name))
    ChangeName(name);
}

void RegisterWebMethodClasses() {
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  // "WebMethod" is registered after its parent "TWebWebMethod", so finding it means both are there
  // and nothing has to be repeated.
  if (registry.FindClass("WebMethod"))
    return;
  component::TClassInfo &design =
      registry.Register<TWebWebMethod>("TWebWebMethod", registry.FindClass("TComponent"), nullptr);
  for (auto field : {&TWebWebMethod::RemoteHost, &TWebWebMethod::WebMethod}) {
    component::TPropertyInfo info;
    info.Name = field == &TWebWebMethod::RemoteHost ? "RemoteHost" : "WebMethod";
    info.Kind = component::TPropertyKind::pkString;
    // The member pointer is captured by value, because the accessors are kept in the registry
    // after this loop has ended.
    info.Get = [field](const component::TPersistent &o) {
      return component::TValue(static_cast<const TWebWebMethod &>(o).*field);
    };
    info.Set = [field](component::TPersistent &o, const component::TValue &v) {
      static_cast<TWebWebMethod &>(o).*field = std::get<std::string>(v);
    };
    info.Stored = [field](const component::TPersistent &o) {
      // An empty text counts as not stored.
      return !(static_cast<const TWebWebMethod &>(o).*field).empty();
    };
    design.AddProperty(std::move(info));
  }
  const component::TClassInfo &runTime = registry.Register<WebMethod>(
      "WebMethod", &design, [](component::TComponent *owner) -> component::TPersistent * { return new WebMethod(owner); });
  controls::WebControlFactory().RegisterControl(runTime, nullptr, false, false, 0);
  controls::HideProperties("TWebWebMethod", {"Name"});
}

TWebMethodDesignerFrame::TWebMethodDesignerFrame(project::TBRProjectItem &item)
    : TItemEditorFrame("WebMethod"), FItem(item) {
  Design.SetName(item.GetName());
}

void TWebMethodDesignerFrame::LoadFromRecord() {
  foundation::TXMLIniFile *header = FItem.Data->GetHeader();
  // Everything is reset before the header is looked at, so a record without one shows an empty
  // method, not the values of an earlier load.
  Parameters.Clear();
  Design.RemoteHost.clear();
  Design.WebMethod.clear();
  KindWord = "WebMethod";
  if (header) {
    ReadWebMethodParameters(*header, Parameters, &KindWord);
    Design.RemoteHost = header->ReadString(FastLookup, "RemoteHost", "");
    Design.WebMethod = header->ReadString(FastLookup, "WebMethod", "");
  }
  if (OnLoaded)
    OnLoaded();
}

bool TWebMethodDesignerFrame::SaveToRecord() {
  // What the grid refuses stays out of the record.
  EndEdit();
  foundation::TXMLIniFile *header = FItem.Data->GetHeader();
  if (!header)
    return false;
  // The parameters go under the current word; the sections of the older
  // words (and of a longer list, up to 101 of them) go.
  for (const char *word : {"WebService", "WebMacro", "WebMethod"}) {
    // Sections under older words must not survive the save: reading prefers "WebServices", then
    // "WebMacros", and would take such a leftover over the parameters written below.
    header->EraseSection(std::string(word) + "s");
    for (int at = 0; at <= 100; ++at)
      if (header->SectionExists(word + std::string("Param") + std::to_string(at)))
        header->EraseSection(word + std::string("Param") + std::to_string(at));
  }
  KindWord = "WebMethod";
  int32_t written = 0;
  for (int i = 0; i < Parameters.Count(); ++i) {
    // A parameter without a name is not kept.
    if (rtl::Trim(Parameters[i]->Name()).empty())
      continue;
    // The number advances only for parameters that are written, so the sections stay gapless.
    // Names A, blank and B give Param0 for A, Param1 for B and a count of 2, which the reader
    // relies on.
    Parameters[i]->SaveToIni(*header, "WebMethodParam" + std::to_string(written++));
  }
  header->WriteInteger("WebMethods", "WSParameterCount", written);
  return true;
}

TWebMethodEditor::TWebMethodEditor(project::TBRProjectItem &item) : TProjectItemEditor(item) {
  AddFrame(std::make_unique<TWebMethodDesignerFrame>(item)).Visible = true;
  // The code views beside it, as the code-view layer adds them.
  if (TDesignedItemViews *views = foundation::FindService<TDesignedItemViews>())
    views->AddWebMethodCodeFrames(*this);
}

TWebMethodDesignerFrame *TWebMethodEditor::DefaultFrame() const {
  // Finds the frame by the name its constructor passes to the base, so the two strings must agree;
  // nullptr if there is no such frame.
  return dynamic_cast<TWebMethodDesignerFrame *>(FindFrame("WebMethod"));
}

bool TWebMethodEditor::QueryCloseSaveAction() {
  if (!TProjectItemEditor::QueryCloseSaveAction())
    return false;
  // With this action the pending edit is not committed, so an entry the grid would refuse cannot
  // hold up the close.
  if (CloseAction == 1)
    return true;
  TWebMethodDesignerFrame *frame = DefaultFrame();
  // Ending the edit commits the entry in progress. If the grid refuses it, the editor stays open
  // and the host, where there is one, is told.
  if (!frame || frame->EndEdit())
    return true;
  // The next close asks again.
  CloseAction = 2;
  if (project::TItemEditorHost *host = project::ItemEditorHost())
    host->SendItemEvent(project::ie::CloseRefused, &Item);
  return false;
}

TBRWebMethod::TBRWebMethod(project::TBRProject *project, std::string name)
    : TBRProjectItem(project, std::move(name)) {
  Kind = project::ikWebMethod;
  ImageIndex = WebMethodImageIndex;
}

void TBRWebMethod::CreateEditor(component::TComponent *owner) {
  (void)owner;
  // The item owns its editor, so the owner argument has no part in its lifetime.
  Editor = std::make_unique<TWebMethodEditor>(*this);
}

TWebMethodDesignerFrame *TBRWebMethod::DesignerFrame() const {
  auto *editor = dynamic_cast<TWebMethodEditor *>(Editor.get());
  return editor ? editor->DefaultFrame() : nullptr;
}

void TBRWebMethod::SaveToRecord() {
  TBRProjectItem::SaveToRecord();
  foundation::TXMLIniFile *header = Data->GetHeader();
  TWebMethodDesignerFrame *frame = DesignerFrame();
  // With the editor closed the header already holds the current texts, and they are left alone.
  if (!header || !frame)
    return;
  header->WriteString(FastLookup, "RemoteHost", frame->Design.RemoteHost);
  header->WriteString(FastLookup, "WebMethod", frame->Design.WebMethod);
}

std::string TBRWebMethod::GetRemoteHost() {
  // An open editor answers first, so callers see a host that has been typed in but not yet saved.
  if (TWebMethodDesignerFrame *frame = DesignerFrame())
    return frame->Design.RemoteHost;
  foundation::TXMLIniFile *header = Data->GetHeader();
  return header ? header->ReadString(FastLookup, "RemoteHost", "") : std::string();
}

std::string TBRWebMethod::GetWebMethod() {
  if (TWebMethodDesignerFrame *frame = DesignerFrame())
    return frame->Design.WebMethod;
  foundation::TXMLIniFile *header = Data->GetHeader();
  return header ? header->ReadString(FastLookup, "WebMethod", "") : std::string();
}

void TBRWebMethod::GetParameters(foundation::TWebParameterList &list) {
  list.Clear();
  if (TWebMethodDesignerFrame *frame = DesignerFrame()) {
    // Copies are handed out, so a caller may change or keep its list without touching the one
    // being edited.
    for (int i = 0; i < frame->Parameters.Count(); ++i)
      list.Add(CopyOf(*frame->Parameters[i]));
    return;
  }
  if (foundation::TXMLIniFile *header = Data->GetHeader())
    ReadWebMethodParameters(*header, list);
}

} // namespace bravel::designers
