/*
 * Compiles a Pascal script unit to JavaScript, runs it in a QJSEngine and lets script and host
 * call each other. Compile checks a process-wide cache and otherwise runs CompileNow on a worker
 * thread; the resulting TCompiled holds the script text, the line map and the facts the query
 * methods read. TImpl::Start loads the prelude, the script, the external routines and the named
 * host objects into a new engine, and puts the former engine and program back if the script fails
 * to evaluate. The script knows host objects by number: prelude proxies pass the number through
 * TScriptBridge to TImpl, which looks it up in its object table. Calls from the host go through
 * Run, which finds the routine ignoring case, converts the arguments and runs it under a time
 * limit. StartScriptCompiler and SetScriptFolders have to come before the first compile.
 */
#include "platform/script/ScriptEngine.h"

#include "platform/script/Messages.h"
#include "platform/script/NativeRoutines.h"

#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <QCoreApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace bravel::script {

namespace fs = std::filesystem;

// The one QObject an engine hands its QJSEngine: the script's way back to
// the host objects.
class TScriptBridgeTarget {
public:
  virtual ~TScriptBridgeTarget() = default;
  // The prelude branches on this number: 0 is no such member, 1 a property, 2 a method. The id is
  // a key of the implementation's object table.
  virtual int MemberKind(int id, const QString &name) = 0;
  virtual QJSValue Get(int id, const QString &name) = 0;
  virtual QJSValue Set(int id, const QString &name, const QJSValue &value) = 0;
  virtual QJSValue Call(int id, const QString &name, const QJSValue &arguments) = 0;
  virtual QJSValue Global(const QString &name, const QJSValue &arguments) = 0;
  // The index counts the program's accepted external routines from 0, in the order CollectNatives
  // stored them.
  virtual QJSValue External(int index, const QJSValue &arguments) = 0;
};

// The Q_INVOKABLE methods are what the prelude reaches as _BrHost. They only forward: moc does not
// accept Q_OBJECT in a nested class, so the nested TImpl implements TScriptBridgeTarget and the
// QObject stays out here. The target must outlive the bridge, which keeps a reference.
class TScriptBridge : public QObject {
  Q_OBJECT
public:
  explicit TScriptBridge(TScriptBridgeTarget &target) : FTarget(target) {}
  Q_INVOKABLE int memberKind(int id, const QString &name) { return FTarget.MemberKind(id, name); }
  Q_INVOKABLE QJSValue get(int id, const QString &name) { return FTarget.Get(id, name); }
  Q_INVOKABLE QJSValue set(int id, const QString &name, const QJSValue &value) { return FTarget.Set(id, name, value); }
  Q_INVOKABLE QJSValue call(int id, const QString &name, const QJSValue &arguments) {
    return FTarget.Call(id, name, arguments);
  }
  Q_INVOKABLE QJSValue global(const QString &name, const QJSValue &arguments) {
    return FTarget.Global(name, arguments);
  }
  Q_INVOKABLE QJSValue external(int index, const QJSValue &arguments) { return FTarget.External(index, arguments); }

private:
  TScriptBridgeTarget &FTarget;
};

using namespace compiler;
using namespace compiler::model;

