/*
 * Exercises the script engine from the outside: a test composes a Pascal unit as text, loads it
 * into an engine, runs routines by name and compares results, host objects and reported errors
 * with expected values. One compiler, started before the first test and stopped after the last,
 * serves them all. Host objects stand behind Self and the global object, so a script's property
 * writes and calls end up in C++ members the tests can read. Errors arrive through a callback and
 * pile up in a vector, which is why loops that count them clear it before the next run. Expected
 * error positions are counted from the unit heading of the script text, so adding or removing a
 * line in a script shifts them.
 */
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLists.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace bravel::script {
namespace {

// Registered with GoogleTest below, which calls SetUp once before the first test and TearDown once
// after the last. Tests can therefore build engines without starting the compiler themselves.
class ScriptEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    StartScriptCompiler(BRAVEL_SOURCE_DIR);
    SetScriptFolders(BRAVEL_SCRIPT_LIBRARY, std::string(BRAVEL_SOURCE_DIR) + "/framework");
  }
  void TearDown() override {
    StopScriptCompiler();
  }
};
::testing::Environment *const GEnvironment = ::testing::AddGlobalTestEnvironment(new ScriptEnvironment);

// A host object with properties by name, a read-only ChildCount, a method
// that fails as a list does, and the registration function.
class TRecorder final : public TScriptObject {
public:
  // Every name but the two methods counts as a property, so both the base class's Caption and the
  // script's own published fields such as Width2 are kept by this host. TCaptionHost below does
  // the opposite and leaves unknown fields to the engine.
  TMemberKind MemberKind(const std::string &name) const override {
    if (name == "RegisterCustomControl" || name == "GetPartByID")
      return TMemberKind::mkMethod;
    return TMemberKind::mkProperty;
  }
  // The name ChildCount is compared in exact case, while other names are folded to lower case, so
  // Title and title share one entry.
  TScriptValue GetProperty(const std::string &name) override {
    if (name == "ChildCount")
      return 3.0;
    // operator[] inserts an empty value for a name never written. That is how the second engine in
    // the Gauge test can run Title + '!' although its Title was never set.
    return Values[rtl::LowerCase(name)];
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    // The exception has to come back to the test as an error of the running script; the read-only
    // case of ErrorsNameTheScriptsUnitAndPascalLine relies on this text.
    if (name == "ChildCount")
      throw rtl::Exception("Property ChildCount is read-only");
    Values[rtl::LowerCase(name)] = value;
  }
  // Expects a text as first argument: at() throws when there is none and std::get when it is of
  // another type. GetPartByID throws before anything is recorded, so a failed call leaves no trace
  // in Calls.
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    if (name == "GetPartByID")
      throw rtl::Exception("List index out of bounds (" + std::get<std::string>(arguments.at(0)) + ")");
    Calls.push_back(name + "(" + std::get<std::string>(arguments.at(0)) + ")");
    return {};
  }
  // Keys are lower case, so a test that sets or reads an entry directly must spell it that way, as
  // in "width2" or "caption".
  std::map<std::string, TScriptValue> Values;
  // One entry for each successful call, in call order, written as name(argument).
  std::vector<std::string> Calls;
};

// Two tests depend on the exact text: one expects results computed from ChildCount and the shared
// variable Count, the other replaces the Caption statement and expects the error on that
// statement's line. Keep both in step when editing it.
const char *const GaugeScript = R"(unit Gauge;

interface

uses BravelScript;

type
  TGauge = class(TBRCustomControl)
  published
    Width2: Integer;
    Title: String;
    Flag: Boolean;
    Shade: TColor;
  public
    procedure Initialize;
    function States: Integer;
  end;

procedure RegisterCustomControls;

var
  Count: Integer;

implementation

procedure RegisterCustomControls;
begin
  RegisterCustomControl('TGauge');
end;

procedure TGauge.Initialize;
begin
  Count := Count + 1;
  Width2 := Count * 10 + ChildCount;
  Caption := Title + '!';
end;

function TGauge.States: Integer;
begin
  Result := cState_PRESSED * 10 + cState_FOCUSED;
end;

end.
)";

// An engine wired to a recorder for Self and another for the global object, with its errors
// collected. The error callback captures this, so a TRun has to stay where it was constructed: a
// copied engine would go on reporting into the first object.
struct TRun {
  // Streamed into assertions as their failure text. GoogleTest evaluates that part when the
  // assertion has failed, so the list shown includes the errors of the call just checked.
  std::string Messages() const {
    std::string text;
    for (const TScriptError &error : Errors)
      text += error.Unit + ":" + std::to_string(error.Line) + ": " + error.Message + "\n";
    return text;
  }
  TScriptEngine Engine;
  std::vector<TScriptError> Errors;
  std::shared_ptr<TRecorder> Self = std::make_shared<TRecorder>();
  std::shared_ptr<TRecorder> Global = std::make_shared<TRecorder>();
  TRun() {
    Engine.OnError = [this](const TScriptError &error) { Errors.push_back(error); };
    // Calls a unit makes outside a class method, such as RegisterCustomControl, reach this object,
    // while the members of the script's class reach Self. Separate recorders let a test see which
    // of the two was used.
    Engine.SetGlobalObject("ScriptGlobalObject", Global);
    Engine.SetGlobalObject("Self", Self);
  }
};

