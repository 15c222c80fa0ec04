// The script engine of custom-control and widget scripts: a script in the
// Pascal dialect is loaded and bound by the compiler, translated to
// JavaScript by the browser generator and run on Qt's QJSEngine, which has
// no file, network or process access of its own. What a script reaches of
// the environment is what the host hands it as named global objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace bravel::script {

class TScriptObject;

// A value crossing between a script and the host.
using TScriptValue = std::variant<std::monostate, bool, double, std::string, std::shared_ptr<TScriptObject>>;

// A host object a script reaches by member name (an automation object).
// A member is a property or a method; names compare ignoring case. A
// failure the script must see (a refused write, a list index out of
// bounds) throws rtl::Exception with its text: the script gets it as an
// error. Main thread.
class TScriptObject {
public:
  enum class TMemberKind : uint8_t { mkNone, mkProperty, mkMethod };
  virtual ~TScriptObject() = default;
  virtual TMemberKind MemberKind(const std::string &name) const = 0;
  virtual TScriptValue GetProperty(const std::string &name) = 0;
  virtual void SetProperty(const std::string &name, const TScriptValue &value) = 0;
  virtual TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) = 0;
};

// What a host method answers for a routine with var parameters: their
// values in parameter order; the script's variables passed to them take
// the values, and the call gives nothing.
std::shared_ptr<TScriptObject> MakeOutArguments(std::vector<TScriptValue> values);

// Where a script failed: the script's unit, the message and the place in
// the Pascal source (line and column from 1; column 0 when unknown).
struct TScriptError {
  std::string Unit;
  std::string Message;
  int32_t Line = 0;
  int32_t Column = 0;
};

// One published declaration of a script class: kind 0 a property (a
// published field), 1 an event (a published field of procedural type), 2
// an event whose handlers run on the server (the field or its type carries
// the attribute ['ServerSide']). Hidden: the field carries the attribute
// ['Hidden'] (the inspector does not show it).
struct TScriptDeclaration {
  std::string Name;
  std::string TypeName;
  int32_t Kind = 0;
  bool Hidden = false;
};

// A parameter of a procedural type: mode 1 var (also out), 2 const, 0
// plain.
struct TScriptParameter {
  std::string Name;
  std::string TypeName;
  int32_t Mode = 0;
};

// A procedural type the script declares, the type of its events.
struct TScriptEventType {
  std::string Name;
  bool IsFunction = false;
  std::vector<TScriptParameter> Parameters;
  std::string ResultType;
};

// The folders a script is bound against: the script library (the units
// scripts name, BravelScript first) and the framework root (its browser
// side holds the System unit). Start-up sets them; without them nothing
// compiles.
void SetScriptFolders(std::string libraryFolder, std::string frameworkRoot);
// For tools and tests that compile scripts without the program's start-up:
// the compiler's reserved words from the folder (an installed program's or
// the source tree), the main thread, the code model's collector and an
// application object when there is none; and their end.
void StartScriptCompiler(const std::string &reservedWordsFolder);
void StopScriptCompiler();

// One engine: one compiled program and its own global variables. Main
// thread only.
class TScriptEngine {
public:
  TScriptEngine();
  ~TScriptEngine();
  TScriptEngine(const TScriptEngine &) = delete;
  TScriptEngine &operator=(const TScriptEngine &) = delete;

  // Told of every failure: compile errors, run-time errors, interruptions.
  std::function<void(const TScriptError &)> OnError;
  // How long one outermost run may take before it is interrupted.
  void SetTimeLimit(int32_t milliseconds) { FTimeLimit = milliseconds; }

  // The script of a file (its unit is the file's base name): compiled and
  // started; false (reported) when it does not compile, the program that
  // ran before staying in place.
  bool LoadFile(const std::string &fileName);
  // The same from a text, under a unit name (a widget's script).
  bool LoadText(const std::string &unitName, const std::string &text);
  // Compiles the file again when its date changed since the last compile;
  // true when the program now running is up to date.
  bool Reload();
  const std::string &FileName() const { return FFileName; }
  const std::string &UnitName() const { return FUnitName; }
  // Changes whenever a new program starts; 0 before the first.
  int64_t Stamp() const { return FStamp; }

  // The published declarations of a script class of the program, in
  // declaration order; declarations of types the compiler did not resolve
  // still appear with their type names. Empty for an unknown class.
  std::vector<TScriptDeclaration> ClassDeclarations(const std::string &className) const;
  // The inherited properties the class hides, as its attribute
  // ['Hidden=Name,Name'] lists them, in that order.
  std::vector<std::string> HiddenProperties(const std::string &className) const;
  // The names of every field the class itself declares, in declaration
  // order, whatever their visibility.
  std::vector<std::string> ClassFieldNames(const std::string &className) const;
  // Sets a field of Self as a script class's methods see it: the fields
  // of Self belong to the program (one engine serves one object) and keep
  // their values between runs until the program is compiled again.
  void SetSelfField(const std::string &name, const TScriptValue &value);
  // The name of the class's parent as the script wrote it; empty when none.
  std::string ClassParentName(const std::string &className) const;
  // Whether the program declares an enumeration, or a procedural type, of
  // that name.
  bool HasEnumeration(const std::string &name) const;
  bool HasEventType(const std::string &name) const;
  // The procedural type of that name: false when the program has none.
  bool FindEventType(const std::string &name, TScriptEventType &type) const;

  // The native library the script's external routines bind to (a routine
  // of the unit declared "external", found by its name as declared): the
  // one file the host names, opened when such a routine is first called.
  // Empty (the default): every external routine's call is an error.
  void SetLibraryPath(const std::string &path);
  const std::string &LibraryPath() const;

  void SetGlobalObject(const std::string &name, std::shared_ptr<TScriptObject> object);
  void RemoveGlobalObject(const std::string &name);

  // Runs a global routine ("RegisterCustomControls") or a method of a
  // script class ("TGauge.Initialize", with the global object "Self" as its
  // object); false (reported) when the routine is missing or fails.
  bool Run(const std::string &routine, const std::vector<TScriptValue> &arguments = {},
           TScriptValue *result = nullptr);
  // Whether the program has the routine.
  bool HasRoutine(const std::string &routine) const;

  // The JavaScript now running (for tests and the debugger's view).
  const std::string &ScriptText() const;

private:
  class TImpl;
  bool Start(const std::string &unitName, const std::string &text);
  std::unique_ptr<TImpl> FImpl;
  std::string FFileName;
  std::string FUnitName;
  int64_t FFileTime = 0;
  int64_t FStamp = 0;
  int32_t FTimeLimit = 5000;
};

} // namespace bravel::script
