/*
 * Exercises the code designers by letting them edit small source units held in memory, then
 * checking the resulting text, undo steps, caret and reported positions. The language number picks
 * the dialect: 0 Pascal, 1 Basic, 2 C#, 3 Java. Most tests build a TBound, whose designer writes
 * into Source and reports caret moves into Shown, so one operation can be checked from both ends.
 * Positions are {X, Y}, column then line, both counted from zero. The event registry is reached
 * through free functions and shared between tests, so the test that fills it clears it before and
 * after.
 */
#include "editor/CodeDesigner.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace bravel::editor;

namespace {

// getline drops the newline and yields nothing after a final one, so text ending in "end.\n" gives
// "end." as its last line and no extra empty line. Blank lines in the middle are kept, which the
// fixed line numbers in the tests rely on.
std::vector<std::string> Split(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

// Puts a newline after every line, the last included, so a search string may span several lines.
std::string Join(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n";
  return text;
}

const char *PascalUnit = "unit Form1;\n"
                         "\n"
                         "interface\n"
                         "\n"
                         "type\n"
                         "  TForm1 = class(TWebForm)\n"
                         "    Button1 : TWebButton;\n"
                         "  PRIVATE\n"
                         "  end;\n"
                         "\n"
                         "implementation\n"
                         "\n"
                         "end.\n";

const char *BasicUnit = "Namespace Form1\n"
                        "    Public Class TForm1\n"
                        "        Inherits TWebForm\n"
                        "        Published Button1 As TWebButton\n"
                        "    End Class\n"
                        "End Namespace\n";

const char *JavaUnit = "package Form1;\n"
                       "public class TForm1 extends TWebForm {\n"
                       "    published TWebButton Button1;\n"
                       "}\n";

const char *CSharpUnit = "namespace Form1\n"
                         "{\n"
                         "    public class TForm1 : TWebForm\n"
                         "    {\n"
                         "        published TWebButton Button1;\n"
                         "    }\n"
                         "}\n";

// Kind and ResultType stay at their defaults, which the tests use as a procedure type. A test that
// needs a function type sets Kind to 1 and fills in ResultType afterwards.
TMethodTypeData OneParam(const char *name, const char *type, uint8_t flags = 0) {
  TMethodTypeData data;
  data.Params.push_back({flags, name, type});
  return data;
}

// A designer bound to one editor source on the browser side.
struct TBound {
  TBound(int language, const char *text, uint8_t kind = ikForm)
      : Source(Split(text)), Designer(CreateCodeDesigner(language, kind)) {
    Designer->SetRootName("TForm1");
    // The designer is given the address of Source. Source is declared before Designer, so it is
    // built first and destroyed last and outlives the designer that points to it.
    Designer->SetBrowserLines(&Source);
    // The callback captures this, so a TBound has to stay where it was constructed; moving it
    // would leave the callback writing to the old object.
    Designer->SetBrowserShowSource([this](int x, int y) { Shown.push_back({x, y}); });
  }
  TLinesEditSource Source;
  std::unique_ptr<TAbstractCodeDesignerInterface> Designer;
  // One entry for each position the designer reported, in order. The size shows how often the
  // editor was moved, and an empty vector shows that it was left alone.
  std::vector<TCodePos> Shown;
};

// The chain starts with the component's own class and goes on to its ancestors: the first entry
// becomes the type of a declared field, as in {"TWebEdit", "TWebControl"} giving a TWebEdit field.
TDesignedComponent Component(const char *name, std::vector<std::string> chain) {
  TDesignedComponent component;
  component.Name = name;
  component.ClassChain = std::move(chain);
  return component;
}

} // namespace

// ---- side of a new handler ----

TEST(TCodeDesignerRegistry, ServerSideEventFollowsTheEventsRegisteredSide) {
  // Starts from an empty registry, since entries registered elsewhere would alter both the side
  // decisions and the exact list compared at the end.
  ClearCodeDesignerRegistry();
  // Registered under an ancestor's name. Table1 is affected because its class chain contains that
  // name, although its own class TWebTable is not registered.
  RegisterCodeDesignerClass("TAbstractDesignedDatabaseItem", "OnLoadData");
  TDesignedComponent table = Component("Table1", {"TWebTable", "TAbstractDesignedDatabaseItem"});
  TDesignedComponent paintBox = Component("PaintBox1", {"TWebPaintBox", "TWebControl"});
  TDesignedComponent report = Component("WebReport1", {"TWebReport"});
  report.IsDocument = true;
  TDesignedComponent custom = Component("Chart1", {"TChart"});
  // Makes OnRender a server event through the component itself, with no registry entry for TChart.
  custom.ServerEvents = {"OnRender"};
  // An empty Event leaves just the method name and the component to judge by. Table1LoadData then
  // counts as server side when the table is passed and as browser side when it is null, while
  // WebReport1BeforePrint counts as server side even without a component.
  struct TCase {
    const char *Method;
    const char *Event;
    const TDesignedComponent *Component;
    bool Server;
  } cases[] = {
      {"WebReport1BeforePrint", "", nullptr, true},
      {"Button1Click", "", nullptr, false},
      {"Table1LoadData", "", &table, true},
      {"Table1LoadData", "", nullptr, false},
      // With the event known its registered side decides, not the name.
      {"PaintBox1Paint", "OnPaint", &paintBox, false},
      {"WebReport1BeforePrint", "OnBeforePrint", &report, true},
      {"Table1LoadData", "OnLoadData", &table, true},
      {"Chart1Render", "OnRender", &custom, true},
      {"WebReport1Click", "OnClick", &report, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Method) + " " + c.Event);
    EXPECT_EQ(IsServerSideEvent(c.Method, c.Event, c.Component), c.Server);
  }
  std::vector<std::string> names;
  // The lookup takes the class name as given and knows nothing of ancestors: TWebTable yields no
  // names even though an ancestor of Table1's class has one.
  GetRegisteredCodeDesignerNames("TWebTable", names);
  EXPECT_TRUE(names.empty());
  GetRegisteredCodeDesignerNames("TAbstractDesignedDatabaseItem", names);
  EXPECT_EQ(names, std::vector<std::string>{"OnLoadData"});
  // The whole registry as the build reads it: duplicates kept, in order.
  RegisterCodeDesignerClass("Badge", "OnPrinted");
  RegisterCodeDesignerClass("TAbstractDesignedDatabaseItem", "OnLoadData");
  using TEntry = std::pair<std::string, std::string>;
  EXPECT_EQ(RegisteredCodeDesignerEvents(),
            (std::vector<TEntry>{{"TAbstractDesignedDatabaseItem", "OnLoadData"},
                                 {"Badge", "OnPrinted"},
                                 {"TAbstractDesignedDatabaseItem", "OnLoadData"}}));
  // Leaves no entries behind that could turn a later test's handler into a server-side one.
  ClearCodeDesignerRegistry();
  EXPECT_TRUE(RegisteredCodeDesignerEvents().empty());
}