// Two engines load the same text, so a variable shared between them by mistake would show up in
// the numbers below.
TEST(TScriptEngine, RunsAPascalScriptAgainstHostObjectsWithItsOwnVariables) {
  TRun first, second;
  ASSERT_TRUE(first.Engine.LoadText("Gauge", GaugeScript)) << (first.Errors.empty() ? "" : first.Errors[0].Message);
  ASSERT_TRUE(second.Engine.LoadText("Gauge", GaugeScript));
  EXPECT_TRUE(first.Engine.Run("RegisterCustomControls"));
  EXPECT_EQ(first.Global->Calls, std::vector<std::string>{"RegisterCustomControl(TGauge)"});

  // The class is asked for in lower case on purpose: the lookup must ignore case, as Pascal does.
  // The public methods must not appear among the four published fields.
  const std::vector<TScriptDeclaration> declarations = first.Engine.ClassDeclarations("tgauge");
  ASSERT_EQ(declarations.size(), 4u);
  const char *expected[][2] = {{"Width2", "Integer"}, {"Title", "String"}, {"Flag", "Boolean"}, {"Shade", "TColor"}};
  for (size_t i = 0; i < declarations.size(); ++i) {
    EXPECT_TRUE(rtl::SameText(declarations[i].Name, expected[i][0])) << declarations[i].Name;
    EXPECT_TRUE(rtl::SameText(declarations[i].TypeName, expected[i][1])) << declarations[i].TypeName;
    // Kind 0 is a plain value; events have kinds 1 and 2, as the next test shows.
    EXPECT_EQ(declarations[i].Kind, 0);
  }
  EXPECT_TRUE(rtl::SameText(first.Engine.ClassParentName("TGauge"), "TBRCustomControl"));

  // Self's published values and the base's members are the host object's;
  // the unit's variables belong to each engine.
  first.Self->Values["title"] = std::string("Hello");
  EXPECT_TRUE(first.Engine.Run("TGauge.Initialize")) << first.Messages();
  EXPECT_TRUE(first.Engine.Run("TGauge.Initialize"));
  EXPECT_TRUE(second.Engine.Run("TGauge.Initialize")) << second.Messages();
  // Count is 2 after the first engine's two runs, so Width2 is 2 * 10 + 3 = 23, the 3 being
  // ChildCount. The second engine ran once and has 1 * 10 + 3 = 13; a shared Count would have
  // given it 33.
  EXPECT_EQ(std::get<double>(first.Self->Values["width2"]), 23.0);
  EXPECT_EQ(std::get<double>(second.Self->Values["width2"]), 13.0);
  EXPECT_EQ(std::get<std::string>(first.Self->Values["caption"]), "Hello!");

  TScriptValue states;
  EXPECT_TRUE(first.Engine.Run("TGauge.States", {}, &states));
  // Both states have the value 4, so 4 * 10 + 4 = 44.
  EXPECT_EQ(std::get<double>(states), 44.0);
  EXPECT_TRUE(first.Errors.empty());
}

// Published fields of the unit's procedural types are events with their
// type's signature; the attribute ServerSide on the field or on its type
// makes the handlers run on the server (kind 2).
TEST(TScriptEngine, EventsAreReportedWithTheirKindAndTheirTypesSignature) {
  TRun run;
  const char *script = R"(unit Dial;
interface
uses BravelScript;
type
  TLevelChangedEvent = procedure(Sender: TObject; var Level: Integer; const Why: String);
  TAskEvent = function(Sender: TObject; Question: String): Boolean;
  TPrintedEvent = procedure(Sender: TObject); ['ServerSide'];
  TDial = class(TBRCustomControl)
  published
    Level: Integer;
    OnLevelChanged: TLevelChangedEvent;
    OnAsk: TAskEvent;
    OnPrinted: TPrintedEvent;
    OnSaved: TAskEvent; ['ServerSide'];
  end;
implementation
end.
)";
  ASSERT_TRUE(run.Engine.LoadText("Dial", script)) << run.Messages();
  const std::vector<TScriptDeclaration> declarations = run.Engine.ClassDeclarations("TDial");
  // OnAsk and OnSaved have the same type but differ in kind, because the attribute stands on the
  // field OnSaved. OnPrinted has none of its own and gets kind 2 from its type.
  const struct {
    const char *Name;
    int32_t Kind;
  } kinds[] = {{"Level", 0}, {"OnLevelChanged", 1}, {"OnAsk", 1}, {"OnPrinted", 2}, {"OnSaved", 2}};
  ASSERT_EQ(declarations.size(), std::size(kinds));
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i].Name);
    EXPECT_TRUE(rtl::SameText(declarations[i].Name, kinds[i].Name)) << declarations[i].Name;
    EXPECT_EQ(declarations[i].Kind, kinds[i].Kind);
  }

  TScriptEventType type;
  ASSERT_TRUE(run.Engine.FindEventType("tlevelchangedevent", type));
  EXPECT_FALSE(type.IsFunction);
  ASSERT_EQ(type.Parameters.size(), 3u);
  const struct {
    const char *Name, *TypeName;
    // The way the parameter is passed: 0 by value, 1 var, 2 const.
    int32_t Mode;
  } parameters[] = {{"Sender", "TObject", 0}, {"Level", "Integer", 1}, {"Why", "String", 2}};
  for (size_t i = 0; i < std::size(parameters); ++i) {
    SCOPED_TRACE(parameters[i].Name);
    EXPECT_TRUE(rtl::SameText(type.Parameters[i].Name, parameters[i].Name)) << type.Parameters[i].Name;
    EXPECT_TRUE(rtl::SameText(type.Parameters[i].TypeName, parameters[i].TypeName)) << type.Parameters[i].TypeName;
    EXPECT_EQ(type.Parameters[i].Mode, parameters[i].Mode);
  }
  ASSERT_TRUE(run.Engine.FindEventType("TAskEvent", type));
  EXPECT_TRUE(type.IsFunction);
  EXPECT_TRUE(rtl::SameText(type.ResultType, "Boolean")) << type.ResultType;
  EXPECT_EQ(type.Parameters.size(), 2u);
  // TDial is a class of the same unit, not a procedural type, so it must not be found as an event
  // type.
  EXPECT_FALSE(run.Engine.FindEventType("TDial", type));
}

