/*
 * Keeps the registrations of script-defined control classes and widgets, and the script engines
 * that serve them. Scripts register themselves through a global object whose calls land in the
 * manager while FCurrentFile names the script being run; outside such a run those calls find no
 * registration. A registration ties a script file to a class, and engines are kept per file: one
 * without a control for registering, and one for each placed control that asks. Compiling a
 * widget's code rebuilds its class and then re-equips its live controls. The last part writes the
 * setup lines of stored controls from the registered properties.
 */
#include "controls/CustomControls.h"

#include "controls/CustomControl.h"
#include "controls/DynamicClasses.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLists.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace bravel::controls {

using component::TClassInfo;

namespace {

// The control factory is given the addresses of these two objects at each registration, so they
// must live as long as the program; at namespace scope they do.
const TDFMObjectClass WidgetObject = DFMObjectClass<TWidgetObject>("TWidgetObject");
const TDFMObjectClass CustomControlObject = DFMObjectClass<TCustomControlObject>("TCustomControlObject");

namespace fs = std::filesystem;
using script::TScriptObject;
using script::TScriptValue;

// The scripts' global object "ScriptGlobalObject": the registration
// functions, the output panel and the lists scripts make.
class TScriptGlobalObject final : public TScriptObject {
public:
  // Holds the manager by reference. The manager creates this object in its constructor and hands
  // it to each engine it makes, so no engine may go on using it after the manager is gone.
  explicit TScriptGlobalObject(TCustomControlsManager &manager) : FManager(manager) {}
  // A name must be in this list to be offered to scripts as a method. A new method needs an entry
  // here and a branch in CallMethod. Names compare without regard to case, as in CallMethod.
  TMemberKind MemberKind(const std::string &name) const override {
    for (const char *method : {"RegisterCustomControl", "RegisterCustomDesignControl", "WriteToOutputPanel",
                               "GetBravelIDE", "TList", "TStringList", "RegisterWidget", "RegisterInternalWidget",
                               "RegisterWidgetAction", "FileExists", "DirectoryExists", "RegisterWidgetDll"})
      if (rtl::SameText(name, method))
        return TMemberKind::mkMethod;
    return TMemberKind::mkNone;
  }
  // The object has methods only: a property read gives an empty value and a write is dropped,
  // without an error to the script.
  TScriptValue GetProperty(const std::string &) override { return {}; }
  void SetProperty(const std::string &, const TScriptValue &) override {}
  // The order of the branches matters. The calls that need no argument come first, then a missing
  // or non-text first argument ends the call with an empty value, so the branches below may read
  // the text freely.
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    const auto *text = arguments.empty() ? nullptr : std::get_if<std::string>(&arguments[0]);
    if (rtl::SameText(name, "GetBravelIDE")) {
      std::shared_ptr<TScriptObject> root = FManager.RootObject ? FManager.RootObject() : nullptr;
      return root ? TScriptValue(root) : TScriptValue();
    }
    if (rtl::SameText(name, "TList"))
      return script::MakeListClass();
    if (rtl::SameText(name, "TStringList"))
      return script::MakeStringListClass();
    if (!text)
      return {};
    // Only places inside the project's and the packages' folders exist
    // for scripts: anything else answers false.
    if (rtl::SameText(name, "FileExists") || rtl::SameText(name, "DirectoryExists")) {
      // An empty path is the answer for a place scripts may not see, so it must be tested before
      // the file system is asked. The error_code overloads turn a failed lookup into false instead
      // of an exception inside the script.
      const std::string path = script::ScriptFilePath(*text);
      std::error_code error;
      return !path.empty() && (rtl::SameText(name, "FileExists") ? fs::is_regular_file(path, error)
                                                                 : fs::is_directory(path, error));
    }
    if (rtl::SameText(name, "WriteToOutputPanel")) {
      if (FManager.OnOutput)
        FManager.OnOutput(*text);
    } else if (rtl::SameText(name, "RegisterWidget") || rtl::SameText(name, "RegisterInternalWidget")) {
      // Both names share one path and differ only in the flag: RegisterWidget offers the widget,
      // RegisterInternalWidget registers it as not offered.
      FManager.RegisterWidget(*text, rtl::SameText(name, "RegisterWidget"));
    } else if (rtl::SameText(name, "RegisterWidgetDll")) {
      FManager.RegisterWidgetDll(*text);
    } else if (rtl::SameText(name, "RegisterWidgetAction")) {
      // The method name is the second argument. Without it, or when it is not text, nothing is
      // registered, so captions and methods stay paired.
      const auto *method = arguments.size() > 1 ? std::get_if<std::string>(&arguments[1]) : nullptr;
      if (method)
        FManager.RegisterWidgetAction(*text, *method);
    } else {
      // What is left are the two registrations of a control class, with offered true only for
      // RegisterCustomDesignControl. Any name added to MemberKind without a branch of its own
      // would end up here and be taken as a class registration.
      FManager.RegisterCustomControl(*text, rtl::SameText(name, "RegisterCustomDesignControl"));
    }
    return {};
  }

private:
  TCustomControlsManager &FManager;
};