namespace {

// Source folders for the compiler, both needed: CompileNow refuses to compile while either is
// empty.
struct TScriptFolders {
  std::string Library;
  std::string Framework;
};
// Read on the compile thread without a lock, so the folders must be set while no compile is
// running.
TScriptFolders &Folders() {
  static TScriptFolders folders;
  return folders;
}

// The program around a script: it only names the script's unit.
constexpr const char *ProgramName = "__BravelScript";

// The unit name becomes a file name and a word of the generated program, so it may hold just
// letters, digits and underscores and must not start with a digit: "Main_2" passes, "2Main" and
// "Main-2" do not. The casts matter because the ctype functions are undefined for negative char
// values.
bool IsIdentifier(const std::string &name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

// Owns the errors reported during a compile so that they can be read after the transaction has
// ended. Warnings are dropped and never stop a script from running.
class TScriptSinkImpl final : public TDiagnosticSink {
public:
  void AddError(std::unique_ptr<TBravelError> error) override { Errors.push_back(std::move(error)); }
  void AddWarning(std::unique_ptr<TBravelError>) override {}
  std::vector<std::unique_ptr<TBravelError>> Errors;
};

// Keeps the generator's output in memory. Scripts are looked up by the name the generator gives
// them; for the line map the last text handed over wins.
class TMemoryScripts final : public codegen::TScriptSink {
public:
  void AddScript(const std::string &name, const std::string &text) override { Scripts[name] = text; }
  void AddLineMap(const std::string &, const std::string &text) override { LineMap = text; }
  std::map<std::string, std::string> Scripts;
  std::string LineMap;
};

// A private folder for one compile, removed with it.
class TTemporaryFolder {
public:
  TTemporaryFolder() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array. FPath stays
    // empty when no folder could be made.
    char name[] = "/tmp/bravel-script-XXXXXX";
    if (const char *made = mkdtemp(name))
      FPath = made;
  }
  ~TTemporaryFolder() {
    // The overload taking an error code reports a failed removal through it instead of throwing,
    // which a destructor must not do.
    std::error_code error;
    if (!FPath.empty())
      fs::remove_all(FPath, error);
  }
  const std::string &Path() const { return FPath; }

private:
  std::string FPath;
};

// What the host may ask about one class. Fields lists the fields of any visibility, Declarations
// just the published fields and properties, and HiddenInherited the names from the class's own
// attribute.
struct TClassFacts {
  std::string Name;
  std::string Parent;
  std::vector<TScriptDeclaration> Declarations;
  std::vector<std::string> Fields;
  std::vector<std::string> HiddenInherited;
};

// A class hides inherited properties by naming them in its attribute
// "Hidden" (a comma text); a published field with the bare attribute
// "Hidden" is a declaration the inspector does not show.
void ReadHiddenNames(TClassDeclaration &cls, TClassFacts &facts) {
  std::string names;
  if (cls.GetAttribute("Hidden", names))
    for (size_t from = 0; from <= names.size();) {
      // The end of the text counts as a last comma. For "Caption, Color" the first turn takes 0 to
      // 7 and continues at 8; the second finds no comma, uses the length 14, trims " Color" and
      // sets from to 15, which ends the loop. Empty pieces are skipped.
      const size_t comma = std::min(names.find(',', from), names.size());
      if (const std::string name = rtl::Trim(names.substr(from, comma - from)); !name.empty())
        facts.HiddenInherited.push_back(name);
      from = comma + 1;
    }
  // Hidden is set by matching declarations to fields by name, so facts.Declarations must be filled
  // before this runs. Properties are not looked at here.
  const TNamedEntityList *fields = cls.GetFields();
  for (TScriptDeclaration &declaration : facts.Declarations)
    for (int32_t f = 0; f < EntityListCount(fields); ++f)
      if (auto *field = EntityAs<TField>(fields->GetItem(f));
          field && rtl::SameText(field->GetName(), declaration.Name) && field->HasAttribute("Hidden"))
        declaration.Hidden = true;
}

// What a compile gives: the script, the map of its unit's lines (script
// line from 0 -> Pascal line from 0) and the declarations of its classes.
struct TCompiled {
  // Text and Lines stay empty when Errors is not. A default-made TCompiled is also the program of
  // an engine that has not started, so look-ups in it find nothing.
  std::string Text;
  std::map<int32_t, int32_t> Lines;
  std::vector<TClassFacts> Classes;
  std::vector<std::string> Enumerations;
  std::vector<std::string> EventTypes;
  std::vector<TScriptEventType> EventSignatures;
  // The event types marked to run on the server.
  std::vector<std::string> ServerEventTypes;
  // The unit's external routines, bound to the engine's library.
  std::vector<TNativeRoutine> Natives;
  std::vector<TScriptError> Errors;
};

std::string TypeNameOf(const TContainerDeclaration *declaration) {
  const TReference *type = declaration->GetTypeReference();
  return type ? type->GetName() : std::string();
}

// The attribute that makes an event's handlers run on the server.
constexpr const char *ServerSideAttribute = "ServerSide";

// A type without a header gives a signature with just the name: no parameters, and not a function.
TScriptEventType SignatureOf(const TFunctionType &type) {
  TScriptEventType signature;
  signature.Name = type.GetName();
  auto *header = EntityAs<TFunctionHeader>(type.GetHeader());
  if (!header)
    return signature;
  signature.IsFunction = header->GetFunctionKind() == TFunctionKind::Function;
  if (signature.IsFunction)
    signature.ResultType = TypeNameOf(header);
  const TNamedEntityList *parameters = header->GetParameters();
  for (int32_t i = 0; i < EntityListCount(parameters); ++i)
    if (auto *parameter = EntityAs<TFunctionParameter>(parameters->GetItem(i))) {
      const uint8_t mode = parameter->GetParameterMode();
      // The number tells how the argument is passed: 2 for const, 1 for var and out, 0 for by
      // value.
      signature.Parameters.push_back({parameter->GetName(), TypeNameOf(parameter),
                                      mode == TFunctionParameter::ModeConst ? 2
                                      : mode == TFunctionParameter::ModeVar || mode == TFunctionParameter::ModeOut
                                          ? 1
                                          : 0});
    }
  return signature;
}

// Works in two passes over the unit's types: the first gathers enumerations and event types, the
// second the classes. A class may have a field whose event type is declared further down, and with
// a single pass that field would be taken for a plain property.
void CollectFacts(TUnit *unit, TCompiled &compiled) {
  TBlock *block = unit ? unit->GetBlock() : nullptr;
  const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  for (int32_t i = 0; i < EntityListCount(types); ++i) {
    TAbstractCodeEntity *type = types->GetItem(i);
    if (auto *enumeration = EntityAs<TEnumeratedTypeDeclaration>(type))
      compiled.Enumerations.push_back(enumeration->GetName());
    else if (auto *event = EntityAs<TFunctionType>(type)) {
      compiled.EventTypes.push_back(event->GetName());
      compiled.EventSignatures.push_back(SignatureOf(*event));
      // The attribute after a procedural type's directives is its header's.
      auto *header = EntityAs<TFunctionHeader>(event->GetHeader());
      if (event->HasAttribute(ServerSideAttribute) || (header && header->HasAttribute(ServerSideAttribute)))
        compiled.ServerEventTypes.push_back(event->GetName());
    }
  }
  // Pascal names ignore case, so a field declared as "tclick" still matches the event type
  // "TClick".
  auto contains = [](const std::vector<std::string> &names, const std::string &typeName) {
    for (const std::string &name : names)
      if (rtl::SameText(name, typeName))
        return true;
    return false;
  };
  // 0 a property, 1 an event, 2 an event run on the server.
  auto kindOf = [&](const TDeclaration &declaration, const std::string &typeName) -> int32_t {
    if (!contains(compiled.EventTypes, typeName))
      return 0;
    // The condition is the whole "or", so either mark is enough: a field without the attribute
    // still gets 2 when its type is in ServerEventTypes, and 1 when neither is marked.
    return declaration.HasAttribute(ServerSideAttribute) || contains(compiled.ServerEventTypes, typeName) ? 2 : 1;
  };
  for (int32_t i = 0; i < EntityListCount(types); ++i) {
    auto *cls = EntityAs<TClassDeclaration>(types->GetItem(i));
    if (!cls)
      continue;
    TClassFacts facts;
    facts.Name = cls->GetName();
    if (const TReference *parent = cls->GetParentReference())
      facts.Parent = parent->GetName();
    const TNamedEntityList *fields = cls->GetFields();
    // Taken whatever the visibility, unlike the declarations below, which need visibility 2
    // (published). The order of Declarations is fields first, then properties, each as declared.
    for (int32_t f = 0; f < EntityListCount(fields); ++f)
      if (auto *field = EntityAs<TField>(fields->GetItem(f)))
        facts.Fields.push_back(field->GetName());
    for (int32_t f = 0; f < EntityListCount(fields); ++f)
      if (auto *field = EntityAs<TField>(fields->GetItem(f)); field && field->GetVisibility() == 2) {
        const std::string typeName = TypeNameOf(field);
        facts.Declarations.push_back({field->GetName(), typeName, kindOf(*field, typeName), false});
      }
    const TNamedEntityList *properties = cls->GetProperties();
    for (int32_t p = 0; p < EntityListCount(properties); ++p)
      if (auto *property = EntityAs<TProperty>(properties->GetItem(p)); property && property->GetVisibility() == 2) {
        const std::string typeName = TypeNameOf(property);
        facts.Declarations.push_back({property->GetName(), typeName, kindOf(*property, typeName), false});
      }
    // Has to follow both loops above, because it marks entries already present in
    // facts.Declarations.
    ReadHiddenNames(*cls, facts);
    compiled.Classes.push_back(std::move(facts));
  }
}

// The dialect's word "external" leaves a routine without a statement
// part, where a routine written with a body has one (an empty "begin end"
// too); an "External" attribute names a script module instead.
bool DeclaredExternal(const TFunctionHeader &header) {
  // The three cases ruled out here are the attribute form, a routine whose body is JavaScript, and
  // a heading without any body.
  if (header.IsExternal() || (header.GetDirectives() & fdJavaScript) || !header.HasBody())
    return false;
  const TBlock *block = header.GetBlock();
  return block && !block->GetBody();
}

// The unit's routines declared external, each with its signature in the
// types a native routine takes; a routine whose signature has another
// type, a var parameter, or that is a method or overloaded, is an error
// at its heading.
void CollectNatives(const TProgramme &programme, TUnit *unit, const std::string &unitName, TCompiled &compiled) {
  // The names the generator gave them, with the options it set.
  TNamingSwitchesScope naming({true, programme.GetObfuscate() != 0});
  TBlock *block = unit ? unit->GetBlock() : nullptr;
  const TNamedEntityList *functions = block ? block->GetFunctions() : nullptr;
  for (int32_t i = 0; i < EntityListCount(functions); ++i) {
    // The heading and its overloads are handled alike, so the count of this list tells each of
    // them whether the name is overloaded.
    std::vector<TFunctionHeader *> headers;
    if (auto *header = EntityAs<TFunctionHeader>(functions->GetItem(i))) {
      headers.push_back(header);
      if (TCodeEntityList *overloads = header->GetOverloads())
        for (int32_t k = 0; k < overloads->GetCount(); ++k)
          if (auto *overload = EntityAs<TFunctionHeader>(overloads->GetItem(k)))
            headers.push_back(overload);
    }
    for (TFunctionHeader *header : headers) {
      if (!DeclaredExternal(*header))
        continue;
      const TSourcePosition at = header->GetSourcePosition();
      std::string refusal;
      // Keeps the first reason, so a routine with several problems gives one error at its heading
      // instead of a series.
      const auto refuse = [&](std::string message) {
        if (refusal.empty())
          refusal = std::move(message);
      };
      TNativeRoutine routine;
      routine.Name = header->GetName();
      // Depends on the naming scope opened at the top: the name must equal the one in the
      // generated script, since Start later puts the native call under exactly this global name.
      routine.ScriptName = codegen::JsIdentifier(header->GetTargetName(false, false));
      if (header->GetOwnerReference() || header->IsMethod())
        refuse(FillInMessage(msg::ExternalMethod, {routine.Name}));
      if (headers.size() > 1)
        refuse(FillInMessage(msg::ExternalOverloaded, {routine.Name}));
      const TFunctionHeader *primary = header->GetPrimaryHeader();
      const TNamedEntityList *parameters = primary->GetParameters();
      for (int32_t p = 0; p < EntityListCount(parameters); ++p) {
        auto *parameter = EntityAs<TFunctionParameter>(parameters->GetItem(p));
        if (!parameter)
          continue;
        const uint8_t mode = parameter->GetParameterMode();
        if (mode == TFunctionParameter::ModeVar || mode == TFunctionParameter::ModeOut)
          refuse(FillInMessage(msg::ExternalVarParameter, {routine.Name, parameter->GetName()}));
        TNativeType type = TNativeType::ntNone;
        const std::string typeName = TypeNameOf(parameter);
        // On a refused type the entry pushed below is still ntNone. That does no harm, because a
        // routine with a refusal is not added to Natives.
        if (!NativeTypeOf(typeName, type))
          refuse(FillInMessage(msg::ExternalTypeRefused,
                               {routine.Name, NativeTypeNames(), typeName.empty() ? "an untyped parameter" : typeName}));
        routine.Parameters.push_back(type);
      }
      // A procedure keeps the default result ntNone.
      if (primary->GetFunctionKind() == TFunctionKind::Function) {
        const std::string typeName = TypeNameOf(primary);
        if (!NativeTypeOf(typeName, routine.Result))
          refuse(FillInMessage(msg::ExternalTypeRefused, {routine.Name, NativeTypeNames(), typeName}));
      }
      if (!refusal.empty())
        compiled.Errors.push_back({unitName, refusal, at.Line + 1, at.StartColumn + 1});
      else
        compiled.Natives.push_back(std::move(routine));
    }
  }
}

// The script unit's entries of the line map.
void ReadLineMap(const std::string &text, const std::string &unitName, std::map<int32_t, int32_t> &lines) {
  // Each entry is a line of four tab-separated columns: script, unit, source line, target line. An
  // entry with source 4 and target 120 for this unit becomes lines[120] = 4; entries of other
  // units are passed over.
  std::istringstream stream(text);
  for (std::string entry; std::getline(stream, entry);) {
    std::istringstream fields(entry);
    std::string script, unit, source, target;
    std::getline(fields, script, '\t');
    std::getline(fields, unit, '\t');
    std::getline(fields, source, '\t');
    std::getline(fields, target, '\t');
    // std::stoi throws on empty text, hence the checks. emplace keeps the first source line when
    // several entries share a target line.
    if (rtl::SameText(unit, unitName) && !source.empty() && !target.empty())
      lines.emplace(std::stoi(target), std::stoi(source));
  }
}

// A folder project that reports no server side whatever its folders hold; CompileNow works on the
// map's browser programme.
class TScriptProject final : public loaders::TFolderProject {
public:
  using TFolderProject::TFolderProject;
  bool HasServerSide() const override { return false; }
};

// Runs on the worker thread, so it does not call OnError: failures come back in Errors for the
// caller to report. The steps depend on each other: write the sources, get the write transaction,
// parse and load the used units, bind, collect the facts, generate, collect the natives. A
// position of 0, 0 means the failure has no place in the source.
TCompiled CompileNow(const std::string &unitName, const std::string &text) {
  TCompiled compiled;
  const TScriptFolders &folders = Folders();
  if (folders.Library.empty() || folders.Framework.empty()) {
    compiled.Errors.push_back({unitName, msg::NoScriptFolders, 0, 0});
    return compiled;
  }
  TTemporaryFolder folder;
  // Binary mode keeps the script's line ends as they are, so that compiler positions fit the
  // caller's text. Each stream is a temporary closed at the end of its statement, so both files
  // are complete before the loader reads them.
  std::ofstream(fs::path(folder.Path()) / (unitName + ".pas"), std::ios::binary) << text;
  std::ofstream(fs::path(folder.Path()) / (std::string(ProgramName) + ".pas"), std::ios::binary)
      << "program " << ProgramName << ";\r\nuses " << unitName << ";\r\nbegin\r\nend.\r\n";
  TScriptProject project(folder.Path(), ProgramName);
  project.SetFrameworkRoot(folders.Framework);
  project.SetSideFolders({folders.Framework + "/server"}, {folders.Library, folders.Framework + "/browser"});
  codegen::TJsGenerationOptions options;
  options.SearchPath = {folders.Library, folders.Framework + "/browser"};
  // Names go into the open project's table when there is one: a table of
  // our own would replace it as the process's current one.
  std::unique_ptr<foundation::TSymbolTable> ownSymbols;
  // Whichever table is used, the map gets a plain pointer to it. ownSymbols is declared before the
  // map and so is destroyed after it.
  foundation::TSymbolTable *symbols = foundation::SymbolTable();
  if (!symbols) {
    ownSymbols = std::make_unique<foundation::TSymbolTable>();
    symbols = ownSymbols.get();
  }
  TSemanticMap map(ProgrammeHooks(ProgramName), symbols);
  TScriptSinkImpl sink;
  TMemoryScripts scripts;
  // One writer at a time in the process: wait for the compiler's.
  const auto start = std::chrono::steady_clock::now();
  TTransactionGuard transaction;
  while (!transaction.Begin(map, TTransactionKind::Write)) {
    // Polls every 2 milliseconds and gives up after 60 seconds. A busy result is an error and is
    // therefore not cached, so a later attempt compiles again.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      compiled.Errors.push_back({unitName, msg::CompilerBusy, 0, 0});
      return compiled;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  try {
    // Sends the diagnostics of loading, binding and generating to the local sink until the try
    // block is left.
    TDiagnosticSinkScope scope(&sink);
    auto *programme = static_cast<TProgramme *>(map.GetBrowserProgramme());
    programme->SetProject(&project);
    {
      // The inner block ends the loader before binding starts, when the unit and the units it uses
      // are loaded.
      loaders::TProgrammeLoader loader(programme, nullptr);
      TUnit *projectUnit = programme->GetProjectUnit();
      projectUnit->SetItemKind(uint8_t(TUnitItemKind::Module));
      loader.ParseUnit(projectUnit);
      loader.LoadUsedUnits(true);
    }
    binder::TProgrammeBinder binder(programme);
    binder.Bind(true);
    // Facts and script are taken from a programme that loaded and bound without errors; otherwise
    // the collected errors are the whole result.
    if (sink.Errors.empty()) {
      CollectFacts(programme->FindUnit(unitName), compiled);
      codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::Both, options, scripts);
      // Comes after generation because it asks for the names the generator has given. It can still
      // add errors, and then the script just generated is discarded below.
      CollectNatives(*programme, programme->FindUnit(unitName), unitName, compiled);
    }
    programme->SetProject(nullptr);
  } catch (const TBravelError &failure) {
    // When the sink already holds errors they are reported in place of the exception. The same
    // errors are appended below, so nothing is lost.
    if (sink.Errors.empty())
      compiled.Errors.push_back({unitName, failure.Message(), failure.Location().Line + 1,
                                 failure.Location().Column + 1});
  } catch (const std::exception &failure) {
    compiled.Errors.push_back({unitName, failure.what(), 0, 0});
  }
  // Placed after the handlers so that the write transaction also ends when a step has thrown;
  // other writers in the process wait for it.
  transaction.End();
  for (const auto &error : sink.Errors) {
    const TCodeLocation &location = error->Location();
    // The error may lie in a unit the script uses. Its own name is kept then, as the position
    // belongs to that unit; an error without a source is put down to the script.
    std::string unit = location.Source.Name;
    compiled.Errors.push_back({unit.empty() ? unitName : unit, error->Message(), location.Line + 1,
                               location.Column + 1});
  }
  if (!compiled.Errors.empty())
    return compiled;
  // The generator's name for the program is expected in lower case: "__bravelscript.js".
  const auto main = scripts.Scripts.find(rtl::LowerCase(ProgramName) + ".js");
  if (main == scripts.Scripts.end()) {
    compiled.Errors.push_back({unitName, "The script's program was not generated", 0, 0});
    return compiled;
  }
  compiled.Text = main->second;
  ReadLineMap(scripts.LineMap, unitName, compiled.Lines);
  return compiled;
}

// Compiled scripts by unit and text: the engines of one script's
// instances share its compile.
std::mutex GCacheLock;
// The cache may be touched only while GCacheLock is held. Entries are shared and const, so an
// engine can go on using a program after its entry has been dropped.
std::vector<std::pair<std::string, std::shared_ptr<const TCompiled>>> &CompileCache() {
  static std::vector<std::pair<std::string, std::shared_ptr<const TCompiled>>> cache;
  return cache;
}

// Compiles on a thread of its own (it may wait for the compiler's writer,
// and this thread may be inside a transaction of its own) while the
// calling thread keeps running the actions handed to it.
std::shared_ptr<const TCompiled> Compile(const std::string &unitName, const std::string &text) {
  // The zero character separates the parts: without it unit "A" with text "Bc" and unit "AB" with
  // text "c" would share a key. It cannot occur in the unit name, which IsIdentifier has checked.
  const std::string key = unitName + '\0' + text;
  {
    std::lock_guard<std::mutex> guard(GCacheLock);
    for (const auto &[known, compiled] : CompileCache())
      if (known == key)
        return compiled;
  }
  // The worker stores the result before it sets the flag, and the waiting thread reads the result
  // only after the join.
  std::atomic<bool> done{false};
  std::shared_ptr<TCompiled> compiled;
  std::thread worker([&] {
    compiled = std::make_shared<TCompiled>(CompileNow(unitName, text));
    done = true;
  });
  while (!done) {
    // Pending actions belong to the main thread. A caller on another thread just sleeps between
    // looks at the flag.
    if (foundation::IsMainThread())
      foundation::ProcessPendingActions();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  // Failures are not kept: a busy compiler or unset folders may be different next time, although
  // unit and text are the same.
  if (compiled->Errors.empty()) {
    std::lock_guard<std::mutex> guard(GCacheLock);
    auto &cache = CompileCache();
    // At 32 entries the one added first goes, however recently it was used. Nothing reorders the
    // list on a hit.
    if (cache.size() >= 32)
      cache.erase(cache.begin());
    cache.emplace_back(key, compiled);
  }
  return compiled;
}

// The engine's own functions, defined before the program: host objects as
// proxies, Self of a script class's method, look-ups ignoring case.
constexpr const char *Prelude = R"JS(
var _BrGlobalObject = this;
// A host failure comes back as {__brError: text} and is thrown here, so
// that the error's stack holds the script's frames.
function _BrChecked(value) {
  if (value != null && typeof value == "object" && typeof value.__brError == "string") throw new Error(value.__brError);
  return value;
}
// A host method's values for the script's var parameters (MakeOutArguments)
// go into the parameters passed by reference, in order.
function _BrOut(args, result) {
  if (result == null || typeof result != "object" || result.__brOut !== true) return result;
  for (var i = 0; i < args.length; i++)
    if (args[i] != null && typeof args[i] == "object" && "v" in args[i]) args[i].v = result[String(i)];
  return undefined;
}
// A member the generator renamed because JavaScript reserves its name
// ("Delete" is written "Delete_") is the host's member of the name.
function _BrName(id, name) {
  if (name.length > 1 && name.charAt(name.length - 1) == "_" && _BrHost.memberKind(id, name) == 0) {
    var bare = name.substring(0, name.length - 1);
    if (_BrHost.memberKind(id, bare) != 0) return bare;
  }
  return name;
}
function _BrMember(id, name) {
  name = _BrName(id, name);
  var kind = _BrHost.memberKind(id, name);
  if (kind == 2) return function () {
    var args = Array.prototype.slice.call(arguments);
    return _BrOut(args, _BrChecked(_BrHost.call(id, name, args)));
  };
  if (kind == 1) return _BrChecked(_BrHost.get(id, name));
  // GetX and SetX of a host property X that has no such methods.
  var prefix = name.substring(0, 3).toLowerCase(), property = name.substring(3);
  if ((prefix == "get" || prefix == "set") && property != "" && _BrHost.memberKind(id, property) == 1)
    return prefix == "get" ? function () { return _BrChecked(_BrHost.get(id, property)); }
                           : function (value) { _BrChecked(_BrHost.set(id, property, value)); };
  return undefined;
}
function _BrHostObject(id) {
  return new Proxy({}, {
    get: function (t, name) {
      if (typeof name != "string") return undefined;
      if (name == "__brId") return id;
      return _BrMember(id, name);
    },
    set: function (t, name, value) { _BrChecked(_BrHost.set(id, _BrName(id, String(name)), value)); return true; }
  });
}
// Self of a script class's methods: the host object, with the script's
// own fields kept between calls: one engine serves one control, so they
// are the program's (its instance variables), whatever object the host
// hands as Self. The fields start at the class's initial values, except
// those the host knows.
var _BrSelfFields = {};
var _BrSelves = {};
var _BrSeeded = {};
function _BrSeed(id, cls) {
  var made = cls ? _BrFind(_BrGlobalObject, "Create_" + cls) : null;
  if (made == null || _BrSeeded[made]) return;
  _BrSeeded[made] = true;
  var initial = _BrGlobalObject[made]();
  if (initial == null || typeof initial != "object") return;
  for (var name in initial)
    if (!(name in _BrSelfFields) && _BrHost.memberKind(id, name) == 0) _BrSelfFields[name] = initial[name];
}
function _BrSelf(id, cls) {
  _BrSeed(id, cls);
  if (_BrSelves[id]) return _BrSelves[id];
  var t = _BrSelfFields;
  return _BrSelves[id] = new Proxy(t, {
    get: function (t, name) {
      if (name in t || typeof name != "string") return t[name];
      if (name == "__brId") return id;
      return _BrMember(id, name);
    },
    set: function (t, name, value) {
      if (typeof name == "string" && !Object.prototype.hasOwnProperty.call(t, name) &&
          _BrHost.memberKind(id, _BrName(id, name)) == 1) _BrChecked(_BrHost.set(id, _BrName(id, name), value));
      else t[name] = value;
      return true;
    }
  });
}
// A field of Self set by the host (the widget's inner controls).
function _BrSetSelfField(name, value) { _BrSelfFields[String(name).toLowerCase()] = value; }
function _BrFind(object, name) {
  var lower = String(name).toLowerCase();
  for (var key in object) if (key.toLowerCase() == lower) return key;
  return null;
}
function _BrGlobal(name, args) { return _BrChecked(_BrHost.global(name, args)); }
// An external routine of the script: a call into the engine's library.
function _BrExternal(index) {
  return function () { return _BrChecked(_BrHost.external(index, Array.prototype.slice.call(arguments))); };
}
// A call whose failure comes back as a value: message and script line.
function _BrInvoke(f, self, args) {
  try {
    return { ok: true, value: f.apply(self, args) };
  } catch (e) {
    var message = e == null ? "" : e.message !== undefined ? e.message : e.Message !== undefined ? e.Message : String(e);
    var stack = e != null && typeof e.stack == "string" ? e.stack : e != null ? e.__brStack : "";
    var at = /file:script:(\d+)/.exec(stack || "");
    var line = at ? Number(at[1]) : e != null && typeof e.lineNumber == "number" ? e.lineNumber : 0;
    return { ok: false, message: String(message), line: line };
  }
}
)JS";

// Fills the first "%s" only; the inserted value is not searched again, and a text without the mark
// comes back unchanged.
std::string Format1(const char *text, const std::string &value) {
  std::string result(text);
  const size_t at = result.find("%s");
  return at == std::string::npos ? result : result.replace(at, 2, value);
}

// Gives -1 for a file that cannot be examined. The count is used just to compare for equality, so
// its unit and epoch do not matter.
int64_t FileTime(const std::string &fileName) {
  std::error_code error;
  const auto time = fs::last_write_time(fileName, error);
  return error ? -1 : int64_t(time.time_since_epoch().count());
}

} // namespace