// A host that knows only its caption: the class's other fields are the
// script's own.
class TCaptionHost final : public TScriptObject {
public:
  // Answering mkNone for other names is what makes the engine keep Title1 and Hits itself instead
  // of asking this host for them.
  TMemberKind MemberKind(const std::string &name) const override {
    return rtl::SameText(name, "Caption") ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }
  // The name can be ignored here and in SetProperty because MemberKind admits Caption alone.
  TScriptValue GetProperty(const std::string &) override { return Caption; }
  void SetProperty(const std::string &, const TScriptValue &value) override {
    Caption = std::get<std::string>(value);
  }
  TScriptValue CallMethod(const std::string &, const std::vector<TScriptValue> &) override { return {}; }
  std::string Caption;
};

// The fields of a script class outlive a run and the object the host hands
// as Self (the host makes a new one at every entry); they start at their
// initial values, a field the host sets is what the methods see, and a new
// program starts them again.
TEST(TScriptEngine, AClassesFieldsKeepTheirValuesBetweenRunsUntilTheScriptIsCompiledAgain) {
  // Hits counts the entries and Caption shows the count, so each run reveals whether the field
  // survived. Title1 is used only when assigned, which lets the same method run before and after
  // the host sets it.
  const char *const script = R"(unit Badge;

interface

uses BravelScript, SysUtils;

type
  Badge = class(Widget)
    Title1: IBRControl;
  private
    Hits: Integer;
  public
    procedure Loaded;
  end;

implementation

procedure Badge.Loaded;
begin
  Hits := Hits + 1;
  Caption := IntToStr(Hits);
  if Title1 <> nil then
    Title1.Caption := 'bound ' + IntToStr(Hits);
end;

end.
)";
  TRun run;
  ASSERT_TRUE(run.Engine.LoadText("Badge", script)) << run.Messages();
  const std::vector<std::string> fields = run.Engine.ClassFieldNames("badge");
  // Field names are reported whatever their visibility: Title1 stands before any section keyword
  // and Hits is private. ClassDeclarations, by contrast, reports none of them.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_TRUE(rtl::SameText(fields[0], "Title1") && rtl::SameText(fields[1], "Hits"));
  EXPECT_TRUE(run.Engine.ClassDeclarations("Badge").empty()) << "no field is published";

  // Plays one entry of the host: a fresh Self, one run, then Self is taken away again. As the
  // Caption host is new each time, a count above 1 can only come from the engine's own storage.
  const auto entry = [&run] {
    auto self = std::make_shared<TCaptionHost>();
    run.Engine.SetGlobalObject("Self", self);
    EXPECT_TRUE(run.Engine.Run("Badge.Loaded")) << run.Messages();
    run.Engine.RemoveGlobalObject("Self");
    return self->Caption;
  };
  auto inner = std::make_shared<TCaptionHost>();
  EXPECT_EQ(entry(), "1");
  // Set while no Self is registered, so the value has to be kept with the program's fields until
  // the next entry. There Hits becomes 2 and the method writes 'bound 2' into inner.
  run.Engine.SetSelfField("Title1", std::shared_ptr<TScriptObject>(inner));
  EXPECT_EQ(entry(), "2");
  EXPECT_EQ(inner->Caption, "bound 2");

  // Emptied so that the last check can tell a new write from the 'bound 2' left by the run before.
  inner->Caption.clear();
  // Loading the very same text still counts as a new program: Hits restarts at 0, so the entry
  // answers 1, and Title1 is nil again, so inner is not touched.
  ASSERT_TRUE(run.Engine.LoadText("Badge", script));
  EXPECT_EQ(entry(), "1");
  EXPECT_EQ(inner->Caption, "") << "the new program's field is unassigned";
  EXPECT_TRUE(run.Errors.empty()) << run.Messages();
}

