// A script's external routines: the types they may take, the one library
// they bind to, and the call into it through libffi. Private to the engine.
#pragma once

#include "platform/script/ScriptEngine.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::script {

// What a parameter or a result of an external routine is on the C side
// (apps/bravel/api/BravelWidgetLibrary.h gives the library's view).
enum class TNativeType : uint8_t {
  ntNone,       // a procedure's result
  ntInteger,    // int32_t
  ntWord,       // uint16_t
  ntByte,       // uint8_t
  ntBoolean,    // uint8_t, 0 or 1
  ntDouble,     // double
  ntString,     // const char *, UTF-8, NUL-terminated
  ntWideString, // const char16_t *, UTF-16, NUL-terminated
};

// A message text with its "%s" filled in order.
std::string FillInMessage(const char *text, std::initializer_list<std::string> values);

// The type a declaration names (its type name as written, ignoring case);
// false for a type no external routine takes.
bool NativeTypeOf(std::string_view typeName, TNativeType &type);
// The type names NativeTypeOf knows, for messages: "Integer, Longint, ...".
std::string NativeTypeNames();

// An external routine of a script: the symbol it binds to (the name as
// its declaration writes it), the name the generated script calls, and its
// signature.
struct TNativeRoutine {
  std::string Name;
  std::string ScriptName;
  std::vector<TNativeType> Parameters;
  TNativeType Result = TNativeType::ntNone;
};

// The library an engine binds its external routines to, opened on first
// use and closed with it. A routine is found only among the library's own
// definitions: a name its dependencies define (the C library's) is not
// the library's routine. Failures throw rtl::Exception naming the routine.
// Main thread.
class TNativeLibrary {
public:
  explicit TNativeLibrary(std::string path) : FPath(std::move(path)) {}
  ~TNativeLibrary();
  TNativeLibrary(const TNativeLibrary &) = delete;
  TNativeLibrary &operator=(const TNativeLibrary &) = delete;

  const std::string &Path() const { return FPath; }
  void *Find(const std::string &routine);

private:
  std::string FPath;
  void *FHandle = nullptr;
};

// Calls the routine at address with the script's arguments converted to
// its parameter types (a missing argument is 0, false or empty); a text
// the routine returns is copied before the call returns, and never freed.
TScriptValue CallNative(void *address, const TNativeRoutine &routine, const std::vector<TScriptValue> &arguments);

} // namespace bravel::script