namespace {
// Carries the results of var parameters to the prelude's _BrOut, which recognises it by "__brOut"
// and reads the values under the names "0", "1" and so on. It is read-only for the script: writes
// are ignored and it has no methods.
class TOutArguments final : public TScriptObject {
public:
  explicit TOutArguments(std::vector<TScriptValue> values) : FValues(std::move(values)) {}
  TMemberKind MemberKind(const std::string &name) const override {
    return name == "__brOut" || Index(name) >= 0 ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    if (name == "__brOut")
      return true;
    const int index = Index(name);
    return index >= 0 ? FValues[size_t(index)] : TScriptValue();
  }
  void SetProperty(const std::string &, const TScriptValue &) override {}
  TScriptValue CallMethod(const std::string &, const std::vector<TScriptValue> &) override { return {}; }

private:
  int Index(const std::string &name) const {
    // At most three digits are accepted, so std::stoi can neither fail nor overflow. With two
    // values "1" gives 1, while "2", "x" and an empty name give -1.
    if (name.empty() || name.size() > 3 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return -1;
    const int index = std::stoi(name);
    return size_t(index) < FValues.size() ? index : -1;
  }
  std::vector<TScriptValue> FValues;
};
} // namespace

// The values go by argument position, those passed by value included. For a call with arguments 5
// and a var parameter, the values {nothing, 7} put 7 into the second; the first is no reference,
// so its entry is skipped.
std::shared_ptr<TScriptObject> MakeOutArguments(std::vector<TScriptValue> values) {
  return std::make_shared<TOutArguments>(std::move(values));
}

void SetScriptFolders(std::string libraryFolder, std::string frameworkRoot) {
  Folders() = {std::move(libraryFolder), std::move(frameworkRoot)};
}

namespace {
// A tool's or test's application object: QJSEngine needs one.
std::unique_ptr<QCoreApplication> &ToolApplication() {
  static std::unique_ptr<QCoreApplication> application;
  return application;
}
} // namespace

void StartScriptCompiler(const std::string &reservedWordsFolder) {
  // An application that already exists is used as it is. argc and argv are static because
  // QCoreApplication keeps referring to them for its whole life.
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "bravel-scripts";
    static char *argv[] = {name, nullptr};
    ToolApplication() = std::make_unique<QCoreApplication>(argc, argv);
  }
  loaders::UseToolReservedWords(reservedWordsFolder);
  // Makes the calling thread the one Compile recognises as the main thread, so this function has
  // to be called there.
  foundation::RecordMainThread();
  StartSemanticMapCollector();
}