// The environment's named values reach scripts with their values: the
// first and last of a group, groups that restart at 0, and the states whose
// values are given (two of them share 4).
TEST(TScriptEngine, NamedValuesOfTheEnvironmentHaveTheirValues) {
  // Each row becomes a function F<n> returning the named value. They share one unit, so a single
  // name the environment lacks fails the load for the whole table, not just its row.
  const std::pair<const char *, double> cases[] = {
      {"pikTable", 0},          {"pikUnknown", 10},    {"oeConfig", 3},         {"lVertFlow", 3},
      {"bsDashed", 5},          {"bsBottom", 3},       {"hpRelative", 5},       {"vpCentre", 4},
      {"ctIfdefComment", 4},    {"Scroll", 2},         {"btDocumentFooter", 25}, {"gmDiamond", 25},
      {"dfShortMMDDYYYY", 3},   {"cState_PRESSED", 4}, {"cState_FOCUSED", 4},   {"cState_UnDefined", 9},
      {"BRN_FOCUSED", 6},       {"BRN_ACTIVE", 7},
  };
  std::string text = "unit Named;\ninterface\nuses BravelScript;\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "function F" + std::to_string(i) + ": Integer;\n";
  text += "implementation\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "function F" + std::to_string(i) + ": Integer; begin Result := " + cases[i].first + "; end;\n";
  text += "end.\n";
  TRun run;
  ASSERT_TRUE(run.Engine.LoadText("Named", text)) << run.Messages();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    TScriptValue value;
    ASSERT_TRUE(run.Engine.Run("F" + std::to_string(i), {}, &value)) << run.Messages();
    EXPECT_EQ(std::get<double>(value), cases[i].second);
  }
}

// The global object of the lists' script: TList and TStringList.
class TListsGlobal final : public TScriptObject {
public:
  TMemberKind MemberKind(const std::string &name) const override {
    return rtl::SameText(name, "TList") || rtl::SameText(name, "TStringList") ? TMemberKind::mkMethod
                                                                               : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &) override { return {}; }
  void SetProperty(const std::string &, const TScriptValue &) override {}
  // The script's TList.Create is two steps: TList is called here as a method without arguments and
  // answers the class object, then Create on that object makes the list.
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    return rtl::SameText(name, "TList") ? MakeListClass() : MakeStringListClass();
  }
};

// The failures table in the test below names the lines of WriteLn(L[3]) and L.Count := 2, so text
// inserted above either of them changes the expected numbers.
constexpr const char *ListsScript = R"(unit Lists;
interface
uses BravelScript, SysUtils;
function Texts: String;
function Numbers: Integer;
procedure PastTheEnd;
procedure WriteCount;
implementation

function Texts: String;
var
  L: IBRStrings;
begin
  L := TStringList.Create;
  L.Add('alpha');
  L.Add('beta');
  L[1] := 'gamma';
  L.Values['key'] := 'v';
  Result := L.Strings[0] + ',' + L[1] + ',' + L.Values['key'] + ',' + IntToStr(L.Count) + ',' + L.Names[2] +
    ',' + IntToStr(L.IndexOf('gamma')) + ',' + L.DelimitedText;
end;

function Numbers: Integer;
var
  L: IBRList;
  Second, Third, First: Integer;
begin
  L := TList.Create;
  L.Add(5);
  L.Add(7);
  L.Insert(0, 1);
  Second := L[1];
  Third := L.Items[2];
  First := L.First;
  Result := Second * 10 + Third + L.Count * 100 + First * 1000;
end;

procedure PastTheEnd;
var
  L: IBRStrings;
begin
  L := TStringList.Create;
  L.Add('one');
  WriteLn(L[3]);
end;

procedure WriteCount;
var
  L: IBRStrings;
begin
  L := TStringList.Create;
  L.Count := 2;
end;

end.
)";

// Scripts make their own lists: the default property indexes them as the
// named one does, and an index past the end or a write of the read-only
// count is the script's error at its line.
TEST(TScriptEngine, ScriptsMakeListsIndexedByTheirDefaultProperty) {
  TRun run;
  run.Engine.SetGlobalObject("ScriptGlobalObject", std::make_shared<TListsGlobal>());
  ASSERT_TRUE(run.Engine.LoadText("Lists", ListsScript)) << run.Messages();
  TScriptValue texts, numbers;
  // Values['key'] := 'v' finds no such name and adds a third text, key=v. Hence the count of 3,
  // the name key at index 2 and the three texts at the end of the result; gamma has replaced beta
  // at index 1.
  ASSERT_TRUE(run.Engine.Run("Texts", {}, &texts)) << run.Messages();
  // Writing a line leaves the delimiter as it was.
  EXPECT_EQ(std::get<std::string>(texts), "alpha,gamma,v,3,key,1,alpha,gamma,key=v");
  ASSERT_TRUE(run.Engine.Run("Numbers", {}, &numbers)) << run.Messages();
  // Insert puts 1 in front, giving 1, 5, 7. Second is 5, Third 7, Count 3 and First 1, so 5 * 10 +
  // 7 + 3 * 100 + 1 * 1000 = 1357.
  EXPECT_EQ(std::get<double>(numbers), 1357.0);

  const struct {
    const char *Routine;
    const char *Message;
    int32_t Line;
  } failures[] = {
      {"PastTheEnd", "List index out of bounds (3)", 44},
      {"WriteCount", "Property Count is read-only", 52},
  };
  for (const auto &failure : failures) {
    SCOPED_TRACE(failure.Routine);
    run.Errors.clear();
    EXPECT_FALSE(run.Engine.Run(failure.Routine));
    ASSERT_EQ(run.Errors.size(), 1u);
    EXPECT_NE(run.Errors[0].Message.find(failure.Message), std::string::npos) << run.Errors[0].Message;
    EXPECT_EQ(run.Errors[0].Line, failure.Line);
  }
}