// "Gauge.BWG" -> "Gauge".
std::string BaseName(const std::string &file) {
  // Both kinds of slash end the folder part, whatever the platform. The name is cut at its first
  // dot, not its last: "w/Gauge.v2.BWG" gives "Gauge", and ".BWG" gives an empty name, which
  // IsClassName then refuses.
  const size_t slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A class name of the generated code: a letter or "_", then letters,
// digits and "_".
bool IsClassName(const std::string &name) {
  // The character functions are undefined for negative values, hence the casts to unsigned char: a
  // plain char may be negative for bytes above 127.
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Makes text fit inside a single-quoted literal by writing each quote twice: it's becomes it''s.
// The surrounding quotes are the caller's task.
std::string Doubled(const std::string &text) {
  std::string result;
  for (char c : text)
    result += c == '\'' ? std::string("''") : std::string(1, c);
  return result;
}

// Past blanks and comments from at; the end of the text when nothing else
// follows.
size_t SkipBlanks(const std::string &code, size_t at) {
  // Each pass skips one blank or one whole comment, in any of the three comment forms. An unclosed
  // comment sets the position to npos, which ends the loop as it is past the size; the min at the
  // end brings it back to the text's length, so callers can use the result as an index.
  while (at < code.size()) {
    if (std::isspace(static_cast<unsigned char>(code[at]))) {
      ++at;
    } else if (code.compare(at, 2, "//") == 0) {
      at = code.find('\n', at);
    } else if (code[at] == '{') {
      at = code.find('}', at);
      at = at == std::string::npos ? at : at + 1;
    } else if (code.compare(at, 2, "(*") == 0) {
      at = code.find("*)", at);
      at = at == std::string::npos ? at : at + 2;
    } else {
      break;
    }
  }
  return std::min(at, code.size());
}

// Matches a whole word without regard to case: "unit" is found in "Unit Gauge" but not in "units".
// Only the character after the word is checked, so the caller must pass a position where a word
// starts, as SkipBlanks gives.
bool WordAt(const std::string &code, size_t at, std::string_view word) {
  return at + word.size() <= code.size() && rtl::SameText(code.substr(at, word.size()), std::string(word)) &&
         (at + word.size() == code.size() || !(std::isalnum(static_cast<unsigned char>(code[at + word.size()])) ||
                                               code[at + word.size()] == '_'));
}

// A widget's design-time code names the script library without a uses
// clause of its own: the library is added to its interface's uses clause
// on the line of the clause, so lines keep their numbers.
std::string WithScriptLibrary(const std::string &code) {
  // The word "interface" that follows the unit heading.
  size_t at = SkipBlanks(code, 0);
  if (!WordAt(code, at, "unit"))
    return code;
  // The first semicolon after the word ends the unit heading. Code that does not follow the
  // expected shape of unit, name, interface is returned unchanged at each of these tests.
  at = code.find(';', at);
  if (at == std::string::npos)
    return code;
  at = SkipBlanks(code, at + 1);
  if (!WordAt(code, at, "interface"))
    return code;
  at += std::string_view("interface").size();
  // The insertion point stays directly behind "interface" while next runs ahead over blanks and
  // comments. Without a uses clause, "interface type" becomes "interface uses BravelScript; type",
  // with no line break added.
  const size_t next = SkipBlanks(code, at);
  if (!WordAt(code, next, "uses"))
    return code.substr(0, at) + " uses BravelScript;" + code.substr(at);
  // The clause reaches to its semicolon, or to the end of the code when there is none. It is
  // lowered only in this copy, for the search; the returned code keeps its own spelling.
  const size_t end = code.find(';', next);
  std::string clause = code.substr(next, end == std::string::npos ? std::string::npos : end - next);
  std::transform(clause.begin(), clause.end(), clause.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (clause.find("bravelscript") != std::string::npos)
    return code;
  // Inserted as the first name of the clause, so the rest needs no parsing: "uses Forms;" becomes
  // "uses BravelScript, Forms;".
  const size_t afterUses = next + std::string_view("uses").size();
  return code.substr(0, afterUses) + " BravelScript," + code.substr(afterUses);
}

// What the script declares of a class: its published declarations, and
// which of their type names are its enumerations and event types.
void ReadDeclarations(const script::TScriptEngine &engine, const std::string &className,
                      std::vector<TDeclaredProperty> &declarations, std::vector<std::string> &enumerations,
                      std::vector<std::string> &eventTypes) {
  // The declaration is appended first, with an empty event, because FindEventType fills the event
  // of the entry just added. The type lists get one entry per property, so a type used by two
  // properties appears twice. The output vectors are appended to, not cleared.
  for (const script::TScriptDeclaration &declaration : engine.ClassDeclarations(className)) {
    declarations.push_back({declaration.Name, declaration.TypeName, declaration.Kind, declaration.Hidden, {}});
    if (engine.HasEnumeration(declaration.TypeName))
      enumerations.push_back(declaration.TypeName);
    if (engine.FindEventType(declaration.TypeName, declarations.back().Event))
      eventTypes.push_back(declaration.TypeName);
  }
}

// The inspector hides, besides the names given, the class's hidden
// declarations and the inherited properties its script hides.
void HideScriptProperties(const TClassInfo &cls, const script::TScriptEngine &engine,
                          const std::vector<TDeclaredProperty> &declarations, std::vector<std::string> hidden) {
  // Takes the list by value and extends it, so the three sources reach HideProperties in a single
  // call for the class.
  for (const TDeclaredProperty &declaration : declarations)
    if (declaration.Hidden)
      hidden.push_back(declaration.Name);
  for (std::string &name : engine.HiddenProperties(cls.Name()))
    hidden.push_back(std::move(name));
  HideProperties(cls.Name(), std::move(hidden));
}

// The walk starts at the class itself, so a class counts as derived from its own name. The
// comparison is exact, case included.
bool DerivesFrom(const TClassInfo &cls, const char *baseName) {
  for (const TClassInfo *c = &cls; c; c = c->Parent())
    if (c->Name() == baseName)
      return true;
  return false;
}

} // namespace

// Only a ".pas" script has a unit, named after the file: "Gauge.pas" gives "Gauge". A widget's
// ".bwg" file gives an empty name, which HasRunTimeClass reads as no run-time class.
std::string TCustomControlInfo::UnitName() const {
  const std::filesystem::path file(ScriptFile);
  return rtl::SameText(file.extension().string(), ".pas") ? file.stem().string() : std::string();
}

// False for an unknown class, for a script without a unit, and as long as no UnitFound callback is
// installed.
bool TCustomControlsManager::HasRunTimeClass(std::string_view className) const {
  const TCustomControlInfo *info = FindByClassName(className);
  const std::string unit = info ? info->UnitName() : std::string();
  return !unit.empty() && UnitFound && UnitFound(unit);
}

// The registered display name wins, and the class name stands in when it is empty. With neither a
// name nor a class the result is empty.
std::string TCustomControlInfo::GetDisplayName() const {
  return !DisplayName.empty() || !ControlClass ? DisplayName : ControlClass->Name();
}

// Lists candidates in order of preference without looking at the disk. For "/s/Gauge.pas" and
// package folder "/p" these are "/p/Icons/Gauge.ico" and "/s/Gauge.png"; without a package,
// "/s/Gauge.ico" and "/s/Gauge.png". A script with a relative path has no folder to search, so it
// gets the package's icon at most.
std::vector<std::string> TCustomControlInfo::IconFiles(const std::string &packageFolder) const {
  namespace fs = std::filesystem;
  const fs::path script(ScriptFile);
  std::vector<std::string> files;
  if (!packageFolder.empty())
    files.push_back((fs::path(packageFolder) / "Icons" / script.filename().replace_extension(".ico")).string());
  if (!script.is_absolute())
    return files;
  if (packageFolder.empty())
    files.push_back(fs::path(script).replace_extension(".ico").string());
  files.push_back(fs::path(script).replace_extension(".png").string());
  return files;
}

// The first candidate that exists as a regular file wins, so the order of IconFiles decides. Empty
// when none exists.
std::string TCustomControlInfo::FindIconFile(const std::string &packageFolder) const {
  std::error_code error;
  for (const std::string &file : IconFiles(packageFolder))
    if (std::filesystem::is_regular_file(file, error))
      return file;
  return {};
}

// The folder named "Resources" beside the script, whether or not it exists; callers test that
// themselves. Empty for a script with a relative path.
std::string TCustomControlInfo::ResourceFolder() const {
  const std::filesystem::path script(ScriptFile);
  if (!script.is_absolute())
    return {};
  return (script.parent_path() / "Resources").string();
}

// One engine and the control it serves. A null Control marks the file's registration engine, the
// one that RegistrationEngine looks for and that runs the script's registering routine. The
// control is not owned here.
struct TCustomControlsManager::TScripter {
  std::unique_ptr<script::TScriptEngine> Engine;
  TBRCustomControl *Control = nullptr;
};

TCustomControlsManager::TCustomControlsManager()
    : FGlobalObject(std::make_shared<TScriptGlobalObject>(*this)) {}

// Defined here rather than in the class, because destroying the engine lists needs the full
// definition of TScripter, which only this source file has.
TCustomControlsManager::~TCustomControlsManager() = default;

// Output is one line such as "[Gauge] message at Line: 3, Char: 5". Failures caught as exceptions
// come in with 0 for both numbers. Without an OnOutput handler the error is dropped.
void TCustomControlsManager::ScriptError(const std::string &file, const script::TScriptError &error) {
  const std::string name = BaseName(file);
  if (OnOutput)
    OnOutput("[" + name + "] " + error.Message + " at Line: " + std::to_string(error.Line) +
             ", Char: " + std::to_string(error.Column));
}

// Finds or makes the engine of one pair of file and control. An engine that exists is asked to
// reload before it is returned, so each call may bring in changed code. The result stays owned by
// the manager, and ReleaseScripters, ReleaseScripterOf and RemoveInstance end its life.
script::TScriptEngine *TCustomControlsManager::GetInstanceScripter(TBRCustomControl *control,
                                                                   const std::string &file) {
  std::vector<std::unique_ptr<TScripter>> &list = FScripters[file];
  for (const auto &scripter : list)
    if (scripter->Control == control) {
      scripter->Engine->Reload();
      return scripter->Engine.get();
    }
  auto scripter = std::make_unique<TScripter>();
  scripter->Control = control;
  scripter->Engine = std::make_unique<script::TScriptEngine>();
  // The file name is captured by value, since the handler lives as long as the engine and the
  // parameter does not. Handler and global object are set before any code is loaded, so that
  // errors of the load itself are reported.
  scripter->Engine->OnError = [this, file](const script::TScriptError &error) { ScriptError(file, error); };
  scripter->Engine->SetGlobalObject("ScriptGlobalObject", FGlobalObject);
  if (rtl::SameText(fs::path(file).extension().string(), ".bwg")) {
    // A widget's script is its design-time code, kept with the project.
    std::string code;
    // A widget whose code cannot be read still gets an engine, only with nothing loaded into it,
    // and that engine is kept in the list like any other.
    if (FCodeReader && FCodeReader(file, code))
      scripter->Engine->LoadText(BaseName(file), WithScriptLibrary(code));
    // Its external routines call the library its Register routine named.
    if (const TCustomControlInfo *info = RegistrationOf(file))
      scripter->Engine->SetLibraryPath(info->DriverLibrary);
  } else {
    scripter->Engine->LoadFile(file);
  }
  list.push_back(std::move(scripter));
  return list.back()->Engine.get();
}

// Looks up without making anything, unlike GetInstanceScripter: null means that the file has no
// registration engine at the moment.
script::TScriptEngine *TCustomControlsManager::RegistrationEngine(const std::string &file) const {
  const auto found = FScripters.find(file);
  if (found == FScripters.end())
    return nullptr;
  for (const auto &scripter : found->second)
    if (!scripter->Control)
      return scripter->Engine.get();
  return nullptr;
}

// Null for a control whose class has no registration, such as the base class itself. Otherwise the
// control gets its own engine for the script of its class.
script::TScriptEngine *TCustomControlsManager::GetScripterFor(TBRCustomControl &control) {
  const TClassInfo *cls = control.ClassInfo();
  const TCustomControlInfo *info = cls ? FindByClass(*cls) : nullptr;
  if (!info)
    return nullptr;
  return GetInstanceScripter(&control, info->ScriptFile);
}

void TCustomControlsManager::ReleaseScripters(const std::string &file) {
  const auto found = FScripters.find(file);
  if (found == FScripters.end())
    return;
  // The controls must let go of their engines before the list is erased, or they would hold
  // pointers to destroyed engines. The file name is not read after the erase: ReleaseAllScripters
  // passes the key of the very entry that goes.
  for (const auto &scripter : found->second)
    if (scripter->Control)
      scripter->Control->SetScripter(nullptr);
  FScripters.erase(found);
}

void TCustomControlsManager::ReleaseScripterOf(const std::string &file, TBRCustomControl *control) {
  const auto found = FScripters.find(file);
  if (found == FScripters.end())
    return;
  std::vector<std::unique_ptr<TScripter>> &list = found->second;
  // There is one engine per control and file, so the search ends with the first match; returning
  // at once also avoids using the iterator that the erase made invalid. A null control releases
  // the registration engine and leaves those of the placed controls alone.
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->Control == control) {
      if (control)
        control->SetScripter(nullptr);
      list.erase(it);
      return;
    }
}

// Each pass removes the entry it names, so the loop starts again from the beginning until nothing
// is left.
void TCustomControlsManager::ReleaseAllScripters() {
  while (!FScripters.empty())
    ReleaseScripters(FScripters.begin()->first);
}

int TCustomControlsManager::ScripterCount(const std::string &file) const {
  const auto found = FScripters.find(file);
  return found == FScripters.end() ? 0 : int(found->second.size());
}

void TCustomControlsManager::AddInstance(TBRCustomControl *control) { FInstances.push_back(control); }

// The control is on its way out, so it is only compared by address here and not told about the
// loss of its engine. All files are searched, as the control's class is not consulted. A file's
// list may stay behind empty, which ScripterCount reports as 0.
void TCustomControlsManager::RemoveInstance(TBRCustomControl *control) {
  FInstances.erase(std::remove(FInstances.begin(), FInstances.end(), control), FInstances.end());
  // The control's own engine goes with it.
  for (auto &[file, list] : FScripters)
    list.erase(std::remove_if(list.begin(), list.end(), [control](const auto &s) { return s->Control == control; }),
               list.end());
}

// Compares addresses only and never looks into the control, so it may be asked about a pointer
// whose control has already been freed.
bool TCustomControlsManager::IsLiveInstance(const TBRCustomControl *control) const {
  return std::find(FInstances.begin(), FInstances.end(), control) != FInstances.end();
}

bool TCustomControlsManager::LoadFromFolder(const std::string &folder, const std::string &packageID) {
  std::vector<std::string> files;
  std::error_code error;
  if (fs::is_directory(folder, error))
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
      if (it->is_regular_file(error) && rtl::SameText(it->path().extension().string(), ".pas"))
        files.push_back(it->path().string());
  // Directory iteration has no defined order. Sorting makes the order of registration repeatable,
  // and with it which file wins when two of them register the same class name.
  std::sort(files.begin(), files.end());
  SetCurrentPackage(packageID);
  // Each registered class calls Changed. The update bracket gathers these calls into at most one
  // notification after the last file.
  BeginUpdate();
  for (const std::string &file : files) {
    if (rtl::SameText(BaseName(file), "FileUploader"))
      continue;
    // The script's registering calls carry no file name; the manager takes it from here. It has to
    // be set before the engine is made and run, and it is cleared after the loop so that later
    // calls register nothing.
    FCurrentFile = file;
    try {
      script::TScriptEngine *engine = GetScripter(file);
      if (engine->HasRoutine("RegisterCustomControls"))
        engine->Run("RegisterCustomControls");
    } catch (const std::exception &failure) {
      // A script that throws is reported and the loop goes on, so one broken file does not keep
      // the others from registering.
      ScriptError(file, {BaseName(file), failure.what(), 0, 0});
    }
  }
  FCurrentFile.clear();
  EndUpdate();
  ClearCurrentPackage();
  // Tells whether the folder held any script files, not whether one of them registered a class. A
  // missing folder gives false.
  return !files.empty();
}

void TCustomControlsManager::RegisterCustomControl(const std::string &className, bool offered) {
  // A widget's Register routine names its widget only.
  if (!FCurrentFile.empty() && !rtl::SameText(fs::path(FCurrentFile).extension().string(), ".bwg"))
    RegisterControlClass(FCurrentFile, className, offered);
}

// Builds a class from what the script declares and registers it for the control factory. It
// returns false, with nothing changed in the registrations, when the name is no identifier, the
// script gives the class no parent, or the name is taken.
bool TCustomControlsManager::RegisterControlClass(const std::string &file, const std::string &className,
                                                  bool offered) {
  script::TScriptEngine *engine = GetScripter(file);
  const TClassInfo *base = component::TClassRegistry::Instance().FindClass("TBRCustomControl");
  if (!engine || !base || !IsClassName(className) || engine->ClassParentName(className).empty())
    return false;
  // A name is taken when it belongs to a class that was not declared at run time, or to one that
  // still has a registration. A class left known after UnregisterClass passes this test, so its
  // script can be loaded again under the same name.
  if (const TClassInfo *known = component::TClassRegistry::Instance().FindClass(className);
      known && (!known->RuntimeDeclared() || FindByClass(*known)))
    return false;
  std::vector<TDeclaredProperty> declarations;
  std::vector<std::string> enumerations, eventTypes;
  ReadDeclarations(*engine, className, declarations, enumerations, eventTypes);
  // The function passed here makes each new control of the class. The design's root becomes the
  // owner of the control, while the component asked for as owner only decides where
  // PlaceNewControl puts it.
  const TClassInfo &cls = CreateDynamicClass(
      *base, className, declarations, enumerations, eventTypes,
      [](component::TComponent *owner, const TClassInfo &builtClass) -> component::TPersistent * {
        auto *control = new TBRCustomControl(DesignRootOf(owner), &builtClass);
        PlaceNewControl(*control, owner);
        return control;
      });
  HideScriptProperties(cls, *engine, declarations, {});
  WebControlFactory().RegisterControl(cls, &CustomControlObject, false, false, dkForms);
  auto info = std::make_unique<TCustomControlInfo>();
  info->ScriptFile = file;
  info->ControlClass = &cls;
  info->Offered = offered;
  info->PackageID = FCurrentPackage;
  // Events are no properties of the registration: CustomPropsInfo and the
  // setup line leave them out.
  if (const TDynamicClassInfo *built = FindDynamicClassInfo(cls))
    for (const TDynamicProperty &property : built->Properties) {
      if (property.TypeCode == sptEvent)
        continue;
      // Properties and PropertyTypeNames run in parallel: the same index must mean the same
      // property in both, so the skip of events comes before both additions.
      info->Properties.emplace_back(property.Name, property.TypeCode);
      info->PropertyTypeNames.push_back(property.TypeName);
    }
  const fs::path infoFile = fs::path(file).parent_path() / "Control.info";
  std::error_code error;
  // The information file is optional. Without it the package name, publisher and description stay
  // as the new registration has them.
  if (fs::is_regular_file(infoFile, error)) {
    foundation::TXMLIniFile settings(infoFile.string(), "Information", true);
    info->PackageName = settings.ReadString("General", "PackageName", "");
    info->Publisher = settings.ReadString("General", "Publisher", "");
    info->Description = settings.ReadString("General", "Description", "");
  }
  FRegistrations.push_back(std::move(info));
  Changed();
  return true;
}

TCustomControlsManager &CustomControlsManager() {
  static TCustomControlsManager manager;
  return manager;
}

// Only the closing of the outermost bracket notifies, and only when a change came in meanwhile: a
// count of 2 drops to 1 and nothing happens, then to 0 and Changed runs. A call without an open
// bracket is ignored.
void TCustomControlsManager::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangePending)
    Changed();
}