// The collector stops before the application goes. The reset does nothing when the application was
// not made by StartScriptCompiler.
void StopScriptCompiler() {
  StopSemanticMapCollector();
  ToolApplication().reset();
}

// The engine's working state and the host side of the bridge. FObjects shares ownership of what
// the script can reach, so a proxy's object stays alive while its id is in the table.
class TScriptEngine::TImpl final : public TScriptBridgeTarget {
public:
  explicit TImpl(TScriptEngine &owner) : FOwner(owner), FBridge(*this) {}

  TScriptEngine &FOwner;
  // Declared before FEngine and therefore destroyed after it: the engine's global object refers to
  // the bridge.
  TScriptBridge FBridge;
  std::unique_ptr<QJSEngine> FEngine;
  // Never null, so the query methods can read it before any script has started.
  std::shared_ptr<const TCompiled> FProgram = std::make_shared<TCompiled>();
  std::map<int, std::shared_ptr<TScriptObject>> FObjects;
  std::map<std::string, int> FGlobals; // lower-case name -> object
  // The library of the external routines and their addresses in it, by
  // the program's routine index (found on first call).
  std::unique_ptr<TNativeLibrary> FLibrary = std::make_unique<TNativeLibrary>("");
  std::vector<void *> FAddresses;
  // Counts up and does not hand out an id twice, so a proxy left over from a removed object finds
  // nothing instead of somebody else's object.
  int FNextId = 1;
  // How many calls into the script are open, one inside the other; Guard gives a watchdog only to
  // the outermost.
  int FNesting = 0;