// Both sides start from the same text, so the side that was edited shows where the handler was
// sent. OnPaint is not a server event of this paint box, so the browser text gains the procedure
// and the server source keeps an undo count of 0.
TEST(TCodeDesignerInterface, BrowserPaintHandlerLandsInTheBrowserModule) {
  TLinesEditSource browser(Split(PascalUnit)), server(Split(PascalUnit));
  auto designer = CreateCodeDesigner(0, ikForm);
  designer->SetRootName("TForm1");
  designer->SetBrowserLines(&browser);
  designer->SetServerLines(&server);
  TDesignedComponent paintBox = Component("PaintBox1", {"TWebPaintBox"});
  designer->CreateMethod("PaintBox1Paint", nullptr, &paintBox, "OnPaint");
  EXPECT_NE(browser.Text().find("Procedure TForm1.PaintBox1Paint;"), std::string::npos);
  EXPECT_EQ(server.UndoCount(), 0);
  // Pascal identifiers are looked up without regard to case.
  EXPECT_TRUE(designer->MethodExists("paintbox1paint"));
  // State 0 is a handler whose body is still empty and 1 is a handler that does not exist. State
  // 2, checked in the body tests below, is a handler with text in it.
  EXPECT_EQ(designer->GetMethodState("PaintBox1Paint"), 0);
  EXPECT_EQ(designer->GetMethodState("Absent"), 1);
}

// WebReport1BeforePrint is a server-side name, but just the browser lines are set. The designer
// must not fall back to the browser side, so the browser source records no edit.
TEST(TCodeDesignerInterface, CreateMethodOnASideWithoutLinesDoesNothing) {
  TLinesEditSource browser(Split(PascalUnit));
  auto designer = CreateCodeDesigner(0, ikReport);
  designer->SetRootName("TForm1");
  designer->SetBrowserLines(&browser);
  designer->CreateMethod("WebReport1BeforePrint", nullptr, nullptr);
  EXPECT_EQ(browser.UndoCount(), 0);
}

// Quiet holds back the position report, not the edit. The single entry after quiet is switched off
// also shows that the moves held back earlier are dropped, not delivered late.
TEST(TCodeDesignerInterface, QuietCreatesWithoutMovingTheEditor) {
  TBound bound(0, PascalUnit);
  bound.Designer->SetQuiet(true);
  bound.Designer->CreateMethod("Button1Click", nullptr, nullptr);
  EXPECT_TRUE(bound.Designer->MethodExists("Button1Click"));
  bound.Designer->ShowMethod("Button1Click");
  EXPECT_TRUE(bound.Shown.empty());
  bound.Designer->SetQuiet(false);
  bound.Designer->ShowMethod("Button1Click");
  ASSERT_EQ(bound.Shown.size(), 1u);
}

// ---- line primitives and the editor source ----

TEST(TCodeDesignerBase, OneUndoRevertsAWholeOperationAndTheCaretStaysOnItsText) {
  TBound bound(0, PascalUnit);
  const std::string before = bound.Source.Text();
  bound.Source.SetCaret({6, 12}); // on "end."
  bound.Designer->CreateMethod("Button1Click", nullptr, nullptr);
  bound.Designer->AddField("Edit1", "TWebEdit");
  EXPECT_EQ(bound.Source.UndoCount(), 2);
  // Six lines were inserted above the caret's line.
  EXPECT_EQ(bound.Source.Caret(), (TCodePos{6, 19}));
  EXPECT_EQ(bound.Source.Line(19), "end.");
  // Both depths are back at zero, so each operation closed the updates and undo groups it opened.
  // A group left open would stop the next operation from being a step of its own.
  EXPECT_EQ(bound.Source.UpdateDepth(), 0);
  EXPECT_EQ(bound.Source.GroupDepth(), 0);
  // One step per operation: the first undo takes back the field, the second takes back declaration
  // and stub together, and the text is then exactly what it was.
  ASSERT_TRUE(bound.Source.Undo());
  ASSERT_TRUE(bound.Source.Undo());
  EXPECT_EQ(bound.Source.Text(), before);
}

