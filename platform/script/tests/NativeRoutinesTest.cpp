#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace bravel::script {
namespace {

namespace fs = std::filesystem;

// The routines of the tests' library, declared as a script declares them.
const char *const Declarations = R"(
function AddIntegers(A, B: Integer): Integer; external;
function NextWord(W: Word): Word; external;
function NextByte(B: Byte): Byte; external;
function Negated(F: Boolean): Boolean; external;
function Halved(D: Double): Double; external;
function Utf8Length(const S: string): Integer; external;
function Utf16Length(const S: WideString): Longint; external;
function Mixed(A: Integer; B: Double; C: Word; const D: string; E: Byte; F: Boolean; G: WideString): Double; external;
function Greeting(const Name: string): string; external;
function WideGreeting(const Name: WideString): WideString; external;
function NoText: string; external;
procedure Remember(Value: Integer); external;
function Remembered: Integer; external;
function Absent: Integer; external;
function getpid: Integer; external;
procedure Nothing;
begin
end;
)";

struct TCase {
  const char *ResultType;
  const char *Body;
  TScriptValue Expected;
};

// A unit with one function Case<n> per row, run through the library.
std::string ScriptOf(const std::vector<TCase> &cases) {
  std::string interface, implementation;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string heading = "function Case" + std::to_string(i) + ": " + cases[i].ResultType + ";";
    interface += heading + "\n";
    implementation += heading + "\nbegin\n  " + cases[i].Body + "\nend;\n";
  }
  return "unit Natives;\ninterface\n" + interface + "implementation\n" + Declarations + implementation + "end.\n";
}

struct TNativeRun {
  TScriptEngine Engine;
  std::vector<TScriptError> Errors;
  TNativeRun() {
    Engine.OnError = [this](const TScriptError &error) { Errors.push_back(error); };
  }
  std::string Messages() const {
    std::string text;
    for (const TScriptError &error : Errors)
      text += error.Unit + ":" + std::to_string(error.Line) + ":" + std::to_string(error.Column) + ": " +
              error.Message + "\n";
    return text;
  }
};

std::string Shown(const TScriptValue &value) {
  if (const auto *number = std::get_if<double>(&value))
    return "number " + std::to_string(*number);
  if (const auto *flag = std::get_if<bool>(&value))
    return *flag ? "true" : "false";
  if (const auto *text = std::get_if<std::string>(&value))
    return "'" + *text + "'";
  return "nothing";
}

// Each type goes to the library and back with its width and encoding: a
// 32-bit Integer wraps, Word and Byte wrap at their sizes, a string
// arrives as UTF-8 bytes and a WideString as UTF-16 units, arguments of
// every kind keep their order in one call, a returned text is copied
// before the library's next call overwrites its buffer, NULL is the empty
// text, and a procedure's effect stays in the library. An empty routine
// written with a body is no external one.
TEST(TNativeRoutines, AScriptCallsItsLibraryWithEachTypeBothWays) {
  const std::vector<TCase> cases = {
      {"Integer", "Result := AddIntegers(-40, 2);", -38.0},
      {"Integer", "Result := AddIntegers(2147483647, 1);", -2147483648.0},
      {"Longint", "Result := NextWord(65535) + NextWord(41);", 42.0},
      {"Integer", "Result := NextByte(255) + NextByte(9);", 10.0},
      {"Boolean", "Result := Negated(False) and not Negated(True);", true},
      {"Double", "Result := Halved(5);", 2.5},
      {"Integer", "Result := Utf8Length('\xc3\xa9\xe2\x82\xac');", 5.0},
      {"Integer", "Result := Utf16Length('\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80');", 4.0},
      {"Double", "Result := Mixed(1, 2, 3, 'four', 5, True, 'seven');", 1234515.0},
      {"string", "Result := Greeting('Ann') + ' ' + Greeting('Bob');", std::string("Hello, Ann! Hello, Bob!")},
      {"string", "Result := WideGreeting('Zo\xc3\xab');", std::string("\xc2\xbfHola, Zo\xc3\xab?")},
      {"string", "Result := NoText + '.';", std::string(".")},
      {"Integer", "Remember(7); Nothing; Result := Remembered;", 7.0},
  };
  TNativeRun run;
  ASSERT_TRUE(run.Engine.LoadText("Natives", ScriptOf(cases))) << run.Messages();
  run.Engine.SetLibraryPath(BRAVEL_SCRIPT_NATIVE_LIBRARY);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Body);
    TScriptValue value;
    EXPECT_TRUE(run.Engine.Run("Case" + std::to_string(i), {}, &value)) << run.Messages();
    EXPECT_EQ(Shown(value), Shown(cases[i].Expected));
  }
  EXPECT_EQ(run.Messages(), "");
}