// Inside an update bracket the change is only noted. The flag is cleared before the handler runs,
// so a change made by the handler is noted afresh.
void TCustomControlsManager::Changed() {
  if (FUpdateCount > 0) {
    FChangePending = true;
    return;
  }
  FChangePending = false;
  if (OnChanged)
    OnChanged();
}

// Gives 0 both when no design reader is installed and when the reader fails.
int32_t TCustomControlsManager::ReadRevision(const std::string &file) const {
  std::string xml;
  if (!FDesignReader || !FDesignReader(file, xml))
    return 0;
  return GetWidgetRevision(xml);
}

// Registers a widget under the base name of its file. The script does not run here: its class
// properties, actions and display name come later, when PrepareWidgetScript first finds code.
bool TCustomControlsManager::RegisterWidgetFile(const std::string &file) {
  const std::string className = BaseName(file);
  if (FindByScriptFile(file) || !IsClassName(className))
    return false;
  // The revision first: a design that does not read registers nothing.
  const int32_t revision = ReadRevision(file);
  const TClassInfo &cls = DeclareWidgetClass(className);
  // DeclareWidgetClass can return a class that already existed. It is refused when it is no widget
  // class or already has a registration, so each class keeps a single script file.
  if (!DerivesFrom(cls, "TWidgetControl") || FindByClass(cls))
    return false;
  WebControlFactory().RegisterControl(cls, &WidgetObject, false, false, dkForms);
  auto info = std::make_unique<TCustomControlInfo>();
  info->ScriptFile = file;
  info->ControlClass = &cls;
  info->WidgetRevision = revision;
  info->PackageID = FCurrentPackage;
  FRegistrations.push_back(std::move(info));
  Changed();
  return true;
}