  void Report(const std::string &message, int32_t line, int32_t column) {
    if (FOwner.OnError)
      FOwner.OnError({FOwner.FUnitName, message, line, column});
  }

  int AddObject(std::shared_ptr<TScriptObject> object) {
    const int id = FNextId++;
    FObjects[id] = std::move(object);
    return id;
  }
  TScriptObject *Object(int id) {
    const auto found = FObjects.find(id);
    return found == FObjects.end() ? nullptr : found->second.get();
  }

  // An object enters the table under a new id and reaches the script as a proxy for that id. An
  // empty value or a null object pointer becomes null. Converting an object needs a running
  // engine, since the proxy is made by the prelude.
  QJSValue ToJs(const TScriptValue &value) {
    if (std::holds_alternative<bool>(value))
      return QJSValue(std::get<bool>(value));
    if (std::holds_alternative<double>(value))
      return QJSValue(std::get<double>(value));
    if (std::holds_alternative<std::string>(value))
      return QJSValue(QString::fromStdString(std::get<std::string>(value)));
    if (const auto *object = std::get_if<std::shared_ptr<TScriptObject>>(&value); object && *object)
      return FEngine->globalObject().property("_BrHostObject").call({QJSValue(AddObject(*object))});
    return QJSValue(QJSValue::NullValue);
  }
  TScriptValue FromJs(const QJSValue &value) {
    if (value.isBool())
      return value.toBool();
    if (value.isNumber())
      return value.toNumber();
    if (value.isString())
      return value.toString().toStdString();
    if (value.isObject()) {
      // Proxies of host objects and of Self both answer "__brId" with their number, so the script
      // gets back the very object the host handed in. An object without it is passed as its text;
      // undefined and null become the empty value.
      const QJSValue id = value.property("__brId");
      if (id.isNumber()) {
        const auto found = FObjects.find(id.toInt());
        if (found != FObjects.end())
          return found->second;
      }
      return value.toString().toStdString();
    }
    return std::monostate();
  }
  std::vector<TScriptValue> Arguments(const QJSValue &list) {
    std::vector<TScriptValue> arguments;
    const int length = list.property("length").toInt();
    for (int i = 0; i < length; ++i)
      arguments.push_back(FromJs(list.property(quint32(i))));
    return arguments;
  }