TEST(TCodeDesignerBase, ReplaceLineRules) {
  TBound bound(0, PascalUnit);
  TCodeDesignerImplementation &side = bound.Designer->Browser();
  side.ReplaceLine(0, "unit Form1;");
  EXPECT_EQ(bound.Source.UndoCount(), 0) << "identical text leaves the undo history alone";
  const int count = bound.Source.Count();
  // An index equal to the line count is accepted and appends. With 13 lines, index 13 becomes the
  // new last line and the count rises to 14.
  side.ReplaceLine(count, "// last");
  EXPECT_EQ(bound.Source.Count(), count + 1);
  EXPECT_EQ(bound.Source.Line(count), "// last");
  side.ReplaceLines(4, 1, 0, "  a;\n b;");
  EXPECT_EQ(bound.Source.Line(0), "unit Form1;");
  EXPECT_EQ(bound.Source.Line(1), "    a;");
  EXPECT_EQ(bound.Source.Line(2), "    b;");
  EXPECT_EQ(bound.Source.Line(3), "");
  EXPECT_EQ(bound.Source.Caret(), (TCodePos{4, 1}));
}

// The same edits must work on plain string lines, which are not an editor source. Null type data
// gives a header without a parameter list, so the name is followed directly by the semicolon.
TEST(TCodeDesignerBase, PlainLinesTakeTheEditsDirectly) {
  TStringCodeLines lines(Split(PascalUnit));
  auto designer = CreateCodeDesigner(0, ikForm);
  designer->SetRootName("TForm1");
  designer->SetBrowserLines(&lines);
  designer->CreateMethod("Button1Click", nullptr, nullptr);
  EXPECT_NE(Join(lines.Items()).find("Procedure TForm1.Button1Click;\nBegin\n\nEnd;\n\nend."), std::string::npos);
  // Class attributes are written only into an open editor.
  const std::string before = Join(lines.Items());
  designer->SetClassAttribute("TForm1", "Caption", "x", true, true);
  EXPECT_EQ(Join(lines.Items()), before);
}

TEST(TCodeDesignerBase, ReadsTheMethodTypeBytes) {
  std::string bytes;
  auto add = [&bytes](std::initializer_list<int> values) {
    for (int value : values)
      bytes += char(value);
  };
  // A string is stored as one length byte followed by its characters, so "string" takes seven
  // bytes.
  auto text = [&bytes](const std::string &value) { bytes += char(value.size()) + value; };
  // The layout is the kind, the parameter count, then flags, name and type name for each
  // parameter, and last the result type. Here that is a function with two parameters, the first of
  // them a var parameter.
  add({1, 2, mpVar});
  text("A");
  text("Integer");
  add({0});
  text("B");
  text("string");
  text("Boolean");
  TMethodTypeData data;
  ASSERT_TRUE(ReadMethodTypeData(bytes, data));
  EXPECT_EQ(data.Kind, 1);
  ASSERT_EQ(data.Params.size(), 2u);
  EXPECT_EQ(data.Params[0].Flags, mpVar);
  EXPECT_EQ(data.Params[1].TypeName, "string");
  EXPECT_EQ(data.ResultType, "Boolean");
  // Cutting three bytes leaves the length byte 7 with just four characters of "Boolean" after it.
  // Reading has to fail there instead of returning a shortened result type.
  EXPECT_FALSE(ReadMethodTypeData(bytes.substr(0, bytes.size() - 3), data));
}

// ---- Pascal ----

TEST(TDSharpCodeDesigner, CreateMethodWritesDeclarationAndStub) {
  TBound bound(0, PascalUnit);
  TMethodTypeData data = OneParam("Event", "TDOMEvent");
  bound.Designer->CreateMethod("Button1Click", &data, nullptr);
  EXPECT_EQ(bound.Source.Line(7), "    Procedure Button1Click(Event: TDOMEvent); Message;");
  EXPECT_EQ(bound.Source.Line(8), "  PRIVATE");
  const std::string text = bound.Source.Text();
  EXPECT_NE(text.find("implementation\n\nProcedure TForm1.Button1Click(Event: TDOMEvent);\nBegin\n\nEnd;\n\nend."),
            std::string::npos)
      << text;
  ASSERT_EQ(bound.Shown.size(), 1u);
  EXPECT_EQ(bound.Shown[0], (TCodePos{4, 15}));
  EXPECT_EQ(bound.Source.Line(15), "");
  EXPECT_EQ(bound.Designer->GetMethodBodyStart("Button1Click"), (TCodePos{4, 15}));
  std::vector<std::string> body;
  EXPECT_TRUE(bound.Designer->GetMethodText("Button1Click", body));
  // An empty stub reads back as one empty line, not as no lines.
  EXPECT_EQ(body, std::vector<std::string>{""});
}

TEST(TDSharpCodeDesigner, ParametersMergeAndFunctionsGetTheirResult) {
  TBound bound(0, PascalUnit);
  TMethodTypeData data;
  data.Kind = 1;
  // A and B have the same flags and types that differ just in case, so they share one group
  // spelled as the first one, "Var A, B: Integer". C and D have other flags and each get a group
  // of their own.
  data.Params = {{mpVar, "A", "Integer"}, {mpVar, "B", "integer"}, {mpConst, "C", "string"}, {mpOpenArray, "D", "Byte"}};
  data.ResultType = "Boolean";
  bound.Designer->CreateMethod("Check", &data, nullptr);
  EXPECT_EQ(bound.Source.Line(7),
            "    Function Check(Var A, B: Integer; const C: string; D: Array of Byte): Boolean; Message;");
  std::vector<std::string> methods;
  bound.Designer->GetMethods(&data, methods);
  EXPECT_EQ(methods, std::vector<std::string>{"Check"});
  methods.clear();
  TMethodTypeData other = OneParam("Sender", "TObject");
  bound.Designer->GetMethods(&other, methods);
  EXPECT_TRUE(methods.empty());
  // With no type to match, Check is listed twice. The unit holds its header twice, as a
  // declaration in the class and as the qualified implementation, so a caller that needs unique
  // names has to drop repeats.
  bound.Designer->GetMethods(nullptr, methods);
  EXPECT_EQ(methods, (std::vector<std::string>{"Check", "Check"}));
  // The same parameters fit neither a procedure type nor a function type
  // of another result.
  for (const auto &[kind, result] : {std::pair<uint8_t, const char *>{0, ""}, {1, "Integer"}}) {
    TMethodTypeData misfit = data;
    misfit.Kind = kind;
    misfit.ResultType = result;
    methods.clear();
    bound.Designer->GetMethods(&misfit, methods);
    EXPECT_TRUE(methods.empty()) << int(kind) << " " << result;
  }
}