// A file not registered yet is simply registered. For a known one the revision is read again, and
// the script runs again only if it has run before and its code has changed.
void TCustomControlsManager::ReloadWidget(const std::string &file) {
  const auto found = std::find_if(FRegistrations.begin(), FRegistrations.end(),
                                  [&file](const auto &info) { return info->ScriptFile == file; });
  if (found == FRegistrations.end()) {
    RegisterWidgetFile(file);
    return;
  }
  (*found)->WidgetRevision = ReadRevision(file);
  // A widget placed since the project opened runs its current code.
  if (!(*found)->RegisteredCode.empty())
    PrepareWidgetScript((*found)->ControlClass->Name());
  // The iterator must not be used any more at this point: the compile above may serve pending
  // actions, and those may have changed the registrations.
  Changed();
}

// The changeable counterpart of FindByScriptFile. An empty file finds nothing, which is what makes
// a script's registering call without effect when FCurrentFile is not set.
TCustomControlInfo *TCustomControlsManager::RegistrationOf(std::string_view file) {
  for (const auto &info : FRegistrations)
    if (!file.empty() && info->ScriptFile == file)
      return info.get();
  return nullptr;
}

void TCustomControlsManager::RegisterWidget(const std::string &displayName, bool offered) {
  TCustomControlInfo *info = RegistrationOf(FCurrentFile);
  // Only a widget may name itself this way. The same call from a folder's control script is
  // ignored, although that script can have a registration of its own.
  if (!info || !DerivesFrom(*info->ControlClass, "TWidgetControl"))
    return;
  info->DisplayName = displayName;
  info->Offered = offered;
}