  // Host failures reach the script as errors it may catch (thrown by the
  // prelude's _BrChecked).
  template <class F> QJSValue Guarded(F &&body) {
    // A C++ exception must not unwind through the JavaScript engine's frames, so it ends here and
    // travels on as an ordinary value that the prelude checks.
    try {
      return body();
    } catch (const std::exception &failure) {
      QJSValue error = FEngine->newObject();
      error.setProperty("__brError", QString::fromStdString(failure.what()));
      return error;
    }
  }

  int MemberKind(int id, const QString &name) override {
    TScriptObject *object = Object(id);
    return object ? int(object->MemberKind(name.toStdString())) : 0;
  }
  QJSValue Get(int id, const QString &name) override {
    return Guarded([&] {
      TScriptObject *object = Object(id);
      return object ? ToJs(object->GetProperty(name.toStdString())) : QJSValue();
    });
  }
  QJSValue Set(int id, const QString &name, const QJSValue &value) override {
    return Guarded([&] {
      // A write to an object no longer in the table is dropped. Get and Call likewise give
      // undefined for such an id.
      if (TScriptObject *object = Object(id))
        object->SetProperty(name.toStdString(), FromJs(value));
      return QJSValue();
    });
  }
  QJSValue Call(int id, const QString &name, const QJSValue &arguments) override {
    return Guarded([&] {
      TScriptObject *object = Object(id);
      return object ? ToJs(object->CallMethod(name.toStdString(), Arguments(arguments))) : QJSValue();
    });
  }
  QJSValue Global(const QString &name, const QJSValue &arguments) override {
    return Guarded([&] {
      // A function of the library is a method of the global object
      // "ScriptGlobalObject", or "GetBravelIDE" of its own name.
      for (const char *holder : {"scriptglobalobject", "getbravelide"}) {
        // The holders are tried in this order, and the first one that has a method of the name
        // gets the call. A missing holder is passed over; when none fits, the script receives
        // null.
        const auto found = FGlobals.find(holder);
        if (found == FGlobals.end())
          continue;
        TScriptObject *object = Object(found->second);
        if (object && object->MemberKind(name.toStdString()) == TScriptObject::TMemberKind::mkMethod)
          return ToJs(object->CallMethod(name.toStdString(), Arguments(arguments)));
      }
      return QJSValue(QJSValue::NullValue);
    });
  }

  QJSValue External(int index, const QJSValue &arguments) override {
    return Guarded([&] {
      const std::vector<TNativeRoutine> &natives = FProgram->Natives;
      if (index < 0 || size_t(index) >= natives.size())
        return QJSValue();
      const TNativeRoutine &routine = natives[size_t(index)];
      // Start and SetLibraryPath empty the list, and this gives it one slot per routine again.
      // Later calls find the size right and keep the addresses already looked up.
      FAddresses.resize(natives.size(), nullptr);
      void *&address = FAddresses[size_t(index)];
      // When the routine is not found, Find throws before the slot is set. The script gets an
      // error it can catch, and the next call looks again.
      if (!address)
        address = FLibrary->Find(routine.Name);
      return ToJs(CallNative(address, routine, Arguments(arguments)));
    });
  }

  void SetLibraryPath(const std::string &path) {
    // An unchanged path keeps the open library and the found addresses. With a new path the
    // addresses have to go, as they point into the library being replaced.
    if (path == FLibrary->Path())
      return;
    FAddresses.clear();
    FLibrary = std::make_unique<TNativeLibrary>(path);
  }

  // The Pascal line of a script line (both from 1): the nearest statement
  // of the script's unit at or before it.
  int32_t PascalLine(int32_t scriptLine) const {
    auto at = FProgram->Lines.upper_bound(scriptLine - 1);
    if (at == FProgram->Lines.begin())
      return 0;
    --at;
    return at->second + 1;
  }