// SaveAndLoad puts 'old' into the second list before loading, so the result also shows that
// loading replaces the contents rather than adding to them.
constexpr const char *ListFilesScript = R"(unit ListFiles;
interface
uses BravelScript, SysUtils;
function Objects: String;
function SaveAndLoad(const FileName: String): String;
function NameParts(const FileName: String): String;
implementation

function Objects: String;
var
  L: IBRStrings;
  Z: String;
begin
  L := TStringList.Create;
  L.Capacity := 8;
  L.AddObject('one', 10);
  L.Add('two');
  L.Add('gone');
  L.Delete(2);
  L.InsertObject(0, 'zero', 'z');
  L.Objects[2] := 20;
  L.Delimiter := ';';
  L[2] := 'TWO';
  L.Exchange(0, 1);
  Z := L.Objects[1];
  Result := L.DelimitedText + '|' + IntToStr(L.Objects[0]) + ',' + Z + ',' + IntToStr(L.Objects[2]) +
    '|' + IntToStr(L.IndexOfObject(20)) + ',' + IntToStr(L.IndexOfObject(99)) + '|' + IntToStr(L.Capacity);
  // The values' accessors are methods too.
  L.SetCommaText('x,y');
  L.SetCapacity(16);
  Result := Result + '|' + IntToStr(L.GetCount) + L.GetTextStr + IntToStr(L.GetCapacity);
end;

function SaveAndLoad(const FileName: String): String;
var
  L, M: IBRStrings;
begin
  L := TStringList.Create;
  L.Add('a=1');
  L.Add('b=2');
  L.SaveToFile(FileName);
  M := TStringList.Create;
  M.Add('old');
  M.LoadFromFile(FileName);
  Result := M.CommaText;
end;

function NameParts(const FileName: String): String;
begin
  Result := ExtractFilePath(FileName) + '|' + ExtractFileName(FileName) + '|' + ExtractFileExt(FileName) + '|' +
    ChangeFileExt(FileName, '.bak') + '|' + IntToStr(MicsToPixels(2646));
end;

end.
)";