void TCustomControlsManager::RegisterWidgetAction(const std::string &caption, const std::string &method) {
  // A widget's, or the class a folder's script registered last.
  TCustomControlInfo *info = nullptr;
  // The loop does not stop at the first match: registrations are appended, so the last match is
  // the newest class of the file. A script that registers two classes must therefore add the
  // actions of the first before it registers the second.
  for (const auto &registration : FRegistrations)
    if (!FCurrentFile.empty() && registration->ScriptFile == FCurrentFile)
      info = registration.get();
  if (!info)
    return;
  info->ActionCaptions.push_back(caption);
  info->ActionMethods.push_back(method);
}

// Connects a widget to a library file in its package. A wrong name or place is reported through
// refuse; a well-formed name whose file is missing gives only false, so the script can test for
// it.
bool TCustomControlsManager::RegisterWidgetDll(const std::string &libraryName) {
  TCustomControlInfo *info = RegistrationOf(FCurrentFile);
  if (!info || !DerivesFrom(*info->ControlClass, "TWidgetControl"))
    return false;
  const auto refuse = [&](const std::string &why) {
    if (OnOutput)
      OnOutput("[" + BaseName(info->ScriptFile) + "] RegisterWidgetDll('" + libraryName + "'): " + why);
    return false;
  };
  const fs::path name(libraryName);
  // The backslash is tested separately, because it is an ordinary character in a path on platforms
  // whose separator is the slash alone.
  if (libraryName.empty() || name.has_parent_path() || libraryName.find('\\') != std::string::npos ||
      libraryName == "." || libraryName == "..")
    return refuse("the name of a library file is expected, without a folder");
  const std::string package = info->PackageID.empty() || !PackageFolder ? std::string() : PackageFolder(info->PackageID);
  if (package.empty())
    return refuse("only a widget of a package installed in the project loads a library, from the package's Dll folder");
  const fs::path folder = fs::path(package) / "Dll", file = folder / name;
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    return false;
  // A link may not lead the library out of the package's folder.
  const fs::path real = fs::weakly_canonical(file, error), inside = fs::weakly_canonical(folder, error);
  // The resolved paths are compared part by part, and the library is inside when all parts of the
  // folder were matched. For the folder "/p/Dll", "/p/Dll/a.dll" passes, while "/p/Dll2/a.dll"
  // differs at the third name, which a plain text prefix test would miss.
  const auto [end, at] = std::mismatch(inside.begin(), inside.end(), real.begin(), real.end());
  if (error || end != inside.end())
    return refuse("the library lies outside the package's Dll folder");
  info->DriverLibrary = file.string();
  // The engine running Register binds its external routines to it too.
  if (script::TScriptEngine *engine = RegistrationEngine(FCurrentFile))
    engine->SetLibraryPath(info->DriverLibrary);
  return true;
}