  bool Start(const std::string &unitName, const std::string &text) {
    // A failed compile is reported and leaves the running program untouched, since nothing has
    // been replaced yet.
    std::shared_ptr<const TCompiled> compiled = Compile(unitName, text);
    if (!compiled->Errors.empty()) {
      for (const TScriptError &error : compiled->Errors)
        if (FOwner.OnError)
          FOwner.OnError(error);
      return false;
    }
    auto engine = std::make_unique<QJSEngine>();
    engine->globalObject().setProperty("_BrHost", engine->newQObject(&FBridge));
    // A QObject without a parent would otherwise belong to the JavaScript engine, which could then
    // delete this member of TImpl.
    QJSEngine::setObjectOwnership(&FBridge, QJSEngine::CppOwnership);
    // The prelude must be in place first, because the script's text may use its functions as soon
    // as it is evaluated.
    engine->evaluate(QString::fromUtf8(Prelude), "prelude", 1);
    // The swap comes before evaluation because the bridge's methods use FEngine and FProgram, and
    // the script's start-up code may already call the host. The former pair waits in the locals
    // until the outcome is known.
    std::swap(FEngine, engine);
    std::swap(FProgram, compiled);
    const QJSValue result = FEngine->evaluate(QString::fromStdString(FProgram->Text), "script", 1);
    if (FEngine->hasError() || result.isError()) {
      const QJSValue error = FEngine->hasError() ? FEngine->catchError() : result;
      // Has to be reported before swapping back, as PascalLine needs the line map of the program
      // that failed.
      Report(error.property("message").toString().toStdString(), PascalLine(error.property("lineNumber").toInt()),
             0);
      std::swap(FEngine, engine);
      std::swap(FProgram, compiled);
      return false;
    }
    // An exception object made by the script keeps where it was made: a
    // thrown object has no stack of its own.
    FEngine->evaluate("if (typeof Create_Exception == 'function') { var _BrCreateException = Create_Exception;"
                      " Create_Exception = function (p) { var e = _BrCreateException(p);"
                      " if (e != null && typeof e == 'object') e.__brStack = new Error().stack; return e; }; }",
                      "prelude", 1);
    // The external routines call into the library.
    FAddresses.clear();
    // The number given to _BrExternal is the routine's place in Natives, by which External finds
    // it again.
    for (size_t i = 0; i < FProgram->Natives.size(); ++i)
      FEngine->globalObject().setProperty(QString::fromStdString(FProgram->Natives[i].ScriptName),
                                          FEngine->globalObject().property("_BrExternal").call({QJSValue(int(i))}));
    // The host objects already named stay named in the new program.
    for (const auto &[name, id] : FGlobals)
      FEngine->globalObject().setProperty(QString::fromStdString(name == "self" ? "Self" : name),
                                          FEngine->globalObject().property("_BrHostObject").call({QJSValue(id)}));
    return true;
  }

  // Calls a function with a watchdog that interrupts it after the limit.
  QJSValue Guard(QJSValue function, const QJSValueList &arguments, bool &interrupted) {
    interrupted = false;
    // A script may call the host, which may run the script again. Such inner calls get no watchdog
    // of their own: the limit set for the outermost call covers the whole chain.
    if (FNesting++ > 0) {
      QJSValue result = function.call(arguments);
      --FNesting;
      return result;
    }
    // The watchdog refers to these locals, which is why it has to be joined before the function
    // returns.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> fired{false};
    QJSEngine *engine = FEngine.get();
    const int32_t limit = FOwner.FTimeLimit;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> guard(lock);
      // The predicate covers both a wake-up without cause and a call that finished before the wait
      // began. Only when the limit passes with finished still false is the engine interrupted;
      // setInterrupted may be called from another thread.
      if (!done.wait_for(guard, std::chrono::milliseconds(limit), [&] { return finished; })) {
        fired = true;
        engine->setInterrupted(true);
      }
    });
    QJSValue result = function.call(arguments);
    {
      std::lock_guard<std::mutex> guard(lock);
      finished = true;
    }
    done.notify_one();
    // After the join no late interrupt can arrive, so the flag can be examined and cleared without
    // hitting a later call.
    watchdog.join();
    --FNesting;
    // The engine stays interrupted until it is told otherwise, and later calls would fail at once.
    // A call that ends just as the limit passes can still count as interrupted.
    if (fired) {
      interrupted = true;
      FEngine->setInterrupted(false);
    }
    return result;
  }

  bool Run(const std::string &routine, const std::vector<TScriptValue> &arguments, TScriptValue *result) {
    if (!FEngine) {
      Report(Format1(msg::RoutineNotFound, routine), 0, 0);
      return false;
    }
    QJSValue global = FEngine->globalObject();
    QJSValue function, self = QJSValue(QJSValue::UndefinedValue);
    // A method of a script class is the routine "Class_Method" of the
    // script, called with Self as its object.
    const size_t dot = routine.find('.');
    // "TMain.Click" becomes "TMain_Click", with "TMain" passed to _BrSelf so that the fields get
    // that class's initial values. Without a host object named Self the method is still called,
    // with undefined as its object.
    std::string name = routine;
    if (dot != std::string::npos) {
      name[dot] = '_';
      const auto selfId = FGlobals.find("self");
      if (selfId != FGlobals.end())
        self = global.property("_BrSelf").call(
            {QJSValue(selfId->second), QJSValue(QString::fromStdString(routine.substr(0, dot)))});
    }
    // _BrFind returns the name as the script spells it, or null when there is none, so the plain
    // property look-up that follows is exact.
    const QJSValue key = global.property("_BrFind").call({global, QString::fromStdString(name)});
    if (key.isString())
      function = global.property(key.toString());
    if (!function.isCallable()) {
      Report(Format1(msg::RoutineNotFound, routine), 0, 0);
      return false;
    }
    QJSValue list = FEngine->newArray(quint32(arguments.size()));
    for (size_t i = 0; i < arguments.size(); ++i)
      list.setProperty(quint32(i), ToJs(arguments[i]));
    bool interrupted = false;
    // The routine is called through _BrInvoke, which turns whatever the script throws into a value
    // with ok, message and line. An error on the engine itself is the exception and is handled
    // separately below.
    const QJSValue outcome = Guard(global.property("_BrInvoke"), {function, self, list}, interrupted);
    if (interrupted) {
      // Takes the pending error off the engine, so that the next call does not find it and fail
      // because of it.
      if (FEngine->hasError())
        FEngine->catchError();
      std::string text(msg::ScriptInterrupted);
      // The message text must contain "%d": with no match the replace would throw
      // std::out_of_range.
      text.replace(text.find("%d"), 2, std::to_string(FOwner.FTimeLimit));
      Report(text, 0, 0);
      return false;
    }
    if (FEngine->hasError() || outcome.isError() || !outcome.property("ok").toBool()) {
      // Both kinds of failure have a "message", but only the value from _BrInvoke has a "line".
      // For an engine error the missing line reads as 0, and PascalLine(0) gives 0, no position.
      const QJSValue error = FEngine->hasError() ? FEngine->catchError() : outcome;
      Report(error.property("message").toString().toStdString(), PascalLine(error.property("line").toInt()), 0);
      return false;
    }
    const QJSValue value = outcome.property("value");
    // The caller's result is written on success only, and may be null when the value is not
    // wanted.
    if (result)
      *result = FromJs(value);
    return true;
  }
};