// Objects kept beside a string list's texts move with them; a write of an
// entry leaves the delimiter alone. A list reads and writes files only
// inside the folders scripts may reach: a name outside, a way out through
// "..", or a link inside that leads outside are the script's errors.
TEST(TScriptEngine, AStringListKeepsObjectsAndReachesOnlyTheFilesItMay) {
  // mkdtemp writes the folder's final name over the X's, so this must be a writable array and not
  // a pointer to a literal.
  char name[] = "/tmp/bravel-scriptfiles-XXXXXX";
  const std::filesystem::path folder = mkdtemp(name);
  // The folder and the file roots go whatever the test's end.
  const std::shared_ptr<void> cleanup(nullptr, [folder](void *) {
    // The roots belong to the whole process, not to an engine, so they would otherwise stay set
    // for later tests. The shared_ptr runs this deleter even though it holds a null pointer.
    SetScriptFileRoots(nullptr);
    // The overload with an error code is used so that a failed removal does not throw out of the
    // deleter.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  });
  const std::filesystem::path project = folder / "Project", outside = folder / "Outside";
  std::filesystem::create_directories(project);
  std::filesystem::create_directories(outside);
  // A link that lies inside the root but leads outside it: a check of the path's text alone would
  // let Away/x.txt through.
  std::filesystem::create_directory_symlink(outside, project / "Away");
  SetScriptFileRoots([project] { return std::vector<std::string>{project.string()}; });

  TRun run;
  run.Engine.SetGlobalObject("ScriptGlobalObject", std::make_shared<TListsGlobal>());
  ASSERT_TRUE(run.Engine.LoadText("ListFiles", ListFilesScript)) << run.Messages();
  TScriptValue value;
  ASSERT_TRUE(run.Engine.Run("Objects", {}, &value)) << run.Messages();
  // After Delete and InsertObject the list is zero, one, two with objects z, 10 and 20; writing
  // 'TWO' keeps the 20, and Exchange swaps the first two entries with their objects. So 20 is at
  // index 2, the missing 99 gives -1, and Capacity is still the 8 asked for. The last part is
  // count 2, the text x and y with CR LF after each, and capacity 16.
  EXPECT_EQ(std::get<std::string>(value), "one;zero;TWO|10,z,20|2,-1|8|2x\r\ny\r\n16");

  // The folder Lists is never created, and the name still has to resolve to saved.txt directly in
  // the project: ".." is allowed as long as the result stays inside.
  ASSERT_TRUE(run.Engine.Run("SaveAndLoad", {(project / "Lists" / ".." / "saved.txt").string()}, &value))
      << run.Messages();
  EXPECT_EQ(std::get<std::string>(value), "a=1,b=2");
  EXPECT_TRUE(std::filesystem::is_regular_file(project / "saved.txt"));
  ASSERT_TRUE(run.Engine.Run("SaveAndLoad", {std::string("relative.txt")}, &value)) << run.Messages();
  EXPECT_TRUE(std::filesystem::is_regular_file(project / "relative.txt")) << "relative to the project's folder";

  // One name for each way out: a plain path elsewhere, a climb through "..", the link, and a
  // system file that has nothing to do with the test's folder.
  const std::string refused[] = {(outside / "x.txt").string(), (project / ".." / "Outside" / "x.txt").string(),
                                 (project / "Away" / "x.txt").string(), "/etc/hostname"};
  for (const std::string &file : refused) {
    SCOPED_TRACE(file);
    run.Errors.clear();
    EXPECT_FALSE(run.Engine.Run("SaveAndLoad", {file}));
    ASSERT_EQ(run.Errors.size(), 1u);
    // The message repeats the name as the script gave it, not the resolved one.
    EXPECT_NE(run.Errors[0].Message.find("Access denied: " + file), std::string::npos) << run.Errors[0].Message;
  }
  // SaveToFile is the first file access in SaveAndLoad, so an empty folder shows that the refusals
  // came before anything was created.
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  // Without folders no file at all.
  SetScriptFileRoots(nullptr);
  run.Errors.clear();
  // The same file was written successfully above, so the failure can only come from the missing
  // roots.
  EXPECT_FALSE(run.Engine.Run("SaveAndLoad", {(project / "saved.txt").string()}));

  ASSERT_TRUE(run.Engine.Run("NameParts", {std::string("/p/q.r/name.tar.gz")}, &value)) << run.Messages();
  // The path keeps its final slash and the extension starts at the last dot, so name.tar.gz has
  // .gz and becomes name.tar.bak. The 10 is MicsToPixels(2646), about 264.6 to a pixel.
  EXPECT_EQ(std::get<std::string>(value), "/p/q.r/|name.tar.gz|.gz|/p/q.r/name.tar.bak|10");
  ASSERT_TRUE(run.Engine.Run("NameParts", {std::string("/p/q.r/plain")}, &value)) << run.Messages();
  // The dot in the folder q.r must not be taken for the start of an extension: plain has none, and
  // ChangeFileExt appends .bak.
  EXPECT_EQ(std::get<std::string>(value), "/p/q.r/|plain||/p/q.r/plain.bak|10");
}

// The text functions of the scripts' global object, those of the run time
// among them: each case is one expression of the script.
TEST(TScriptEngine, TheGlobalTextFunctionsGiveTheirValues) {
  // Note the first two rows: StringReplace without a flags argument replaces every match, while an
  // empty set of flags replaces only the first. In the IntToHex row 255 becomes 00FF, and 12 plus
  // the default 3 for the unreadable 'x' gives 15.
  const std::pair<const char *, const char *> cases[] = {
      {"StringReplace('a-b-c', '-', '+')", "a+b+c"},
      {"StringReplace('a-b-c', '-', '+', [])", "a+b-c"},
      {"StringReplace('A-a', 'a', 'x', [rfReplaceAll, rfIgnoreCase])", "x-x"},
      {"UpperCase('ab') + LowerCase('CD') + Trim('  e ')", "ABcde"},
      {"BoolToStr(SameText('Ab', 'aB'), True)", "True"},
      {"IntToHex(255, 4) + IntToStr(StrToInt('12') + StrToIntDef('x', 3))", "00FF15"},
      {"IntToStr(MicsToPixels(26458))", "100"},
      {"ChangeFileExt('dir.d/file', '.txt')", "dir.d/file.txt"},
  };
  std::string text = "unit Texts;\ninterface\nuses BravelScript, SysUtils;\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "function F" + std::to_string(i) + ": String;\n";
  text += "implementation\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "function F" + std::to_string(i) + ": String; begin Result := " + cases[i].first + "; end;\n";
  text += "end.\n";
  TRun run;
  ASSERT_TRUE(run.Engine.LoadText("Texts", text)) << run.Messages();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    TScriptValue value;
    ASSERT_TRUE(run.Engine.Run("F" + std::to_string(i), {}, &value)) << run.Messages();
    EXPECT_EQ(std::get<std::string>(value), cases[i].second);
  }
}

// A sub-form's record made in a script keeps what the script put in it
// and starts with the rest empty.
TEST(TScriptEngine, ASubFormRecordKeepsItsFields) {
  TRun run;
  ASSERT_TRUE(run.Engine.LoadText("SubForms", R"(unit SubForms;
interface
uses BravelScript;
function Filled: String;
implementation
function Filled: String;
var
  R: TSubFormInfoRec;
begin
  R.Cangrow := True;
  R.Name := 'Orders';
  R.Width := 120;
  if R.Cangrow and not R.CanShrink and (R.Params = '') and (R.Left = 0) then
    Result := R.Name + ':' + IntToStr(R.Width)
  else
    Result := 'wrong';
end;
end.
)")) << run.Messages();
  TScriptValue value;
  // The script tests CanShrink, Params and Left, which it never sets, and answers 'wrong' if one
  // of them does not start out false, empty or 0.
  ASSERT_TRUE(run.Engine.Run("Filled", {}, &value)) << run.Messages();
  EXPECT_EQ(std::get<std::string>(value), "Orders:120");
}

// Three origins of an error have to look alike to the caller: a host method that throws, an
// exception raised by the script itself, and a host property that refuses a write. Each must carry
// the unit and the line of the statement that led to it.
TEST(TScriptEngine, ErrorsNameTheScriptsUnitAndPascalLine) {
  const struct {
    const char *Name;
    const char *Body;
    const char *Message;
    int32_t Line;
  } cases[] = {
      // Line 13 of the unit below is the body.
      {"host failure", "  GetPartByID('5');", "List index out of bounds (5)", 13},
      {"raised", "  raise Exception.Create('Gauge broke');", "Gauge broke", 13},
      {"read-only", "  ChildCount := 2;", "Property ChildCount is read-only", 13},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TRun run;
    // The body is put on a line of its own straight after the begin, which keeps its position the
    // same for every case.
    const std::string text = std::string("unit Faulty;\ninterface\nuses BravelScript, SysUtils;\ntype\n"
                                         "  TFaulty = class(TBRCustomControl)\n  public\n    procedure Go;\n"
                                         "  end;\n\nimplementation\n\n"
                                         "procedure TFaulty.Go; begin\n") +
                             c.Body + "\nend;\nend.\n";
    ASSERT_TRUE(run.Engine.LoadText("Faulty", text)) << (run.Errors.empty() ? "" : run.Errors[0].Message);
    EXPECT_FALSE(run.Engine.Run("TFaulty.Go"));
    ASSERT_EQ(run.Errors.size(), 1u);
    EXPECT_EQ(run.Errors[0].Unit, "Faulty");
    EXPECT_NE(run.Errors[0].Message.find(c.Message), std::string::npos) << run.Errors[0].Message;
    EXPECT_EQ(run.Errors[0].Line, c.Line) << run.Errors[0].Message;
  }
}

TEST(TScriptEngine, AFailedCompileKeepsTheProgramThatRan) {
  TRun run;
  ASSERT_TRUE(run.Engine.LoadText("Gauge", GaugeScript));
  // The stamp identifies the compiled program; it must not move while loads fail and must differ
  // after one succeeds.
  const int64_t stamp = run.Engine.Stamp();
  const struct {
    const char *Name;
    // The second text is the working script with its 23-character Caption statement replaced by
    // one that uses the undeclared name Titel. It stays on the same line, so the error is expected
    // where the statement stood.
    std::string Text;
    int32_t Line;
  } cases[] = {
      {"syntax", "unit Gauge;\ninterface\nprocedure Go;\nimplementation\nprocedure Go; begin\n  X := ;\nend;\nend.\n", 6},
      {"unknown name", std::string(GaugeScript).replace(std::string(GaugeScript).find("Caption := Title + '!';"),
                                                     23, "Caption := Titel;"),
       35},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    run.Errors.clear();
    EXPECT_FALSE(run.Engine.LoadText("Gauge", c.Text));
    ASSERT_FALSE(run.Errors.empty());
    EXPECT_EQ(run.Errors[0].Line, c.Line) << run.Errors[0].Message;
    EXPECT_GT(run.Errors[0].Column, 0);
    EXPECT_EQ(run.Engine.Stamp(), stamp);
    // The text of the syntax case has no TGauge at all, so this run can succeed only if the
    // earlier program is still in place.
    EXPECT_TRUE(run.Engine.Run("TGauge.Initialize")) << run.Messages();
  }
  // A new program gets a new stamp and its variables start again.
  ASSERT_TRUE(run.Engine.LoadText("Gauge", GaugeScript));
  EXPECT_NE(run.Engine.Stamp(), stamp);
}

TEST(TScriptEngine, AChangedScriptFileIsCompiledAgainAndItsVariablesStartAgain) {
  namespace fs = std::filesystem;
  char name[] = "/tmp/bravel-script-reload-XXXXXX";
  const fs::path folder = mkdtemp(name);
  const fs::path file = folder / "Counter.pas";
  // Writes the same unit with a different step for N. The stream is a temporary, closed at the end
  // of the statement, so the file is complete before the engine reads it.
  const auto write = [&file](const char *step) {
    std::ofstream(file) << "unit Counter;\ninterface\nfunction Next: Integer;\nimplementation\nvar N: Integer;\n"
                           "function Next: Integer;\nbegin\n  N := N + "
                        << step << ";\n  Result := N;\nend;\nend.\n";
  };
  write("1");
  TRun run;
  ASSERT_TRUE(run.Engine.LoadFile(file.string())) << run.Messages();
  TScriptValue value;
  ASSERT_TRUE(run.Engine.Run("Next", {}, &value));
  ASSERT_TRUE(run.Engine.Run("Next", {}, &value));
  // N starts at 0 and grows by 1 in each run, so the second run answers 2; the variable lives on
  // between runs.
  EXPECT_EQ(std::get<double>(value), 2.0);
  const int64_t stamp = run.Engine.Stamp();
  // Reload answers true when there is nothing to compile, so the stamp has to be compared to learn
  // whether a new program was made.
  EXPECT_TRUE(run.Engine.Reload()) << "unchanged: nothing to do";
  EXPECT_EQ(run.Engine.Stamp(), stamp);
  // The file's date is what tells: set apart from the first one.
  const auto written = fs::last_write_time(file);
  write("10");
  // Both writes may fall within one tick of the file system's clock, which would leave the date
  // unchanged. Moving it five seconds on makes the change certain to be seen.
  fs::last_write_time(file, written + std::chrono::seconds(5));
  EXPECT_TRUE(run.Engine.Reload()) << run.Messages();
  EXPECT_NE(run.Engine.Stamp(), stamp);
  ASSERT_TRUE(run.Engine.Run("Next", {}, &value));
  // A kept N would give 2 + 10 = 12; 10 shows that the new program started from 0.
  EXPECT_EQ(std::get<double>(value), 10.0);
  std::error_code error;
  fs::remove_all(folder, error);
}

// A class names the inherited properties it hides in its attribute
// "Hidden"; a published field with the attribute is a hidden declaration.
// Neither changes what the script does.
TEST(TScriptEngine, AClassDeclaresWhichPropertiesItHides) {
  TRun run;
  ASSERT_TRUE(run.Engine.LoadText("Dial", R"(unit Dial;

interface

uses BravelScript;

type
  TDial = class(TBRCustomControl)
  published
    Level: Integer;
    Secret, Code: String; ['Hidden'];
    Tint: TColor;
  public
    procedure Initialize;
  end; ['Hidden= Hint ,Caption'];

  TPlain = class(TBRCustomControl)
  published
    Level: Integer;
  end;

implementation

procedure TDial.Initialize;
begin
  Secret := 'kept';
end;

end.
)")) << run.Messages();
  const std::vector<TScriptDeclaration> declarations = run.Engine.ClassDeclarations("TDial");
  const struct {
    const char *Name;
    bool Hidden;
  } expected[] = {{"Level", false}, {"Secret", true}, {"Code", true}, {"Tint", false}};
  // The attribute after "Secret, Code: String" applies to both names of that declaration, and
  // hidden fields are still listed, in the order of the source.
  ASSERT_EQ(declarations.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_TRUE(rtl::SameText(declarations[i].Name, expected[i].Name)) << declarations[i].Name;
    EXPECT_EQ(declarations[i].Hidden, expected[i].Hidden);
  }
  // The blanks around the names in 'Hidden= Hint ,Caption' are dropped, and the class is found
  // without regard to case.
  EXPECT_EQ(run.Engine.HiddenProperties("tdial"), (std::vector<std::string>{"Hint", "Caption"}));
  EXPECT_TRUE(run.Engine.HiddenProperties("TPlain").empty());
  EXPECT_FALSE(run.Engine.ClassDeclarations("TPlain")[0].Hidden);
  EXPECT_TRUE(run.Engine.Run("TDial.Initialize")) << run.Messages();
  // Hiding is information for the host only: the method still writes Secret, and the value reaches
  // Self like any other property.
  EXPECT_EQ(std::get<std::string>(run.Self->Values["secret"]), "kept");
}

TEST(TScriptEngine, AnEndlessScriptIsInterruptedWithAMessage) {
  TRun run;
  ASSERT_TRUE(run.Engine.LoadText("Loop", "unit Loop;\ninterface\nprocedure Go;\nimplementation\n"
                                          "procedure Go; begin\n  while True do ;\nend;\nprocedure Ok; begin end;\nend.\n"));
  // The limit is in milliseconds and has to be set before Run, since the loop in Go never ends by
  // itself.
  run.Engine.SetTimeLimit(50);
  EXPECT_FALSE(run.Engine.Run("Go"));
  ASSERT_EQ(run.Errors.size(), 1u);
  EXPECT_EQ(run.Errors[0].Message, "Script interrupted: it ran longer than 50 ms");
  // The engine runs again afterwards.
  run.Errors.clear();
  // A name the program does not have makes Run answer false with one error of its own, after the
  // interrupted run's error has been cleared.
  EXPECT_FALSE(run.Engine.Run("Missing"));
  ASSERT_EQ(run.Errors.size(), 1u);
  EXPECT_EQ(run.Errors[0].Message, "Routine Missing not found");
}

} // namespace
} // namespace bravel::script
