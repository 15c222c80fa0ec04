// The inline code of the application unit, web methods, tables and queries,
// the generators' shared helpers and the factory that picks a unit's
// generator.
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/codegen/CatalogGenerator.h"

#include "compiler/codegen/InlineMagic.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <cctype>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// Produces Object Pascal source for units that stem from project items and picks the generator for
// each item kind. InstallInlineCodeGenerators stores two kind masks and registers the factory; the
// factory tests a unit's kind against the mask of its side, lets MakeInlineCodeGenerator choose
// the class and wraps the result with MakeInlineMagic. A generator reads its item's data in the
// constructor, and its Write methods later turn that data into uses, declarations, bodies and
// start-up code. The masks are the mutable state the generators' selection shares.
std::atomic<uint32_t> GInstalledKinds{AllInlineItemKinds};
// Bit n of a mask admits item kind n. This mask serves browser programmes; the other one serves
// server programmes and the case of a null programme.
std::atomic<uint32_t> GInstalledBrowserKinds{AllInlineItemKinds};

// The application unit is recognised by name alone: for a project Shop it is ShopVapp, in upper or
// lower case. True also proves that programme, project info and unit are not null, which the
// callers rely on when they dereference them afterwards.
bool IsApplicationUnitOf(const TProgramme *programme, const TUnit *unit) {
  const TProgrammeProject *project = programme ? programme->GetProjectInfo() : nullptr;
  return project && unit && rtl::SameText(unit->GetName(), project->GetName() + "Vapp");
}

// Dereferences the programme and its project without a test, so call it only after
// IsApplicationUnitOf has returned true.
std::string ApplicationClass(const TProgramme *programme) {
  return Quoted(programme->GetProjectInfo()->GetName() + "Vapp");
}

// The conversion of a text to the parameter's type in SetParamValue.
std::string ValueConversion(std::string_view dataType) {
  // Lowered once, so that the comparisons below can use lower-case names and still accept Integer
  // or INTEGER.
  const std::string type = rtl::LowerCase(std::string(dataType));
  if (type == "char")
    return "Copy(Value, 1, 1)";
  // Text that is no integer becomes 0 here, whereas the floating-point branch passes no fallback
  // value to its conversion.
  if (type == "smallint" || type == "integer" || type == "int" || type == "longint")
    return "StrToIntDef(Value, 0)";
  if (type == "boolean" || type == "bool")
    return "StringsEqual(Value,'true') Or StringsEqual(Value,'1')";
  if (type == "single" || type == "real" || type == "double" || type == "extended" || type == "currency")
    return "StrToFloat(Value)";
  if (type == "tdate")
    return "XMLToDate(Value)";
  if (type == "ttime")
    return "XMLToTime(Value)";
  if (type == "tdatetime")
    return "XMLToDateTime(Value)";
  // String and every type name not listed above take the text unconverted, so the generated
  // assignment compiles only where a string can be assigned to that type.
  return "Value";
}