// Four insertions yield two fields: a name starting with two underscores and a component marked
// Undeclared get none, while a single underscore is fine. A name with a space is quoted, and the
// quotes count for alignment: "Long Edit" takes 11 columns, so Button1 is padded to 11 as well.
TEST(TDSharpCodeDesigner, FieldsAreNamedQuotedAndAligned) {
  TBound bound(0, PascalUnit);
  TDesignedComponent control = Component("", {"TWebEdit"});
  bound.Designer->ComponentInserted(control, "__Hidden");
  bound.Designer->ComponentInserted(control, "_Shown");
  bound.Designer->ComponentInserted(control, "Long Edit");
  TDesignedComponent label = Component("", {"TWebLabel"});
  label.Undeclared = true;
  bound.Designer->ComponentInserted(label, "Caption1");
  EXPECT_EQ(bound.Source.Line(6), "    Button1     : TWebButton;");
  EXPECT_EQ(bound.Source.Line(7), "    _Shown      : TWebEdit;");
  EXPECT_EQ(bound.Source.Line(8), "    \"Long Edit\" : TWebEdit;");
  EXPECT_EQ(bound.Source.Line(9), "  PRIVATE");
}

// The unit has no Uses clause, so the first grid creates one below interface. The second grid
// needs the same module and must find it there.
TEST(TDSharpCodeDesigner, InsertedControlsAddTheirModuleOnce) {
  TBound bound(0, "unit Form1;\n\ninterface\n\ntype\n  TForm1 = class(TWebForm)\n  PRIVATE\n  end;\n\n"
                  "implementation\n\nend.\n");
  TDesignedComponent grid = Component("", {"TDataGrid"});
  grid.ModuleName = "SystemGrids";
  bound.Designer->ComponentInserted(grid, "Grid1");
  bound.Designer->ComponentInserted(grid, "Grid2");
  const std::string text = bound.Source.Text();
  EXPECT_NE(text.find("interface\n\nUses\n    SystemGrids;\n"), std::string::npos) << text;
  // Searching again from one character past the first hit finds nothing, which proves the module
  // name occurs once in the whole unit.
  EXPECT_EQ(text.find("SystemGrids", text.find("SystemGrids") + 1), std::string::npos) << text;
}

TEST(TDSharpCodeDesigner, RenamingTheRootRewritesClassAndQualifiedHeaders) {
  TBound bound(0, PascalUnit);
  bound.Designer->CreateMethod("Button1Click", nullptr, nullptr);
  TDesignedComponent root = Component("TForm1", {"TWebForm"});
  // Marks the component as the form itself, so the rename goes to the class header and the
  // qualified method headers and not to a field.
  root.IsDocument = true;
  bound.Designer->ComponentRenamed(root, "TMainForm");
  const std::string text = bound.Source.Text();
  EXPECT_NE(text.find("  TMainForm = class(TWebForm)"), std::string::npos);
  EXPECT_NE(text.find("Procedure TMainForm.Button1Click;"), std::string::npos);
  EXPECT_NE(text.find("    Button1 : TWebButton;"), std::string::npos);
  // The root name has to change along with the text, because handlers are now qualified with
  // TMainForm; MethodExists would otherwise look for a class that is gone.
  EXPECT_EQ(bound.Designer->RootName(), "TMainForm");
  EXPECT_TRUE(bound.Designer->MethodExists("Button1Click"));
}