std::vector<std::string> TCustomControlsManager::GetActionNames(const TBRCustomControl &control) const {
  const TClassInfo *cls = control.ClassInfo();
  const TCustomControlInfo *info = cls ? FindByClass(*cls) : nullptr;
  return info ? info->ActionCaptions : std::vector<std::string>{};
}

// The index is the position in ActionCaptions as GetActionNames returns them; RegisterWidgetAction
// adds to both lists together, so it also finds the method. An index out of range, or a control
// without a registration, gives false.
bool TCustomControlsManager::RunAction(TBRCustomControl &control, int index) {
  const TClassInfo *cls = control.ClassInfo();
  const TCustomControlInfo *info = cls ? FindByClass(*cls) : nullptr;
  if (!info || index < 0 || size_t(index) >= info->ActionMethods.size())
    return false;
  // Registered as "Class.Method" or as the method alone; the control runs
  // its class's method.
  std::string method = info->ActionMethods[size_t(index)];
  // RunScript puts the class name in front itself, so it is taken off here: for the class Gauge,
  // "Gauge.Reset" and "Reset" both run "Gauge.Reset". A name that is nothing but the prefix is
  // left as it is.
  const std::string prefix = cls->Name() + ".";
  if (method.size() > prefix.size() && rtl::SameText(method.substr(0, prefix.size()), prefix))
    method.erase(0, prefix.size());
  // A method the code lacks is reported by the engine ("Routine %s not
  // found").
  if (control.Scripter() && !control.Scripter()->HasRoutine(prefix + method))
    return control.Scripter()->Run(prefix + method);
  return control.RunScript(method);
}

// Runs a widget's registering code when it is needed for the first time or has changed. Code equal
// to RegisteredCode is not run again, and code that is missing or empty leaves the present
// registration in place.
void TCustomControlsManager::PrepareWidgetScript(std::string_view className) {
  const TCustomControlInfo *found = FindByClassName(className);
  if (!found || !DerivesFrom(*found->ControlClass, "TWidgetControl") || !FCodeReader)
    return;
  // Copied, because the registration found here may be gone by the time RegisterWidgetScript still
  // needs the file name.
  const std::string file = found->ScriptFile;
  std::string code;
  if (!FCodeReader(file, code) || code.empty() || code == found->RegisteredCode)
    return;
  RegisterWidgetScript(file, code);
}

// Runs new widget code in steps: reset what Register sets, run it in a fresh registration engine,
// rebuild the class, restore the old values if Register did not succeed, then move the placed
// controls over. The file must not be a reference into the registration, which can disappear
// during the compile.
void TCustomControlsManager::RegisterWidgetScript(const std::string &file, const std::string &code) {
  TCustomControlInfo *info = RegistrationOf(file);
  if (!info)
    return;
  // The code is taken as run even when it fails: it is not compiled again
  // until it changes, and its error is reported once.
  info->RegisteredCode = code;
  // A copy of the whole registration, kept for the restore below. The fields are cleared because
  // Register adds to the action lists: without that, each run would append the actions once more.
  const TCustomControlInfo before = *info;
  info->Offered = false;
  info->DisplayName.clear();
  info->ActionCaptions.clear();
  info->ActionMethods.clear();
  info->DriverLibrary.clear();
  // Only the registration's engine is made again here: the placed
  // controls keep theirs until the new code compiles.
  ReleaseScripterOf(file, nullptr);
  FCurrentFile = file;
  bool registered = false, compiled = false;
  try {
    script::TScriptEngine *engine = GetScripter(file);
    // The compile and the registration are judged apart. A stamp of 0 means there is no compiled
    // program, so nothing is run. Code that compiles but has no Register routine, or whose
    // Register fails, still gives the class new properties while the old name and actions return.
    compiled = engine->Stamp() != 0;
    registered = compiled && engine->HasRoutine("Register") && engine->Run("Register");
  } catch (const std::exception &failure) {
    ScriptError(file, {BaseName(file), failure.what(), 0, 0});
  }
  FCurrentFile.clear();
  // The registration the script could not make stays as it was. The
  // registration is looked up again: the compile serves pending actions,
  // which may have closed the project.
  info = RegistrationOf(file);
  // The class publishes what the compiled code declares.
  if (info && compiled)
    if (script::TScriptEngine *engine = GetScripter(file))
      BuildWidgetProperties(*info, *engine);
  if (info && !registered) {
    info->Offered = before.Offered;
    info->DisplayName = before.DisplayName;
    info->ActionCaptions = before.ActionCaptions;
    info->ActionMethods = before.ActionMethods;
    info->DriverLibrary = before.DriverLibrary;
    // The library path goes back to the engine as well, since a Register that failed later on may
    // already have bound the engine to another library.
    if (script::TScriptEngine *engine = RegistrationEngine(file))
      engine->SetLibraryPath(info->DriverLibrary);
  }
  // The placed controls of the widget run the new code, each in an engine
  // of its own again (each compile may serve pending actions too).
  if (compiled)
    for (TBRCustomControl *control : std::vector<TBRCustomControl *>(FInstances)) {
      // The loop runs over a copy of the instances, because a compile may free controls or add new
      // ones. The registration is looked up again each time, and the live test must stand before
      // ClassInfo, which would otherwise be called on a freed control.
      info = RegistrationOf(file);
      if (!info || !IsLiveInstance(control) || control->ClassInfo() != info->ControlClass)
        continue;
      // The old engine is released first; otherwise GetScripterFor would find it and reload it
      // instead of making a new one.
      ReleaseScripterOf(file, control);
      control->SetScripter(GetScripterFor(*control));
    }
  Changed();
}