// A default written as code: a number, or a Boolean; anything else would
// be code of the design's author, and is written as nothing.
bool IsValueLiteral(std::string_view text) {
  if (rtl::SameText(text, "true") || rtl::SameText(text, "false"))
    return true;
  // One leading sign is stepped over: "-12.5" is scanned from index 1, a text without a sign from
  // index 0.
  size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  bool digits = false, point = false;
  // "-12.5" passes; "1.2.3" fails at the second point and "1e5" at the letter. A lone "-" or "."
  // gets through the loop but has no digit, so the final result is still false.
  for (; i < text.size(); ++i) {
    // The cast is needed because isdigit is undefined for negative values, which a plain char
    // above 127 can have.
    if (std::isdigit(static_cast<unsigned char>(text[i])))
      digits = true;
    else if (text[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

} // namespace

// A default given in the design wins. Without one, the three numeric types named here give 0 and
// Boolean gives false; other types give an empty text, which SetDefaultValues takes as a sign to
// write no assignment.
std::string TInlineParameter::EffectiveDefault() const {
  if (!DefaultValue.empty())
    return DefaultValue;
  if (rtl::SameText(DataType, "Integer") || rtl::SameText(DataType, "Double") || rtl::SameText(DataType, "Currency"))
    return "0";
  if (rtl::SameText(DataType, "Boolean"))
    return "false";
  return {};
}

std::string Quoted(std::string_view name) { return foundation::QuoteName(name, '"', '"'); }

// Accepts a letter or underscore followed by letters, digits or underscores: "_id1" passes, "1st",
// "a-b" and an empty text do not. The web method code writes parameter names without quotes, so
// this test has to come before it.
bool IsPlainIdentifier(std::string_view text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
    return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return false;
  return true;
}

// Item data

TItemCodeGenerator::TItemCodeGenerator(TProgramme *programme, TUnit *unit) : TInlineCodeGenerator(programme, unit) {
  // Without a programme or unit the data stays at its defaults and FDataRead stays false.
  if (!programme || !unit)
    return;
  // Set before either source is asked, so the data counts as read even when neither of them
  // delivers anything.
  FDataRead = true;
  const uint8_t kind = unit->GetItemKind();
  // A registered data source comes first and ends the search when it returns true. Only when there
  // is none, or it returns false, does the project supply the design text.
  if (TInlineItemDataSource *source = foundation::FindService<TInlineItemDataSource>())
    if (source->ReadItemData(programme, unit->GetName(), kind, FData))
      return;
  if (const TProgrammeProject *project = programme->GetProjectInfo()) {
    // GetComponentData needs this second output, but the generator has no use for it and drops it
    // on return.
    std::vector<std::string> lines;
    project->GetComponentData(unit->GetName(), programme->IsServerSide(), FData.Design, lines);
  }
}

void TItemCodeGenerator::SetProjectItem(const TProgrammeItem &item) { TInlineCodeGenerator::SetProjectItem(item); }

// The programme's side decides whether the error is filed under the server or the browser target.
// It carries the unit's name but a default position, as the fault lies in the item's data and not
// on a source line. Without a programme the message is dropped.
void TItemCodeGenerator::ReportGeneratorError(const std::string &message) const {
  if (!Programme())
    return;
  const std::string unitName = Unit() ? Unit()->GetName() : std::string();
  ReportError(MakeDiagnostic<TGeneratorError>(message, Programme()->IsServerSide() ? TargetServer : TargetBrowser,
                                              unitName, TSourcePosition()));
}

// The application unit, server side

bool TModuleServerCodeGenerator::IsApplicationUnit() const { return IsApplicationUnitOf(Programme(), Unit()); }

// The test of the unit must stay on the left: it guarantees the project pointer that the
// right-hand side dereferences.
void TModuleServerCodeGenerator::WriteUsesSource() {
  if (IsApplicationUnit() && Programme()->GetProjectInfo()->GetVappType() == runtime::TVappType::wvApachePlugIn)
    WriteUses({"SystemServerImpApache2"});
}

void TModuleServerCodeGenerator::WriteDeclarationsSource() {
  if (!IsApplicationUnit())
    return;
  const TProgrammeProject &project = *Programme()->GetProjectInfo();
  WriteLn("Procedure InstantiateProjectVapp;");
  // These two headings are repeated in WriteImplementationSource with the same calling
  // conventions, Stdcall on Windows and Cdecl elsewhere; change both places together.
  WriteLn("Procedure StartupProc();   {$IFDEF MSWINDOWS} Stdcall {$ELSE} Cdecl {$ENDIF};");
  WriteLn("Procedure ShutdownProc();  {$IFDEF MSWINDOWS} Stdcall {$ELSE} Cdecl {$ENDIF};");
  if (project.GetVappType() == runtime::TVappType::wvApachePlugIn) {
    // For a project Shop this gives shop_module. StartupProc passes a name built by the same
    // expression to SetupApacheModule, so the two must stay equal. On Linux the variable also gets
    // a publicname attribute, which the Pascal generator writes as a "public name" clause, fixing
    // the exported symbol.
    const std::string module = rtl::LowerCase(project.GetName()) + "_module";
    WriteLn("Var " + Quoted(module) + " : Module" +
            (rtl::SameText(project.GetTargetPlatform(), "Linux") ? "; ['publicname=" + module + "']" : "") + ";");
  }
}

void TModuleServerCodeGenerator::WriteImplementationSource() {
  if (!IsApplicationUnit())
    return;
  const TProgrammeProject &project = *Programme()->GetProjectInfo();
  const std::string application = ApplicationClass(Programme());
  const runtime::TVappType kind = project.GetVappType();
  WriteLn("Procedure InstantiateProjectVapp;");
  WriteLn("Var");
  WriteLn("    ProjectVapp : " + application + ";");
  WriteLn("Begin");
  // The new object is held only in a local variable; the start-up code that follows works through
  // Vapp instead.
  WriteLn("    ProjectVapp := " + application + ".Create;");
  WriteLn("End;");
  WriteLn("");
  WriteLn("Procedure StartupProc();  {$IFDEF MSWINDOWS} Stdcall {$ELSE} Cdecl {$ENDIF};");
  WriteLn("Begin");
  // Project name and version come from the project's data and end up inside a string literal,
  // hence the call to PascalLiteral.
  WriteLn("    WriteToVappLog(" + PascalLiteral("Loading " + project.GetName() + " [version " + Data().Version + "]...") +
          ");");
  // The handler lines are collected first because both branches below need them, at different
  // indentation and in each case between the creation of the application and its Run.
  std::vector<std::string> events;
  // The outer loop fixes the order of the output to this list, whatever order the data has. Events
  // not named here are left out, as are those with an empty handler.
  for (const char *event : {"OnStart", "OnShutdown", "OnPrintHTML", "OnPrintHTMLHeader", "OnPrintHTMLBodyStart",
                            "OnPrintHTMLBodyEnd", "OnPrintLoadingMessage", "OnBeforeUploadFinalize"})
    for (const auto &[name, handler] : Data().ApplicationEvents)
      if (rtl::SameText(name, event) && !handler.empty())
        events.push_back("Vapp.SetEventHandler(" + PascalLiteral(event) + "," + PascalLiteral(handler) + ");");
  // A stand-alone program creates and runs the application without a test. The other kinds ask
  // Vapp.IsRunning first, so that a further call of StartupProc doesn't create a second
  // application.
  if (kind == runtime::TVappType::wvStandAlone) {
    WriteLn("    InstantiateProjectVapp;");
    for (const std::string &line : events)
      WriteLn("    " + line);
    WriteLn("    Vapp.Run;");
  } else {
    // Stands outside the IsRunning test, so the module record is set up on every call of
    // StartupProc, also when the application already runs.
    if (kind == runtime::TVappType::wvApachePlugIn)
      WriteLn("    SetupApacheModule(" + Quoted(rtl::LowerCase(project.GetName()) + "_module") + ");");
    WriteLn("    If Not Vapp.IsRunning Then ");
    WriteLn("    Begin");
    WriteLn("        InstantiateProjectVapp;");
    for (const std::string &line : events)
      WriteLn("        " + line);
    WriteLn("       Vapp.Run;");
    WriteLn("    End;");
  }
  WriteLn("    WriteToVappLog('Startup Completed');");
  WriteLn("End;");
  WriteLn("");
  WriteLn("Procedure ShutdownProc();  {$IFDEF MSWINDOWS} Stdcall {$ELSE} Cdecl {$ENDIF};");
  WriteLn("Begin");
  // Shutting down goes through Vapp as well, since the object made at start-up has no other
  // variable of the unit that holds it.
  WriteLn("    Vapp.OnTerminate;");
  WriteLn("End;");
}

// The application unit, browser side

bool TModuleBrowserCodeGenerator::IsApplicationUnit() const { return IsApplicationUnitOf(Programme(), Unit()); }

// The application object's class and the application variable live with
// the forms it holds.
void TModuleBrowserCodeGenerator::WriteUsesSource() {
  if (IsApplicationUnit())
    WriteUses({"SystemForm"});
}

// Declares the variable which WriteInitializationSource fills. Both methods use the same test, so
// the initialisation code never names an undeclared X.
void TModuleBrowserCodeGenerator::WriteImplementationSource() {
  if (IsApplicationUnit())
    WriteLn("Var X : " + ApplicationClass(Programme()) + ";");
}

void TModuleBrowserCodeGenerator::WriteInitializationSource() {
  if (!IsApplicationUnit())
    return;
  WriteLn("Begin");
  WriteLn("    X := " + ApplicationClass(Programme()) + ".Create;");
  // Here a handler becomes a method reference, as in X."OnEndLoad" := @X."Done"; and not a string
  // as on the server side. It must therefore be a plain identifier, and a handler that is none is
  // skipped.
  for (const char *event : {"OnBeginLoad", "OnEndLoad"})
    for (const auto &[name, handler] : Data().ApplicationEvents)
      if (rtl::SameText(name, event) && IsPlainIdentifier(handler))
        WriteLn("X." + Quoted(event) + " := @X." + Quoted(handler) + ";");
  // Vapp is assigned last, when the object already has its load handlers.
  WriteLn("    Vapp := X;");
  WriteLn("End;");
}

// Web methods, both sides

void TWebMethodCodeGenerator::AddParameterFields() {
  const std::string m = Unit()->GetName();
  // The class may not be found; then no field counts as present and every well-named parameter is
  // passed to AddField.
  TClassDeclaration *type = FindClass(m);
  for (const TInlineParameter &parameter : Data().Parameters) {
    // Names that are no identifiers are reported with the browser side's
    // implementation.
    if (!IsPlainIdentifier(parameter.Name) || !IsPlainIdentifier(parameter.DataType))
      continue;
    // A field the class already declares keeps its own type; a second one of that name would be a
    // duplicate.
    if (type && type->GetFields() && type->GetFields()->FindByName(parameter.Name))
      continue;
    AddField(m, parameter.Name, parameter.DataType);
  }
}

// Writes no text of its own: the parameters become fields in the unit's model.
void TWebMethodServerCodeGenerator::WriteDeclarationsSource() { AddParameterFields(); }

// Web methods, browser side

void TWebMethodBrowserCodeGenerator::WriteDeclarationsSource() {
  const std::string m = Unit()->GetName();
  AddParameterFields();
  // The third argument selects the routine's kind, as the bodies written later show: 0
  // constructor, 1 destructor, 2 procedure, 3 function with a result type. Each method added here
  // needs its body in WriteImplementationSource, with the same name and parameters.
  AddMethod(m, "Create", 0, {}, fdOverload);
  AddMethod(m, "Destroy", 1, {}, fdOverride);
  AddMethod(m, "SetDefaultValues", 2, {}, fdOverride);
  AddMethod(m, "CreateRequestObject", 3, "TObject", fdOverride);
  AddParameter(AddMethod(m, "ParseResponse", 2, {}, fdOverride), "Response", 0, "TObject");
  TFunctionHeader *setter = AddMethod(m, "SetParamValue", 2, {}, fdOverride);
  AddParameter(setter, "Name", 0, "String");
  AddParameter(setter, "Value", 0, "String");
  // This is a routine of the unit and no member of the class, so it is written as text and not
  // added with AddMethod.
  WriteLn("Function " + Quoted(m + "_") + "(aDestroyOnTerminate : Boolean): " + Quoted(m) + ";");
}

void TWebMethodBrowserCodeGenerator::WriteImplementationSource() {
  const std::string m = Unit()->GetName();
  const std::string qm = Quoted(m);
  const std::vector<TInlineParameter> &parameters = Data().Parameters;
  // All parameters are checked before the first line is written. One bad name or type name
  // therefore yields one error and no implementation at all, not half of one.
  for (const TInlineParameter &parameter : parameters)
    if (!IsPlainIdentifier(parameter.Name) || !IsPlainIdentifier(parameter.DataType)) {
      ReportGeneratorError("The parameter \"" + parameter.Name + "\" of " + m +
                           " needs a plain name and type name");
      return;
    }
  // The server side's fields of the parameters' names: lists and objects
  // are made and freed with the proxy.
  struct TMember {
    std::string Name, Type;
    bool List;
  };
  std::vector<TMember> members;
  // If the web method has no server unit, the member list stays empty and constructor and
  // destructor only call their ancestors.
  if (TUnit *server = TProgramme::FindServerUnit(m)) {
    const TBlock *block = server->GetBlock();
    const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
    TAbstractCodeEntity *found = types ? types->FindByName(m) : nullptr;
    if (auto *type = found ? EntityAs<TClassDeclaration>(found) : nullptr; type && type->GetFields()) {
      const TNamedEntityList *fields = type->GetFields();
      for (int32_t i = 0; i < fields->GetCount(); ++i) {
        auto *field = EntityAs<TField>(fields->GetItem(i));
        if (!field)
          continue;
        // Only fields whose name matches a parameter, ignoring case, are of interest; other fields
        // of the server class are not created by the proxy.
        bool named = false;
        for (const TInlineParameter &parameter : parameters)
          named = named || rtl::SameText(parameter.Name, field->GetName());
        TReference *reference = field->GetTypeReference();
        // The reference is followed to the end of its chain, so the kind tested below is that of
        // the final declaration.
        TCodeEntity *declaration = reference ? reference->GetChainEnd()->GetDeclaration() : nullptr;
        if (!named || !declaration)
          continue;
        // A list needs Init and an object needs Create with its class name. Fields of other kinds,
        // such as numbers and strings, hold their value themselves and are not recorded.
        if (declaration->GetEntityKind() == TEntityKind::DynaListTypeDeclaration)
          members.push_back({field->GetName(), {}, true});
        else if (declaration->GetEntityKind() == TEntityKind::ClassDeclaration)
          members.push_back({field->GetName(), static_cast<TClassDeclaration *>(declaration)->GetName(), false});
      }
    }
  }
  WriteLn("Constructor " + qm + ".Create;");
  WriteLn("Begin");
  WriteLn("    Inherited Create(" + PascalLiteral(m) + ");");
  for (const TMember &member : members)
    WriteLn(member.List ? "    " + Quoted(member.Name) + ".Init;"
                        : "    " + Quoted(member.Name) + " := " + Quoted(member.Type) + ".Create;");
  WriteLn("End;");
  WriteLn("");
  WriteLn("Destructor " + qm + ".Destroy;");
  WriteLn("Begin");
  // The members go before the inherited destructor runs, the reverse of the constructor, which
  // calls its ancestor first.
  for (const TMember &member : members)
    WriteLn("    " + Quoted(member.Name) + ".Free;");
  WriteLn("    Inherited Destroy;");
  WriteLn("End;");
  WriteLn("");
  WriteLn("Procedure " + qm + ".SetDefaultValues;");
  WriteLn("Begin");
  for (const TInlineParameter &parameter : parameters) {
    // A string is assigned even when its default is empty, so SetDefaultValues also resets it. Its
    // text is quoted as a literal and needs no value check.
    if (rtl::SameText(parameter.DataType, "String")) {
      WriteLn("    " + Quoted(parameter.Name) + " := " + PascalLiteral(parameter.DefaultValue) + ";");
      continue;
    }
    const std::string value = parameter.EffectiveDefault();
    // No known default for this type: the field is left as it is.
    if (value.empty())
      continue;
    // An Integer without a default gets 0. A TDate with the default "Now" fails the test: it is
    // reported, its assignment is left out and the loop goes on to the next parameter.
    if (IsValueLiteral(value))
      WriteLn("    " + Quoted(parameter.Name) + " := " + value + ";");
    else
      ReportGeneratorError("The default \"" + value + "\" of " + m + "." + parameter.Name + " is not a value");
  }
  WriteLn("End;");
  WriteLn("");
  WriteLn("Type");
  WriteLn(m + "_Request = Class(TJObject)");
  // Direction is tested by exclusion: "Out" stays out of the request and "In" out of the response,
  // so any other text, such as "InOut", takes part in both. CreateRequestObject must use the same
  // filter, or it would assign fields this class doesn't have.
  for (const TInlineParameter &parameter : parameters)
    if (!rtl::SameText(parameter.InOut, "Out"))
      WriteLn("    " + parameter.Name + " : " + parameter.DataType + ";");
  WriteLn("End; ['External='];");
  WriteLn("");
  WriteLn("Function " + qm + ".CreateRequestObject : TObject;");
  WriteLn("Begin");
  WriteLn("    Result := " + qm + "_Request.Create;");
  for (const TInlineParameter &parameter : parameters)
    if (!rtl::SameText(parameter.InOut, "Out"))
      WriteLn("    " + qm + "_Request(Result)." + parameter.Name + " := " + parameter.Name + ";");
  WriteLn("End;");
  WriteLn("");
  WriteLn("Procedure " + qm + ".ParseResponse(Response : TObject);");
  WriteLn("Begin");
  WriteLn("    Inherited ParseResponse(Response);");
  // Each value is looked up in the response under the parameter's name, in the spelling the design
  // gives it.
  for (const TInlineParameter &parameter : parameters)
    if (!rtl::SameText(parameter.InOut, "In"))
      WriteLn("    " + parameter.Name + " := TArray(Response)[" + PascalLiteral(parameter.Name) + "];");
  WriteLn("End;");
  WriteLn("");
  WriteLn("Procedure " + qm + ".SetParamValue(Name, Value : String);");
  WriteLn("Begin");
  // A case statement needs a branch: a method without parameters sets none.
  if (!parameters.empty()) {
    WriteLn("    Case LowerCase(Name) Of");
    // Labels are lowered like the selector, so "UserId" and "USERID" both reach the branch
    // 'userid'. A name without a branch changes nothing.
    for (const TInlineParameter &parameter : parameters)
      WriteLn(PascalLiteral(rtl::LowerCase(parameter.Name)) + " : " + parameter.Name + " := " +
              ValueConversion(parameter.DataType) + ";");
    WriteLn("    End;");
  }
  WriteLn("End;");
  const std::string shared = Quoted("__" + m);
  WriteLn("Var");
  WriteLn("   " + shared + " : " + qm + "=Nil;");
  WriteLn("");
  WriteLn("Function " + Quoted(m + "_") + "(aDestroyOnTerminate : Boolean): " + qm + ";");
  WriteLn("Begin");
  // A caller passing True gets a fresh object of its own. With False, all callers share one
  // object, created on the first such call and kept in the unit's variable.
  WriteLn("    If aDestroyOnTerminate Then");
  WriteLn("    Begin");
  WriteLn("        Result := " + qm + ".Create;");
  WriteLn("    End");
  WriteLn("    Else");
  WriteLn("    Begin");
  WriteLn("        If " + shared + " = Nil Then");
  WriteLn("           " + shared + " := " + qm + ".Create;");
  WriteLn("        Result := " + shared + ";");
  WriteLn("    End;");
  WriteLn("End;");
  WriteLn("");
}

// The factory

std::unique_ptr<TInlineCodeGenerator> MakeInlineCodeGenerator(TProgramme *programme, TUnit *unit) {
  if (!programme || !unit)
    return nullptr;
  const bool server = programme->IsServerSide();
  const TProgrammeProject *project = programme->GetProjectInfo();
  switch (TUnitItemKind(unit->GetItemKind())) {
  case TUnitItemKind::Table:
    // A browser programme with a server side gets the module generator, which writes code for the
    // application unit alone and thus nothing for an ordinary table. Without a server side the
    // browser needs the table code itself.
    if (!server && project && project->HasServerSide())
      return std::make_unique<TModuleBrowserCodeGenerator>(programme, unit);
    return std::make_unique<TTableQueryCodeGenerator>(programme, unit);
  case TUnitItemKind::Query:
    // Unlike a table, a query gets no code of its own in the browser, whether or not the project
    // has a server side.
    if (!server)
      return std::make_unique<TModuleBrowserCodeGenerator>(programme, unit);
    return std::make_unique<TTableQueryCodeGenerator>(programme, unit);
  case TUnitItemKind::Form:
    if (!server)
      return std::make_unique<TFormBrowserCodeGenerator>(programme, unit);
    return std::make_unique<TFormServerCodeGenerator>(programme, unit);
  case TUnitItemKind::Report: return std::make_unique<TReportCodeGenerator>(programme, unit);
  case TUnitItemKind::WebMethod:
    if (!server)
      return std::make_unique<TWebMethodBrowserCodeGenerator>(programme, unit);
    return std::make_unique<TWebMethodServerCodeGenerator>(programme, unit);
  case TUnitItemKind::Module:
  case TUnitItemKind::Project:
    if (!server)
      return std::make_unique<TModuleBrowserCodeGenerator>(programme, unit);
    return std::make_unique<TModuleServerCodeGenerator>(programme, unit);
  case TUnitItemKind::Widget:
    if (!server)
      return std::make_unique<TWidgetBrowserCodeGenerator>(programme, unit);
    return std::make_unique<TWidgetServerCodeGenerator>(programme, unit);
  // These kinds have no generator; a null result tells the caller so.
  case TUnitItemKind::Generic:
  case TUnitItemKind::Page: return nullptr;
  }
  // Reached when the unit's raw kind byte matches no enumerator, as the cast above doesn't check
  // it.
  return nullptr;
}

namespace {

// Holds no state: each request reads the current masks, so a later installation takes effect for
// the next unit.
class TItemKindGenerators final : public loaders::TInlineGeneratorFactory {
public:
  std::unique_ptr<loaders::TInlineCodeGenerator> MakeGenerator(TProgramme *programme, TUnit *unit) override {
    const bool browser = programme && !programme->IsServerSide();
    const uint32_t kinds = browser ? GInstalledBrowserKinds.load() : GInstalledKinds.load();
    // With the mask 4 and kind 2, 4 >> 2 & 1 is 1 and the kind is admitted. The & 31 keeps the
    // shift within the mask's 32 bits, where a larger one would be undefined; kind 35 would thus
    // test bit 3.
    if (!unit || !(kinds >> (unit->GetItemKind() & 31) & 1))
      return nullptr;
    std::unique_ptr<TInlineCodeGenerator> generator = MakeInlineCodeGenerator(programme, unit);
    return generator ? MakeInlineMagic(std::move(generator)) : nullptr;
  }
};

// Registered by address, so it needs static storage to outlast the installation call.
TItemKindGenerators GGenerators;

} // namespace

// The masks are stored before the factory is registered, so whoever finds it through the registry
// already sees the kinds chosen here. A repeated call replaces both masks.
void InstallInlineCodeGenerators(uint32_t itemKinds, uint32_t browserItemKinds) {
  GInstalledKinds.store(itemKinds);
  GInstalledBrowserKinds.store(browserItemKinds);
  foundation::RegisterService<loaders::TInlineGeneratorFactory>(&GGenerators);
}

} // namespace bravel::compiler::codegen