// A call the library cannot answer is the script's error at the call,
// naming the routine: no library registered, a library that does not
// load, one named without its folder (never looked for elsewhere), a name
// the library lacks or only one of its own libraries (the C
// library's getpid) defines. Once a library is named, the same program
// calls into it.
TEST(TNativeRoutines, ACallWithoutItsRoutineInTheLibraryIsAScriptErrorNamingIt) {
  char name[] = "/tmp/bravel-native-routines-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const fs::path folder = name;
  const std::string broken = (folder / "libbroken.so").string();
  std::ofstream(broken) << "not a library";
  const std::string library = BRAVEL_SCRIPT_NATIVE_LIBRARY;
  const std::vector<TCase> calls = {
      {"Integer", "Result := AddIntegers(1, 2);", 3.0},
      {"Integer", "Result := Absent;", {}},
      {"Integer", "Result := getpid;", {}},
  };
  const struct {
    std::string Library;
    size_t Call;
    std::string Message;
  } cases[] = {
      {"", 0, "External routine AddIntegers: the script has no library registered"},
      {broken, 0, "External routine AddIntegers: the library " + broken + " cannot be loaded: "},
      {"libscriptnative.so", 0,
       "External routine AddIntegers: the library libscriptnative.so cannot be loaded: not a full path"},
      {library, 1, "External routine Absent: the library " + library + " has no routine of that name"},
      {library, 2, "External routine getpid: the library " + library + " has no routine of that name"},
  };
  TNativeRun run;
  const std::string script = ScriptOf(calls);
  ASSERT_TRUE(run.Engine.LoadText("Natives", script)) << run.Messages();
  // The line of each call in the script.
  std::vector<int32_t> lines;
  for (const TCase &call : calls) {
    const size_t at = script.find(call.Body);
    lines.push_back(int32_t(std::count(script.begin(), script.begin() + std::ptrdiff_t(at), '\n') + 1));
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Message);
    run.Errors.clear();
    run.Engine.SetLibraryPath(c.Library);
    EXPECT_FALSE(run.Engine.Run("Case" + std::to_string(c.Call)));
    ASSERT_EQ(run.Errors.size(), 1u) << run.Messages();
    EXPECT_EQ(run.Errors[0].Message.substr(0, c.Message.size()), c.Message);
    EXPECT_EQ(run.Errors[0].Unit, "Natives");
    EXPECT_EQ(run.Errors[0].Line, lines[c.Call]);
  }
  run.Errors.clear();
  run.Engine.SetLibraryPath(library);
  TScriptValue value;
  EXPECT_TRUE(run.Engine.Run("Case0", {}, &value)) << run.Messages();
  EXPECT_EQ(Shown(value), Shown(3.0));
  EXPECT_EQ(run.Engine.LibraryPath(), library);
  fs::remove_all(folder);
}

// A declaration the library could not be called with does not compile:
// its error names the routine at its heading, whatever library the engine
// has.
TEST(TNativeRoutines, ADeclarationOfAnotherKindIsRefusedWhenTheScriptCompiles) {
  const std::string types = "Integer, Longint, Word, Byte, Boolean, Double, string, WideString";
  const struct {
    const char *Declaration;
    int32_t Line;
    std::string Message;
  } cases[] = {
      {"function Area(Shape: TObject): Integer; external;", 4,
       "External routine Area: it takes and returns only " + types + ", not TObject"},
      {"function Ratio: Single; external;", 4, "External routine Ratio: it takes and returns only " + types + ", not Single"},
      {"function Code(C: Char): Integer; external;", 4,
       "External routine Code: it takes and returns only " + types + ", not Char"},
      {"procedure Fill(var Count: Integer); external;", 4,
       "External routine Fill: its parameter Count must be passed by value or const"},
      {"procedure Take(out Count: Integer); external;", 4,
       "External routine Take: its parameter Count must be passed by value or const"},
      {"type\n  TShape = class\n    procedure Draw;\n  end;\nprocedure TShape.Draw; external;", 8,
       "External routine Draw: only a routine of the unit may be external, not a method"},
      {"procedure Put(A: Integer); overload; external;\nprocedure Put(const S: string); overload; external;", 4,
       "External routine Put: an external routine cannot be overloaded"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Declaration);
    TNativeRun run;
    run.Engine.SetLibraryPath(BRAVEL_SCRIPT_NATIVE_LIBRARY);
    EXPECT_FALSE(
        run.Engine.LoadText("Refused", std::string("unit Refused;\ninterface\nimplementation\n") + c.Declaration + "\nend.\n"));
    ASSERT_FALSE(run.Errors.empty());
    EXPECT_EQ(run.Errors[0].Message, c.Message) << run.Messages();
    EXPECT_EQ(run.Errors[0].Unit, "Refused");
    EXPECT_EQ(run.Errors[0].Line, c.Line);
    EXPECT_EQ(run.Engine.Stamp(), 0);
  }
}

} // namespace
} // namespace bravel::script