// Brings the class and its registration in line with the compiled code. The class object itself
// stays the same, so placed controls keep their class while its properties are built anew.
void TCustomControlsManager::BuildWidgetProperties(TCustomControlInfo &info, const script::TScriptEngine &engine) {
  const TClassInfo &cls = *info.ControlClass;
  std::vector<TDeclaredProperty> declarations;
  std::vector<std::string> enumerations, eventTypes, hidden;
  ReadDeclarations(engine, cls.Name(), declarations, enumerations, eventTypes);
  // The list of hidden names is passed in empty, and whatever it holds after the rebuild joins the
  // script's own hidden names below.
  TDynamicClassInfo &built = RebuildDynamicClass(cls, declarations, enumerations, eventTypes, hidden);
  // The controls placed before the class was first built count too.
  built.LiveInstances = int32_t(std::count_if(FInstances.begin(), FInstances.end(),
                                              [&cls](const TBRCustomControl *c) { return c->RuntimeClass() == &cls; }));
  HideScriptProperties(cls, engine, declarations, std::move(hidden));
  // Refilled from nothing, as properties dropped from the code must disappear. Both lists skip
  // events and stay parallel, as in RegisterControlClass.
  info.Properties.clear();
  info.PropertyTypeNames.clear();
  for (const TDynamicProperty &property : built.Properties) {
    if (property.TypeCode == sptEvent)
      continue;
    info.Properties.emplace_back(property.Name, property.TypeCode);
    info.PropertyTypeNames.push_back(property.TypeName);
  }
  // The live controls get the objects of new font and list properties.
  for (TBRCustomControl *control : FInstances)
    if (control->RuntimeClass() == &cls)
      control->CreateObjectProperties();
}

void TCustomControlsManager::UnregisterScriptFile(const std::string &file) {
  if (const TCustomControlInfo *info = FindByScriptFile(file))
    UnregisterClass(*info->ControlClass);
}

// The registration is erased last, because the steps before it still use its file name. Live
// controls of the class lose their engine first and go on without one. A class without a
// registration is ignored.
void TCustomControlsManager::UnregisterClass(const TClassInfo &cls) {
  const auto found = std::find_if(FRegistrations.begin(), FRegistrations.end(),
                                  [&cls](const auto &info) { return info->ControlClass == &cls; });
  if (found == FRegistrations.end())
    return;
  // The declared class stays known to the reflection registry: designs
  // still holding its controls read them as controls of its base.
  ReleaseScripters((*found)->ScriptFile);
  WebControlFactory().UnregisterControl(cls);
  HideProperties(cls.Name(), {});
  FreeDynamicClass(cls);
  FRegistrations.erase(found);
  Changed();
}

void TCustomControlsManager::Clear() {
  // The classes are collected first, since UnregisterClass removes entries from the list this loop
  // walks. Only widgets go; control classes loaded from folders stay registered. Without widgets
  // there is no notification either.
  std::vector<const TClassInfo *> widgets;
  for (const auto &info : FRegistrations)
    if (DerivesFrom(*info->ControlClass, "TWidgetControl"))
      widgets.push_back(info->ControlClass);
  if (widgets.empty())
    return;
  BeginUpdate();
  for (const TClassInfo *cls : widgets)
    UnregisterClass(*cls);
  EndUpdate();
}

// Compares the address of the class object, not its name.
const TCustomControlInfo *TCustomControlsManager::FindByClass(const TClassInfo &cls) const {
  for (const auto &info : FRegistrations)
    if (info->ControlClass == &cls)
      return info.get();
  return nullptr;
}

// Names match without regard to case, and the first registration with the name is returned. The
// pointer is valid until that class is unregistered.
const TCustomControlInfo *TCustomControlsManager::FindByClassName(std::string_view name) const {
  for (const auto &info : FRegistrations)
    if (rtl::SameText(info->ControlClass->Name(), std::string(name)))
      return info.get();
  return nullptr;
}

// File names must be equal to the letter: the same file written with other case or another form of
// path is not found.
const TCustomControlInfo *TCustomControlsManager::FindByScriptFile(std::string_view file) const {
  for (const auto &info : FRegistrations)
    if (info->ScriptFile == file)
      return info.get();
  return nullptr;
}

std::string TCustomControlsManager::FindResourceFile(const std::string &name) const {
  namespace fs = std::filesystem;
  const fs::path relative(name);
  // A name that leads out of the folder finds nothing.
  if (name.empty() || relative.is_absolute())
    return {};
  // The path is tested part by part, so "img/../../x.png" is refused while a file called
  // "a..b.png" is allowed.
  for (const fs::path &part : relative)
    if (part == "..")
      return {};
  std::error_code error;
  // Registrations are searched in the order they were made, and the first folder that has the file
  // wins when several hold one of that name.
  for (const auto &info : FRegistrations) {
    const std::string folder = info->ResourceFolder();
    if (folder.empty())
      continue;
    const fs::path file = fs::path(folder) / relative;
    if (fs::is_regular_file(file, error))
      return file.string();
  }
  return {};
}

// Each registration adds its folder followed by a semicolon, repeats included: two classes from
// "/p/Gauge.pas" give "/p;/p;".
std::string TCustomControlsManager::GetFolders() const {
  std::string folders;
  for (const auto &info : FRegistrations)
    folders += std::filesystem::path(info->ScriptFile).parent_path().string() + ";";
  return folders;
}