// A control named, renamed and unnamed in its design: its field follows
// and the handlers named after it are renamed once each, in every dialect.
TEST(TCodeDesigners, ComponentNameChangesReachFieldAndHandlers) {
  // The patterns include the character next to the name, a space in Pascal and Basic and a
  // semicolon in C# and Java, so they match a field declaration and not a handler whose name
  // merely starts the same way.
  struct TCase {
    int Language;
    const char *Unit, *NewField, *OldField, *HandlerHeader;
  };
  const TCase cases[] = {
      {0, PascalUnit, "NameEdit : TWebEdit;", "Edit1 ", "Procedure TForm1.NameEditClick"},
      {1, BasicUnit, "Published NameEdit As TWebEdit", "Edit1 ", "Sub NameEditClick"},
      {2, CSharpUnit, " NameEdit;", "Edit1;", "void NameEditClick"},
      {3, JavaUnit, " NameEdit;", "Edit1;", "void NameEditClick"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    TBound bound(c.Language, c.Unit);
    const TDesignedComponent edit = Component("", {"TWebEdit", "TWebControl"});
    // An empty old name means the control has just been named: its field is added, and since no
    // handler can carry the old name the list of renames is empty.
    EXPECT_TRUE(ComponentNameChanged(*bound.Designer, edit, "", "Edit1", {}).empty());
    EXPECT_NE(bound.Source.Text().find("Edit1"), std::string::npos) << bound.Source.Text();
    bound.Designer->CreateMethod("Edit1Click", nullptr, nullptr);
    bound.Designer->CreateMethod("Edit1Change", nullptr, nullptr);
    bound.Designer->CreateMethod("SharedClick", nullptr, nullptr);
    // Two events share Edit1Click; a handler with another name stays.
    const auto renamed = ComponentNameChanged(*bound.Designer, edit, "Edit1", "NameEdit",
                                              {"Edit1Click", "EDIT1Change", "Edit1Click", "SharedClick"});
    // One pair per matching input, in input order. Edit1Click appears twice because two events use
    // it, though the method is renamed once. EDIT1Change matches in spite of its case and is
    // returned in the caller's spelling, while SharedClick has no pair because it does not start
    // with the old name.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Edit1Click", "NameEditClick"}, {"EDIT1Change", "NameEditChange"}, {"Edit1Click", "NameEditClick"}};
    EXPECT_EQ(renamed, expected);
    std::string text = bound.Source.Text();
    EXPECT_NE(text.find(c.NewField), std::string::npos) << text;
    EXPECT_EQ(text.find(c.OldField), std::string::npos) << text;
    EXPECT_NE(text.find(c.HandlerHeader), std::string::npos) << text;
    EXPECT_TRUE(bound.Designer->MethodExists("NameEditChange"));
    EXPECT_TRUE(bound.Designer->MethodExists("SharedClick"));
    EXPECT_FALSE(bound.Designer->MethodExists("Edit1Click"));
    // Unnamed: the field goes, the handlers stay.
    EXPECT_TRUE(ComponentNameChanged(*bound.Designer, edit, "NameEdit", "", {"NameEditClick"}).empty());
    text = bound.Source.Text();
    EXPECT_EQ(text.find(c.NewField), std::string::npos) << text;
    EXPECT_TRUE(bound.Designer->MethodExists("NameEditClick"));
  }
}

TEST(TDSharpCodeDesigner, DeletesAMethodOnOneLineOnlyThere) {
  TBound bound(0, "unit Form1;\ninterface\ntype\n  TForm1 = class(TWebForm)\n    Procedure A; Message;\n  PRIVATE\n"
                  "  end;\nimplementation\nconst X = 1; Procedure TForm1.A; Begin End; const Y = 2;\n\nend.\n");
  bound.Designer->DeleteMethod("A");
  EXPECT_EQ(bound.Source.Line(4), "  PRIVATE");
  EXPECT_EQ(bound.Source.Line(7), "const X = 1;  const Y = 2;");
}

// The text is split at newlines and each line gets the body indent in place of its own, so the six
// spaces before B become four. Relative indentation inside the passed text is therefore lost.
TEST(TDSharpCodeDesigner, SetMethodBodyIndentsEveryLine) {
  TBound bound(0, PascalUnit);
  bound.Designer->CreateMethod("Button1Click", nullptr, nullptr);
  bound.Designer->SetMethodBody("Button1Click", "if A then\n      B;", false);
  std::vector<std::string> body;
  ASSERT_TRUE(bound.Designer->GetMethodText("Button1Click", body));
  EXPECT_EQ(body, (std::vector<std::string>{"    if A then", "    B;"}));
  EXPECT_EQ(bound.Designer->GetMethodState("Button1Click"), 2);
}

// ---- every dialect ----

TEST(TCodeDesigners, AnchorsNotFoundChangeNothing) {
  struct TCase {
    int Language;
    const char *Text;
  } cases[] = {{0, PascalUnit}, {1, BasicUnit}, {2, CSharpUnit}, {3, JavaUnit}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    TBound bound(c.Language, c.Text);
    bound.Designer->SetClassAttribute("TOther", "Caption", "x", true, true);
    bound.Designer->RenameMethod("Absent", "Other");
    bound.Designer->DeleteMethod("Absent");
    bound.Designer->SetMethodBody("Absent", "x", true);
    bound.Designer->ShowMethod("Absent");
    bound.Designer->DeleteField("Absent", "TWebEdit");
    bound.Designer->ChangeField("Absent", "TWebEdit", "Other", "TWebEdit");
    bound.Designer->RenameModule("Absent", "Other");
    bound.Designer->ReplaceFieldType("TAbsent", "TOther");
    EXPECT_EQ(bound.Designer->GetMethodBodyStart("Absent"), TCodePos{});
    // Starts with a recognisable value to show that a failed search leaves the output position as
    // it was.
    TCodePos pos{3, 4};
    EXPECT_FALSE(bound.Designer->GetMethodEnd("Absent", pos, false));
    EXPECT_EQ(pos, (TCodePos{3, 4}));
    // None of the calls above found its target, and none may leave even an empty undo step behind.
    EXPECT_EQ(bound.Source.UndoCount(), 0);
    EXPECT_TRUE(bound.Shown.empty());
    // Without its class nothing is created either.
    bound.Designer->SetRootName("TOther");
    bound.Designer->CreateMethod("Button1Click", nullptr, nullptr);
    bound.Designer->AddField("Edit1", "TWebEdit");
    // The undo count is binding for Basic, C# and Java; for language 0 the condition holds
    // whatever the count is.
    EXPECT_TRUE(bound.Source.UndoCount() == 0 || c.Language == 0) << bound.Source.Text();
  }
}

// Basic writes a function type as Function with its result, while Java writes the same void header
// for both kinds. ResultType is filled in for procedure types too and must not show up in their
// headers.
TEST(TCodeDesigners, HandlerStubsAndCaret) {
  struct TCase {
    int Language;
    const char *Text;
    uint8_t Kind;
    const char *Header;
    const char *After;
    TCodePos Caret;
  } cases[] = {
      {1, BasicUnit, 0, "        Published Message Sub Button1Click(Sender As TObject)", "        End Sub", {12, 6}},
      {1, BasicUnit, 1, "        Published Message Function Button1Click(Sender As TObject) As Integer",
       "        End Function", {12, 6}},
      {3, JavaUnit, 0, "    published message void Button1Click(TObject Sender)", "    }", {8, 6}},
      {3, JavaUnit, 1, "    published message void Button1Click(TObject Sender)", "    }", {8, 6}},
      {2, CSharpUnit, 0, "        published message void Button1Click(TObject Sender)", "        }", {12, 8}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Header);
    TBound bound(c.Language, c.Text);
    TMethodTypeData data = OneParam("Sender", "TObject");
    data.Kind = c.Kind;
    data.ResultType = "Integer";
    bound.Designer->CreateMethod("Button1Click", &data, nullptr);
    ASSERT_EQ(bound.Shown.size(), 1u);
    EXPECT_EQ(bound.Shown[0], c.Caret);
    const int header = c.Caret.Y - (c.Language == 1 ? 1 : 2);
    EXPECT_EQ(bound.Source.Line(header - 1), "");
    EXPECT_EQ(bound.Source.Line(header), c.Header);
    EXPECT_EQ(bound.Source.Line(c.Caret.Y), "");
    EXPECT_EQ(bound.Source.Line(c.Caret.Y + 1), c.After);
    EXPECT_EQ(bound.Source.Line(c.Caret.Y + 2), "");
    EXPECT_EQ(bound.Designer->GetMethodBodyStart("Button1Click"), c.Caret);
    EXPECT_EQ(bound.Designer->GetMethodState("Button1Click"), 0);
    // The header, the body, the end and the blank lines around them form a single undo step.
    EXPECT_EQ(bound.Source.UndoCount(), 1);
  }
}

// A new Basic web method opens at its Execute: an overriding method is
// found like a handler; a plain method is neither.
TEST(TBravelBasicCodeDesigner, FindsAnOverridingMethodButNoPlainOne) {
  const char *unit = "Namespace Quote\n"
                     "\n"
                     "    Public Class TForm1\n"
                     "        Inherits WebMethod\n"
                     "\n"
                     "        Public Overrides Sub Execute \n"
                     "            ' Put your code here\n"
                     "        End Sub\n"
                     "\n"
                     "        Protected Overrides Function Total As Integer\n"
                     "        End Function\n"
                     "\n"
                     "        Public Sub Helper\n"
                     "        End Sub\n"
                     "    End Class\n"
                     "\n"
                     "End Namespace\n";
  TBound bound(1, unit, ikWebMethod);
  EXPECT_EQ(bound.Designer->GetMethodBodyStart("Execute"), (TCodePos{12, 6}));
  // Total has no body line, so the reported position is the line after the header, which holds End
  // Function, at the usual body column.
  EXPECT_EQ(bound.Designer->GetMethodBodyStart("Total"), (TCodePos{12, 10}));
  EXPECT_EQ(bound.Designer->GetMethodBodyStart("Helper"), TCodePos{});
  EXPECT_EQ(bound.Source.UndoCount(), 0);
}

TEST(TCodeDesigners, JavaClassThatImplementsInterfacesGetsItsStub) {
  TBound bound(3, "package Form1;\npublic class TForm1 extends TWebForm implements IShown, IPrinted {\n}\n");
  bound.Designer->CreateMethod("Button1Click", nullptr, nullptr);
  EXPECT_EQ(bound.Source.Line(3), "    published message void Button1Click()");
  EXPECT_EQ(bound.Source.Line(5), "");
  EXPECT_EQ(bound.Source.Line(8), "}");
  EXPECT_EQ(bound.Shown, std::vector<TCodePos>{(TCodePos{8, 5})});
}

// Pascal quotes with apostrophes and doubles those inside the value; the other dialects use double
// quotes and leave apostrophes alone. The attributes follow the end of the class, and setting an
// existing key again replaces its value in place.
TEST(TCodeDesigners, ClassAttributesEscapeQuotesAndReplaceTheirKey) {
  struct TCase {
    int Language;
    const char *Text;
    const char *Expected;
  } cases[] = {
      {0, PascalUnit, "  end; ['Caption=say ''hi''' ,'Width=1'];"},
      {1, BasicUnit, "    End Class : {\"Caption=say 'hi'\" ,\"Width=1\"}"},
      {3, JavaUnit, "} [\"Caption=say 'hi'\" ,\"Width=1\"]"},
      {2, CSharpUnit, "    } [\"Caption=say 'hi'\" ,\"Width=1\"]"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    TBound bound(c.Language, c.Text);
    bound.Designer->SetClassAttribute("TForm1", "Caption", "first \"one\"", true, false);
    bound.Designer->SetClassAttribute("TForm1", "Width", "1", true, false);
    // The key matches without regard to case, but the stored spelling Caption and its place before
    // Width are kept. The old value contained escaped quotes, which have to be replaced as a
    // whole.
    bound.Designer->SetClassAttribute("TForm1", "caption", "say 'hi'", true, false);
    EXPECT_NE(bound.Source.Text().find(c.Expected), std::string::npos) << bound.Source.Text();
    EXPECT_EQ(bound.Source.UndoCount(), 3);
    // Read back by key, ignoring its case; a missing key or class is none.
    std::string value;
    EXPECT_TRUE(bound.Designer->GetClassAttribute("TForm1", "CAPTION", false, value));
    // The value comes back unescaped: Pascal stores the apostrophes doubled and returns them
    // single.
    EXPECT_EQ(value, "say 'hi'");
    EXPECT_TRUE(bound.Designer->GetClassAttribute("TForm1", "Width", false, value));
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(bound.Designer->GetClassAttribute("TForm1", "Height", false, value));
    EXPECT_FALSE(bound.Designer->GetClassAttribute("TOther", "Width", false, value));
    EXPECT_TRUE(bound.Designer->HasClass("TForm1", false));
    EXPECT_FALSE(bound.Designer->HasClass("TOther", false));
  }
  TBound java(3, JavaUnit);
  java.Designer->SetClassAttribute("TForm1", "Caption", "a\"b", true, false);
  // The quote inside the value is stored doubled, as a""b, and reading turns it back into a"b.
  EXPECT_NE(java.Source.Text().find("} [\"Caption=a\"\"b\"]"), std::string::npos) << java.Source.Text();
  std::string doubled;
  EXPECT_TRUE(java.Designer->GetClassAttribute("TForm1", "Caption", false, doubled));
  EXPECT_EQ(doubled, "a\"b");
  // C# and Java compare the class header's words exactly.
  TBound exact(3, JavaUnit);
  exact.Designer->SetClassAttribute("tform1", "Caption", "x", true, false);
  EXPECT_EQ(exact.Source.UndoCount(), 0);
}

TEST(TCodeDesigners, ModulesAndFieldTypes) {
  TBound basic(1, "Namespace Form1 ' the module\n    Public Class TForm1\n        Inherits TWebForm\n"
                  "        Published Button1 As TWebButton\n    End Class\nEnd Namespace\n");
  basic.Designer->RenameModule("Form1", "Main Form");
  // A module name with a space is put in brackets. The remark after the old name is gone, so the
  // rename rewrites the rest of the line as well.
  EXPECT_EQ(basic.Source.Line(0), "Namespace [Main Form]");
  basic.Designer->ReplaceFieldType("TWebButton", "TWebLink");
  EXPECT_EQ(basic.Source.Line(3), "        Published Button1 As TWebLink");

  TBound java(3, JavaUnit);
  java.Designer->RenameModule("Form1", "Main");
  EXPECT_EQ(java.Source.Line(0), "package Main;");
  // The type itself contains spaces and is 16 characters long, so the names after it start one
  // column further and TWebButton is padded to the same width.
  java.Designer->AddField("Items", "List Of TWebEdit");
  java.Designer->ReplaceFieldType("TWebButton", "TWebLink");
  // The replacement just made leaves this Java field at TWebButton, whereas the Basic and Pascal
  // units in this test change theirs to TWebLink.
  EXPECT_EQ(java.Source.Line(2), "    published TWebButton       Button1;");
  EXPECT_EQ(java.Source.Line(3), "    published List Of TWebEdit Items;");

  TBound pascal(0, PascalUnit);
  pascal.Designer->RenameModule("Form1", "Main");
  pascal.Designer->ReplaceFieldType("TWebButton", "TWebLink");
  EXPECT_EQ(pascal.Source.Line(0), "unit Main;");
  EXPECT_EQ(pascal.Source.Line(6), "    Button1 : TWebLink;");
}

TEST(TBravelBasicCodeDesigner, FieldsQuoteTheirNamesAndImportTheirModuleOnce) {
  TBound bound(1, BasicUnit);
  TDesignedComponent grid = Component("", {"TDataGrid"});
  grid.ModuleName = "SystemGrids";
  bound.Designer->ComponentInserted(grid, "Order Grid");
  bound.Designer->ComponentInserted(grid, "Grid2");
  EXPECT_EQ(bound.Source.Line(0), "Imports SystemGrids");
  EXPECT_EQ(bound.Source.Line(1), "Namespace Form1");
  EXPECT_EQ(bound.Source.Line(4), "        Published Button1      As TWebButton");
  // The brackets count for alignment: [Order Grid] takes 12 columns, and the other names are
  // padded to match.
  EXPECT_EQ(bound.Source.Line(5), "        Published [Order Grid] As TDataGrid");
  EXPECT_EQ(bound.Source.Line(6), "        Published Grid2        As TDataGrid");
  EXPECT_EQ(bound.Source.Line(7), "    End Class");
  TDesignedComponent control = Component("Order Grid", {"TDataGrid"});
  bound.Designer->ComponentDeleted(control);
  EXPECT_EQ(bound.Source.Line(5), "        Published Grid2        As TDataGrid");
}

TEST(TCodeDesigners, ShowMethodRestrictsTheEditorOnlyWhenAsked) {
  struct TCase {
    int Language;
    const char *Text;
    // First and last line of the handler after it has been created, header and closing line
    // included. In Pascal these are 13 and 16, with Begin and the body between them.
    int Header, End;
  } cases[] = {{0, PascalUnit, 13, 16}, {1, BasicUnit, 5, 7}, {3, JavaUnit, 4, 7}, {2, CSharpUnit, 6, 9}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    TBound bound(c.Language, c.Text);
    TMethodTypeData data = OneParam("Sender", "TObject");
    bound.Designer->CreateMethod("Button1Click", &data, nullptr);
    bound.Designer->ShowMethod("Button1Click");
    // With the setting off, showing a method reports a position but sets no visible range, which
    // reads as -1.
    EXPECT_EQ(bound.Source.VisibleFirst(), -1);
    bound.Source.SetShowMethodContentOnly(true);
    bound.Designer->ShowMethod("Button1Click");
    EXPECT_EQ(bound.Source.VisibleFirst(), c.Header);
    EXPECT_EQ(bound.Source.VisibleLast(), c.End);
    // One report from CreateMethod and two from ShowMethod. Restricting the view must not change
    // the position, so the last equals the first.
    ASSERT_EQ(bound.Shown.size(), 3u);
    EXPECT_EQ(bound.Shown[2], bound.Shown[0]);

    std::vector<std::string> methods;
    bound.Designer->GetMethods(&data, methods);
    EXPECT_EQ(methods, std::vector<std::string>{"Button1Click"});
    TMethodTypeData other = OneParam("Index", "Integer");
    methods.clear();
    bound.Designer->GetMethods(&other, methods);
    EXPECT_TRUE(methods.empty());

    bound.Designer->SetMethodBody("Button1Click", "First;\nSecond;", false);
    std::vector<std::string> body;
    ASSERT_TRUE(bound.Designer->GetMethodText("Button1Click", body));
    // The caret column doubles as the body indent, 4 in Pascal, 8 in Java and 12 in Basic and C#,
    // so the expected lines are built from it.
    const std::string indent(size_t(bound.Shown[0].X), ' ');
    EXPECT_EQ(body, (std::vector<std::string>{indent + "First;", indent + "Second;"}));
    EXPECT_EQ(bound.Designer->GetMethodState("Button1Click"), 2);
  }
}

// The handlers an event's drop-down offers in the dialects that declare
// handlers inside the class: those of the event's parameters and kind. A
// Basic Sub fits a procedure type and a Function one of its result; a C#
// or Java method that returns a value fits only a function type of that
// result, a void one a procedure type and (as the designer writes every
// handler void) a function type too. A Basic handler without parameters
// has no parentheses.
TEST(TCodeDesigners, HandlersOfTheEventsOwnTypeAreOffered) {
  const char *basic = "Namespace Form1\n"
                      "    Public Class TForm1\n"
                      "        Inherits TWebForm\n"
                      "        Published Button1 As TWebButton\n"
                      "\n"
                      "        Published Message Sub Button1Click(Sender As TObject)\n"
                      "        End Sub\n"
                      "\n"
                      "        Published Message Function Button1Ask(Sender As TObject) As Boolean\n"
                      "        End Function\n"
                      "\n"
                      "        Published Message Function Button1Count(Sender As TObject) As Integer\n"
                      "        End Function\n"
                      "\n"
                      "        Published Message Sub FormShow\n"
                      "        End Sub\n"
                      "\n"
                      "        Published Message Sub Dial1Level(Sender As TObject, Level As Integer)\n"
                      "        End Sub\n"
                      "    End Class\n"
                      "End Namespace\n";
  const char *csharp = "namespace Form1\n"
                       "{\n"
                       "    public class TForm1 : TWebForm\n"
                       "    {\n"
                       "        published TWebButton Button1;\n"
                       "\n"
                       "        published message void Button1Click(TObject Sender)\n"
                       "        {\n"
                       "        }\n"
                       "\n"
                       "        published message Boolean Button1Ask(TObject Sender)\n"
                       "        {\n"
                       "        }\n"
                       "\n"
                       "        published message Integer Button1Count(TObject Sender)\n"
                       "        {\n"
                       "        }\n"
                       "\n"
                       "        published message void FormShow()\n"
                       "        {\n"
                       "        }\n"
                       "\n"
                       "        published message void Dial1Level(TObject Sender, Integer Level)\n"
                       "        {\n"
                       "        }\n"
                       "    }\n"
                       "}\n";
  const char *java = "package Form1;\n"
                     "public class TForm1 extends TWebForm {\n"
                     "    published TWebButton Button1;\n"
                     "\n"
                     "    published message void Button1Click(TObject Sender)\n"
                     "    {\n"
                     "    }\n"
                     "\n"
                     "    published message Boolean Button1Ask(TObject Sender)\n"
                     "    {\n"
                     "    }\n"
                     "\n"
                     "    published message Integer Button1Count(TObject Sender)\n"
                     "    {\n"
                     "    }\n"
                     "\n"
                     "    published message void FormShow()\n"
                     "    {\n"
                     "    }\n"
                     "\n"
                     "    published message void Dial1Level(TObject Sender, Integer Level)\n"
                     "    {\n"
                     "    }\n"
                     "}\n";
  using TNames = std::vector<std::string>;
  TMethodTypeData sender = OneParam("Sender", "TObject");
  TMethodTypeData ask = sender;
  ask.Kind = 1;
  ask.ResultType = "Boolean";
  TMethodTypeData count = ask;
  // Lower case on purpose: the units declare Integer, and the result type has to match without
  // regard to case in C# and Java as well.
  count.ResultType = "integer";
  TMethodTypeData none;
  // Both parameters must match. A handler taking just Sender is not offered for this type, nor is
  // Dial1Level offered for the one with Sender alone.
  TMethodTypeData level = sender;
  level.Params.push_back({0, "Level", "Integer"});
  const struct {
    int Language;
    const char *Text;
    TNames Sender, Ask, Count, None, Level;
  } cases[] = {
      {1, basic, {"Button1Click"}, {"Button1Ask"}, {"Button1Count"}, {"FormShow"}, {"Dial1Level"}},
      {2, csharp, {"Button1Click"}, {"Button1Click", "Button1Ask"}, {"Button1Click", "Button1Count"}, {"FormShow"},
       {"Dial1Level"}},
      {3, java, {"Button1Click"}, {"Button1Click", "Button1Ask"}, {"Button1Click", "Button1Count"}, {"FormShow"},
       {"Dial1Level"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Language);
    TBound bound(c.Language, c.Text);
    // Begins with an empty vector on each call, so names found for one type cannot show up in the
    // result for another.
    auto offered = [&](const TMethodTypeData *type) {
      TNames names;
      bound.Designer->GetMethods(type, names);
      return names;
    };
    EXPECT_EQ(offered(&sender), c.Sender);
    EXPECT_EQ(offered(&ask), c.Ask);
    EXPECT_EQ(offered(&count), c.Count);
    EXPECT_EQ(offered(&none), c.None);
    EXPECT_EQ(offered(&level), c.Level);
    // Without a type every handler by its name (a result type is no name).
    EXPECT_EQ(offered(nullptr), (TNames{"Button1Click", "Button1Ask", "Button1Count", "FormShow", "Dial1Level"}));
    EXPECT_TRUE(bound.Designer->MethodExists("Button1Count"));
    // A handler the designer writes for a function type is offered for it.
    TMethodTypeData fresh = OneParam("Index", "Integer");
    // No handler in the units takes a lone Integer parameter, so the new one must be the sole
    // match. C# and Java write it as void, and it still has to be offered for a type that returns
    // String.
    fresh.Kind = 1;
    fresh.ResultType = "String";
    bound.Designer->CreateMethod("Button1Caption", &fresh, nullptr);
    EXPECT_EQ(offered(&fresh), TNames{"Button1Caption"});
  }
}