TScriptEngine::TScriptEngine() : FImpl(std::make_unique<TImpl>(*this)) {}
// Defined here because destroying the implementation needs the complete TImpl.
TScriptEngine::~TScriptEngine() = default;

bool TScriptEngine::Start(const std::string &unitName, const std::string &text) {
  const std::string previous = FUnitName;
  // Set before starting, because Report puts this name on run-time errors. After a failure the
  // former name returns if a program is still running, which a stamp other than 0 shows.
  FUnitName = unitName;
  if (!FImpl->Start(unitName, text)) {
    if (FStamp != 0)
      FUnitName = previous;
    return false;
  }
  // The counter is shared by the engines of the process, so each successful start gets a stamp no
  // other start has. 0 is left for an engine without a program.
  static int64_t stamps = 0;
  FStamp = ++stamps;
  return true;
}

bool TScriptEngine::LoadFile(const std::string &fileName) {
  const std::string unitName = fs::path(fileName).stem().string();
  // Name and time are recorded before any step can fail. Reload therefore does not compile a
  // faulty file again until it changes. Taking the time before reading also lets a later write
  // show up as a change.
  FFileName = fileName;
  FFileTime = FileTime(fileName);
  if (!IsIdentifier(unitName)) {
    if (OnError)
      OnError({unitName, Format1(msg::NotAUnitName, unitName), 0, 0});
    return false;
  }
  std::ifstream stream(fileName, std::ios::binary);
  if (!stream) {
    if (OnError)
      OnError({unitName, Format1(msg::ScriptFileUnreadable, fileName), 0, 0});
    return false;
  }
  std::ostringstream text;
  text << stream.rdbuf();
  return Start(unitName, text.str());
}

bool TScriptEngine::LoadText(const std::string &unitName, const std::string &text) {
  // Text has no file behind it: with the name cleared, Reload just tells whether a program is
  // running.
  FFileName.clear();
  if (!IsIdentifier(unitName)) {
    if (OnError)
      OnError({unitName, Format1(msg::NotAUnitName, unitName), 0, 0});
    return false;
  }
  return Start(unitName, text);
}

bool TScriptEngine::Reload() {
  // An unchanged file answers whether a program is running. A file that vanished has time -1 and
  // is tried once; it is tried again when it comes back. When loading fails the result is false,
  // though the former program goes on.
  if (FFileName.empty() || FileTime(FFileName) == FFileTime)
    return FStamp != 0;
  return LoadFile(FFileName);
}

// The class is found by name, ignoring case. An unknown class and a class without published
// members both give an empty list.
std::vector<TScriptDeclaration> TScriptEngine::ClassDeclarations(const std::string &className) const {
  for (const TClassFacts &facts : FImpl->FProgram->Classes)
    if (rtl::SameText(facts.Name, className))
      return facts.Declarations;
  return {};
}

std::vector<std::string> TScriptEngine::HiddenProperties(const std::string &className) const {
  for (const TClassFacts &facts : FImpl->FProgram->Classes)
    if (rtl::SameText(facts.Name, className))
      return facts.HiddenInherited;
  return {};
}

std::vector<std::string> TScriptEngine::ClassFieldNames(const std::string &className) const {
  for (const TClassFacts &facts : FImpl->FProgram->Classes)
    if (rtl::SameText(facts.Name, className))
      return facts.Fields;
  return {};
}

void TScriptEngine::SetSelfField(const std::string &name, const TScriptValue &value) {
  // Without an engine the value is dropped. The fields live in the prelude of one engine, so the
  // host has to set them again after each successful start.
  if (!FImpl->FEngine)
    return;
  QJSValue global = FImpl->FEngine->globalObject();
  global.property("_BrSetSelfField").call({QJSValue(QString::fromStdString(name)), FImpl->ToJs(value)});
}

std::string TScriptEngine::ClassParentName(const std::string &className) const {
  for (const TClassFacts &facts : FImpl->FProgram->Classes)
    if (rtl::SameText(facts.Name, className))
      return facts.Parent;
  return {};
}

bool TScriptEngine::HasEnumeration(const std::string &name) const {
  for (const std::string &known : FImpl->FProgram->Enumerations)
    if (rtl::SameText(known, name))
      return true;
  return false;
}

bool TScriptEngine::HasEventType(const std::string &name) const {
  for (const std::string &known : FImpl->FProgram->EventTypes)
    if (rtl::SameText(known, name))
      return true;
  return false;
}

// The caller's type is left as it was when the name is not found.
bool TScriptEngine::FindEventType(const std::string &name, TScriptEventType &type) const {
  for (const TScriptEventType &known : FImpl->FProgram->EventSignatures)
    if (rtl::SameText(known.Name, name)) {
      type = known;
      return true;
    }
  return false;
}

void TScriptEngine::SetLibraryPath(const std::string &path) { FImpl->SetLibraryPath(path); }

// The reference points into the current library object and is good only until SetLibraryPath
// replaces it.
const std::string &TScriptEngine::LibraryPath() const { return FImpl->FLibrary->Path(); }

void TScriptEngine::SetGlobalObject(const std::string &name, std::shared_ptr<TScriptObject> object) {
  const int id = FImpl->AddObject(std::move(object));
  // The name is kept in lower case even when no engine exists yet; Start gives the kept objects to
  // each new engine.
  FImpl->FGlobals[rtl::LowerCase(name)] = id;
  if (FImpl->FEngine)
    FImpl->FEngine->globalObject().setProperty(
        QString::fromStdString(name), FImpl->FEngine->globalObject().property("_BrHostObject").call({QJSValue(id)}));
}

void TScriptEngine::RemoveGlobalObject(const std::string &name) {
  const auto found = FImpl->FGlobals.find(rtl::LowerCase(name));
  if (found == FImpl->FGlobals.end())
    return;
  // The object goes first, as its id is read from the entry erased next. Proxies the script still
  // holds then find no object, and their members read as undefined.
  FImpl->FObjects.erase(found->second);
  FImpl->FGlobals.erase(found);
  if (FImpl->FEngine)
    FImpl->FEngine->globalObject().deleteProperty(QString::fromStdString(name));
}

bool TScriptEngine::Run(const std::string &routine, const std::vector<TScriptValue> &arguments,
                        TScriptValue *result) {
  return FImpl->Run(routine, arguments, result);
}

bool TScriptEngine::HasRoutine(const std::string &routine) const {
  if (!FImpl->FEngine)
    return false;
  // Must map names just as Run does, or this would promise routines that Run cannot find. Needing
  // Self makes no difference here.
  std::string name = routine;
  if (const size_t dot = name.find('.'); dot != std::string::npos)
    name[dot] = '_';
  QJSValue global = FImpl->FEngine->globalObject();
  const QJSValue key = global.property("_BrFind").call({global, QString::fromStdString(name)});
  return key.isString() && global.property(key.toString()).isCallable();
}

// The generated JavaScript of the current program, empty before the first start. The reference is
// not to be kept across a later start, which may release that program.
const std::string &TScriptEngine::ScriptText() const { return FImpl->FProgram->Text; }

} // namespace bravel::script

#include "ScriptEngine.moc"