// The existing resource folders of control classes in use, in order of registration and each named
// once. Widgets are left out, and without a ClassUsed callback nothing counts as used.
std::vector<std::string> TCustomControlsManager::UsedResourceFolders() const {
  std::vector<std::string> folders;
  if (!ClassUsed)
    return folders;
  std::error_code error;
  for (const auto &info : FRegistrations) {
    if (DerivesFrom(*info->ControlClass, "TWidgetControl"))
      continue;
    const std::string folder = info->ResourceFolder();
    if (folder.empty() || !std::filesystem::is_directory(folder, error) || !ClassUsed(info->ControlClass->Name()))
      continue;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  return folders;
}

// The pointers belong to the manager. A list kept by the caller is out of date as soon as a class
// is unregistered.
std::vector<const TCustomControlInfo *> TCustomControlsManager::GetControls() const {
  std::vector<const TCustomControlInfo *> list;
  for (const auto &info : FRegistrations)
    list.push_back(info.get());
  return list;
}

std::vector<const TCustomControlInfo *> TCustomControlsManager::GetWidgetControls() const {
  std::vector<const TCustomControlInfo *> list;
  for (const auto &info : FRegistrations)
    if (DerivesFrom(*info->ControlClass, "TWidgetControl"))
      list.push_back(info.get());
  return list;
}

// False for an unknown class, without a design reader, or when the reader fails, so the text is to
// be used only after true.
bool TCustomControlsManager::ReadWidgetDesign(std::string_view className, std::string &designXml) const {
  const TCustomControlInfo *info = FindByClassName(className);
  return info && FDesignReader && FDesignReader(info->ScriptFile, designXml);
}

namespace {

// The declared properties of a stored CustomPropsInfo ("Name:code,...").
std::vector<std::pair<std::string, int>> StoredDeclarations(const std::string &info) {
  // Splits at commas and then at the last colon of each item. "Max:1,:2,Min:x" gives only Max with
  // code 1: the second item has no name and the third no number. An unreadable item is dropped and
  // the rest still counts.
  std::vector<std::pair<std::string, int>> declared;
  size_t from = 0;
  while (from < info.size()) {
    size_t end = info.find(',', from);
    if (end == std::string::npos)
      end = info.size();
    const std::string item = info.substr(from, end - from);
    const size_t colon = item.rfind(':');
    if (colon != std::string::npos && colon > 0) {
      int code = 0;
      const char *digits = item.data() + colon + 1;
      if (std::from_chars(digits, item.data() + item.size(), code).ec == std::errc())
        declared.emplace_back(item.substr(0, colon), code);
    }
    from = end + 1;
  }
  return declared;
}

// Name.SetupCustomControlProps('names','values') of a node whose class
// declares the given properties; nothing without any.
void WriteCustomPropsLine(const TDFMObject &node, const std::vector<std::pair<std::string, int>> &declared,
                          std::vector<std::string> &lines, std::string_view indentation) {
  if (declared.empty())
    return;
  // Names and values are two lists matched by position and joined with backticks. Each property
  // must add one entry to both, even an empty one, or all later values would move to the wrong
  // name.
  std::string names, values;
  bool first = true;
  for (const auto &[name, code] : declared) {
    std::string value;
    if (code == sptStrings) {
      value = node.GetStringsAttributeText(name + ".Strings");
      // A backtick inside the text would read as the border between two values, so it becomes a
      // backslash and an "n". The search goes on two characters later, behind what was just
      // written.
      for (size_t at = value.find('`'); at != std::string::npos; at = value.find('`', at + 2))
        value.replace(at, 1, "\\n");
    } else {
      value = node.GetAttributeValue(name);
    }
    // A stored control may lack the value; a number, boolean or colour is then written as 0, while
    // other kinds stay empty.
    if (value.empty() && (code == sptInteger || code == sptDouble || code == sptBoolean || code == sptColor))
      value = "0";
    // Both lists are one literal each: single quotes are doubled.
    names += (first ? "" : "`") + name;
    // The separator goes before each entry but the first. With Max stored as 10 and an integer Min
    // not stored, the line gets 'Max`Min','10`0'.
    values += (first ? "" : "`") + Doubled(value);
    first = false;
  }
  lines.push_back(std::string(indentation) + foundation::QuoteName(node.Name(), '"', '"') + "." +
                  foundation::QuoteName("SetupCustomControlProps", '"', '"') + "('" + names + "','" + values + "');");
}

} // namespace

// The properties come from the registration alone: a node whose class is not registered writes no
// line.
void TCustomControlObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  const TCustomControlInfo *info = CustomControlsManager().FindByClassName(ClassName());
  if (!info)
    return;
  std::vector<std::pair<std::string, int>> declared;
  for (const auto &[name, code] : info->Properties)
    declared.emplace_back(name, int(code));
  WriteCustomPropsLine(*this, declared, lines, indentation);
}

void TWidgetObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // A widget's class is built from its code only once a control of it is
  // made; before that (a build in a process of its own) the declarations
  // stored with the placed widget stand for it.
  const TCustomControlInfo *info = CustomControlsManager().FindByClassName(ClassName());
  std::vector<std::pair<std::string, int>> declared;
  if (info)
    for (const auto &[name, code] : info->Properties)
      declared.emplace_back(name, int(code));
  // The registered properties take precedence. The stored list is read when there is no
  // registration, or when it has no properties.
  if (declared.empty())
    declared = StoredDeclarations(GetAttributeValue("CustomPropsInfo"));
  WriteCustomPropsLine(*this, declared, lines, indentation);
  // An attribute missing from the stored widget is written with its default. With none of the four
  // stored, the arguments read (Yes,True,True,lAbsolute). They are written bare, without quotes.
  const auto value = [this](std::string_view name, const char *fallback) {
    const std::string text = GetAttributeText(name);
    return text.empty() ? std::string(fallback) : text;
  };
  lines.push_back(std::string(indentation) + foundation::QuoteName(Name(), '"', '"') + "." +
                  foundation::QuoteName("SetupWidgetAttrs", '"', '"') + "(" + value("CanGrow", "Yes") + "," +
                  value("CanShrink", "True") + "," + value("ShrinkOnHide", "True") + "," +
                  value("Layout", "lAbsolute") + ");");
}

} // namespace bravel::controls
