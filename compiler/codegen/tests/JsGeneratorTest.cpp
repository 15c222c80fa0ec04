// The JavaScript generator on small programmes: the driver's choices and
// the forms of declarations and statements where they matter.
#include "GeneratorFixture.h"
#include "NodeRunner.h"
#include "foundation/LocaleInfo.h"
#include "compiler/codegen/JsUnitCache.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/StatementEntities.h"
#include "platform/rtl/SysUtils.h"

#include <sstream>

namespace bravel::compiler::codegen::test {
namespace {

constexpr const char *Program = R"(program Shop;
uses
  Stock, Lazy;
type
  TPoint = record
    X, Y: Integer;
  end;
  TShape = class
  public
    procedure Draw; virtual; abstract;
    function Size: Integer; virtual;
  end;
var
  A, B: TPoint;
  N: Integer;
function TShape.Size: Integer;
begin
  Result := 1;
end;
procedure Count;
begin
  N := N + 1;
end;
begin
  A.X := 1;
  B := A;
  Count;
  WriteLn(B.X, Stock.Level, Lazy.Ready);
end.
)";

// A unit loaded on demand: its classes register and its initialization
// runs at the end of its own text.
constexpr const char *LazyUnit = R"(unit Lazy;
{$MA DYNAMIC}
interface
type
  TLazy = class
  end;
var
  Ready: Boolean;
implementation
initialization
  Ready := True;
end.
)";

constexpr const char *StockUnit = R"(unit Stock;
interface
var
  Level: Integer;
implementation
initialization
  Level := 3;
end.
)";

class JsGenerator : public GeneratorFixture {
protected:
  void SetUp() override {
    GeneratorFixture::SetUp();
    AddSource("Shop", Program);
    AddSource("Stock", StockUnit);
    AddSource("Lazy", LazyUnit);
  }
};

TEST_F(JsGenerator, RecordHelpersAreWrittenOnceAndAbstractMethodsGetNoEntry) {
  const TScripts scripts = Generate("Shop", {});
  ASSERT_EQ(scripts.Texts.count("shop.js"), 1u);
  const std::string &text = scripts.Texts.at("shop.js");
  // Two variables have the type TPoint, yet its helpers are written once, per type and not per
  // use.
  EXPECT_EQ(Occurrences(text, "function Init_tpoint("), 1);
  EXPECT_EQ(Occurrences(text, "function SetVal_tpoint("), 1);
  EXPECT_EQ(Occurrences(text, "p.size=tshape_size;"), 1);
  // Draw is abstract and has no body, so an entry for it would name a routine that does not exist.
  EXPECT_EQ(Occurrences(text, "p.draw="), 0);
  // B := A copies the record through the helper, source first and target second. A plain script
  // assignment would make both names share one object.
  EXPECT_EQ(Occurrences(text, "SetVal_tpoint(a,b);"), 1);
}

TEST_F(JsGenerator, ModuleUnitsGetTheirOwnScriptsWhenResourcesAreNotPackaged) {
  TJsGenerationOptions options;
  const TScripts packaged = Generate("Shop", options);
  // Packaged, everything lands in a single script, dynamic units included.
  ASSERT_EQ(packaged.Texts.size(), 1u);
  const std::string &main = packaged.Texts.at("shop.js");
  EXPECT_EQ(Occurrences(main, "_lddmods[\"Stock\"]=true;"), 1);
  // The order inside the unit's text matters: it is marked as loaded, its class is registered, and
  // only then does its initialization run.
  EXPECT_EQ(Occurrences(main, "_lddmods[\"Lazy\"]=true;\r\n  Register_tlazy();\r\n  ready=true;"), 1) << main;
  // A unit of dynamic load mode is not registered by the start routine.
  const std::string start = main.substr(main.find("function RegClasses(){"));
  // Cuts the start routine off at its first closing brace, so the registration in Lazy's own text,
  // elsewhere in the same script, is not counted.
  EXPECT_EQ(Occurrences(start.substr(0, start.find('}')), "tlazy"), 0);

  options.PackageResources = false;
  const TScripts separate = Generate("Shop", options);
  // The unit's script keeps the spelling of its name, Lazy.js, while the main script is in lower
  // case, shop.js.
  ASSERT_EQ(separate.Texts.count("Lazy.js"), 1u);
  EXPECT_EQ(Occurrences(separate.Texts.at("shop.js"), "_lddmods[\"Lazy\"]=true;"), 0);
  EXPECT_EQ(Occurrences(separate.Texts.at("shop.js"), "_lddmods[\"Stock\"]=true;"), 1);
  // A script of its own has to report by name that it has been loaded.
  EXPECT_EQ(Occurrences(separate.Texts.at("Lazy.js"), "_ModuleLoadCallBack(\"Lazy\");"), 1);
  // Outside files are referenced by the start page then, not copied.
  EXPECT_EQ(Occurrences(separate.Texts.at("shop.js"), "function WriteLn("), 0);
  // Packaged, the outside file with WriteLn is copied into the main script, once.
  EXPECT_EQ(Occurrences(main, "function WriteLn("), 1);
}

TEST_F(JsGenerator, ProjectWithServerSideHasNoStartCall) {
  TJsGenerationOptions options;
  options.ServerSide = true;
  const TScripts scripts = Generate("Shop", options);
  ASSERT_EQ(scripts.Texts.count("shop.js"), 1u);
  // The script still carries its start settings but does not start the programme by itself.
  EXPECT_EQ(Occurrences(scripts.Texts.at("shop.js"), "JMain();"), 0);
  EXPECT_EQ(Occurrences(scripts.Texts.at("shop.js"), "isQuendrelApp=false;"), 1);
}

TEST_F(JsGenerator, StopRequestEndsTheRunAndHandsNothingOver) {
  TJsGenerationOptions options;
  int asked = 0;
  // Answers yes to the very first question. The count staying at 1 shows that the generator does
  // not ask again once it has been told to stop.
  options.StopRequested = [&asked] { return ++asked >= 1; };
  std::string failure;
  const TScripts scripts = Generate("Shop", options, &failure);
  // A stopped run hands over no script at all, not the part written so far, and it also reports a
  // failure text.
  EXPECT_TRUE(scripts.Texts.empty());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(failure.empty());
}

TEST_F(JsGenerator, OptimisationDropsUnusedPrologueLines) {
  TJsGenerationOptions options;
  options.Optimize = true;
  // Size uses neither its receiver nor a separate result variable: both prologue lines become
  // empty, and the assignment and the return fold into "return 1;". In the Count routine, "|0"
  // brings the sum back to 32 signed bits, so 2147483647 + 1 gives -2147483648.
  const std::string text = Generate("Shop", options).Texts.at("shop.js");
  // A dropped line leaves an empty line in readable output.
  EXPECT_NE(text.find("function tshape_size(){\r\n\r\n\r\n  return 1;\r\n}"), std::string::npos) << text;
  // An Integer counts round at its bounds, as fpc's does.
  EXPECT_NE(text.find("  n=(n + 1)|0;"), std::string::npos) << text;
  options.Optimize = false;
  const std::string plain = Generate("Shop", options).Texts.at("shop.js");
  // Without optimisation the full form stands: self, the result variable set to 0, the assignment
  // and the return.
  EXPECT_NE(plain.find("function tshape_size(){\r\n  var self=this;\r\n  var result=0;\r\n  result=1;\r\n  return "
                       "result;\r\n}"),
            std::string::npos)
      << plain;
}

TEST_F(JsGenerator, UnchangedUnitsAreCopiedFromTheCacheByteForByte) {
  TProgramme *programme = LoadOpen("Shop");
  TJsUnitCache cache;
  TJsGenerationOptions options;
  options.UnitCache = &cache;
  // The first folder holds the test's own files, the second the framework's browser scripts.
  options.SearchPath = {FFolder, std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
  TScripts first, second, marked, optimized;
  GenerateJavaScript(programme, TJsGenerationType::Both, options, first);
  // The cache starts out empty, so the first run can only fill it.
  EXPECT_EQ(cache.Hits(), 0);
  // Units just written are copied only once the run has succeeded.
  GenerateJavaScript(programme, TJsGenerationType::Both, options, second);
  EXPECT_EQ(cache.Hits(), 0);
  // This is the step that lets entries be used: the run before it found the same units in the
  // cache and still had no hit.
  MarkUnitsGenerated(programme);
  GenerateJavaScript(programme, TJsGenerationType::Both, options, second);
  EXPECT_GT(cache.Hits(), 0);
  // Copied units must give exactly the text that writing them gave.
  EXPECT_EQ(second.Texts, first.Texts);

  // The cached text is what goes out, not a text written again.
  TJsCachedUnit entry;
  ASSERT_TRUE(cache.Find("Stock", false, entry));
  // Plants a line that no generator writes, so its presence in the next output can only come from
  // the cache.
  entry.Text = "var cachedmarker=1;\r\n" + entry.Text;
  // The entry's line count has to stay in step with its text, which has just grown by one line.
  entry.Lines += 1;
  cache.Store("Stock", false, entry);
  GenerateJavaScript(programme, TJsGenerationType::Both, options, marked);
  EXPECT_EQ(Occurrences(marked.Texts.at("shop.js"), "var cachedmarker=1;"), 1);

  // A text made with the other optimisation setting is written again.
  options.Optimize = true;
  // The marker disappears because Stock is generated anew and the planted entry is passed over.
  GenerateJavaScript(programme, TJsGenerationType::Both, options, optimized);
  EXPECT_EQ(Occurrences(optimized.Texts.at("shop.js"), "var cachedmarker=1;"), 0);
  EXPECT_TRUE(FOpenSink.Errors.empty());
}

// The value "first, second" names two files: the blank after the comma is not part of a name, and
// the .js ending is added.
TEST_F(JsGenerator, EveryFileOfACommaSeparatedExternalValueIsCopied) {
  AddSource("Widgets", R"(unit Widgets;
interface
procedure Show; ['External=first, second'];
implementation
end.
)");
  AddSource("Board", "program Board;\nuses\n  Widgets;\nbegin\n  Show;\nend.\n");
  // Show has no body in Widgets; this file supplies it under the name the call in Board uses.
  std::ofstream(std::filesystem::path(FFolder) / "first.js") << "function Show(){}\n";
  std::ofstream(std::filesystem::path(FFolder) / "second.js") << "var secondLoaded=true;\n";
  const std::string text = Generate("Board", {}).Texts.at("board.js");
  // Each file is copied exactly once, whether or not the programme calls into it.
  EXPECT_EQ(Occurrences(text, "function Show(){}"), 1);
  EXPECT_EQ(Occurrences(text, "var secondLoaded=true;"), 1);
}

TEST_F(JsGenerator, GotoIsReportedWhereItStands) {
  TProgramme *programme = LoadOpen("Shop");
  TCompoundStatement *body = programme->GetProjectUnit()->GetBlock()->GetBody();
  // The statement is built by hand and put into the loaded main body, so the test depends on the
  // generator alone and not on what the parser does with goto.
  auto *jump = new TGotoStatement(body);
  TSourcePosition at;
  at.Line = 7;
  at.StartColumn = 3;
  at.EndColumn = 8;
  jump->SetLocation(at);
  body->GetStatements()->Add(jump);
  TScripts scripts;
  TJsGenerationOptions options;
  options.SearchPath = {std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
  GenerateJavaScript(programme, TJsGenerationType::Both, options, scripts);
  // Exactly one error, although the rest of the programme is generated as usual.
  ASSERT_EQ(FOpenSink.Errors.size(), 1u);
  EXPECT_NE(FOpenSink.Errors.front().find("(7,3)"), std::string::npos) << FOpenSink.Errors.front();
  EXPECT_NE(FOpenSink.Errors.front().find("Goto statements cannot be translated to JavaScript"), std::string::npos);
}

// Methods of records and enumerations are routines taking their receiver
// first: the value before the dot, the with statement's object, or the
// receiver of the method being run. A receiver of a plain value cannot be
// given a new value through the script's arguments.
TEST_F(JsGenerator, ValueTypeMethodsTakeTheirReceiverFirst) {
  AddSource("Geo", R"(program Geo;
type
  TPoint = record
    X, Y: Integer;
  end;
  TTurn = (tLeft, tRight);
procedure TPoint.Move(DX: Integer);
begin
  X := X + DX;
end;
procedure TPoint.Twice(DX: Integer);
begin
  Move(DX);
  Self.Move(DX);
end;
class function TPoint.Origin: TPoint;
begin
  Result.X := 0;
end;
procedure TTurn.Flip;
begin
  Self := tLeft;
end;
var
  P: TPoint;
  T: TTurn;
begin
  P := TPoint.Origin;
  P.Twice(2);
  with P do
    Move(1);
  T.Flip;
end.
)");
  TProgramme *programme = LoadOpen("Geo");
  // Loading has to be free of errors, so that the single error counted at the end must come from
  // generating.
  ASSERT_TRUE(FOpenSink.Errors.empty()) << FOpenSink.Errors.front();
  TScripts scripts;
  TJsGenerationOptions options;
  options.SearchPath = {std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
  GenerateJavaScript(programme, TJsGenerationType::Both, options, scripts);
  const std::string &text = scripts.Texts.at("geo.js");
  EXPECT_EQ(Occurrences(text, "function __tpoint_move(__self,dx){"), 1) << text;
  // The bare X in Move means the receiver's field, so it is written through __self.
  EXPECT_EQ(Occurrences(text, "__self.x=(__self.x + dx)|0;"), 1) << text;
  // Twice calls Move once bare and once through Self; both pass on its own receiver.
  EXPECT_EQ(Occurrences(text, "__tpoint_move(__self,dx);"), 2) << text;
  // One occurrence is the definition and one the call. A class function has no receiver, so its
  // parameter list is empty.
  EXPECT_EQ(Occurrences(text, "___tpoint_origin()"), 2) << text;
  EXPECT_EQ(Occurrences(text, "__tpoint_twice(p,2);"), 1) << text;
  // The object of the with statement becomes the receiver, just as if P.Move(1) had been written.
  EXPECT_EQ(Occurrences(text, "__tpoint_move(p,1);"), 1) << text;
  // The only error is for Self := tLeft in Flip. Lines and columns count from 0, so the statement
  // on the 22nd line, indented by two blanks, is reported at (21,2). Move changes a field of its
  // receiver, which works because a record is passed as an object.
  ASSERT_EQ(FOpenSink.Errors.size(), 1u);
  EXPECT_NE(FOpenSink.Errors.front().find("(21,2)"), std::string::npos) << FOpenSink.Errors.front();
  EXPECT_NE(FOpenSink.Errors.front().find("Method \"Flip\" assigns Self"), std::string::npos)
      << FOpenSink.Errors.front();
}

// The image control's class is Image in the source; written as such it
// would hide the browser's own Image. Generated code names it Image_, and
// so a field or parameter of that name, while its class name stays Image.
TEST_F(JsGenerator, TheNameImageIsWrittenSoTheBrowsersImageStays) {
  AddSource("Pics", R"(program Pics;
uses
  SystemControls, SystemControlsSTD;
type
  TGallery = class
  public
    Image: Image;
  end;
var
  G: TGallery;
  Logo: TWebControl;
function Twice(Image: Integer): Integer;
begin
  Result := Image * 2;
end;
begin
  G := TGallery.Create;
  G.Image := Image.Create('Logo', nil);
  G.Image.SetupImageAttrs('logo.png', False, True, smFitY);
  Logo := G.Image;
  if Logo is Image then
    WriteLn((Logo as Image).ClassName, ' ', (Logo as Image).Picture, ' ', Twice(3), ' ', Ord(G.Image.StretchMode));
end.
)");
  const std::string text = Generate("Pics", {}).Texts.at("pics.js");
  // Creating, type tests and parameters all have to use the changed name, or they would refer to
  // the browser's Image. The parameter is put in lower case as well, giving image_.
  EXPECT_EQ(Occurrences(text, "Create_Image_().Create('Logo',null)"), 1) << text;
  EXPECT_EQ(Occurrences(text, "_IS(logo,Image_)"), 1) << text;
  EXPECT_EQ(Occurrences(text, "function twice(image_){"), 1) << text;
  // Guards against a place that still writes the creation helper under the unchanged name.
  EXPECT_EQ(Occurrences(text, "Create_Image("), 0) << text;
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  std::string output;
  ASSERT_EQ(testing::RunNode("globalThis.Image = function () {};\nvar browsers = globalThis.Image;\n" + text +
                                 "\nconsole.log(globalThis.Image === browsers && !('Picture' in new browsers()),"
                                 " WebControlFactory._Find('Image').ControlClass === Image_);",
                             "", output),
            0)
      << output;
  // In order: the unchanged class name, the picture, Twice(3) as 6, and smFitY as ordinal 1.
  EXPECT_EQ(output, "Image logo.png 6 1\ntrue true\n") << output;
}

TEST_F(JsGenerator, MarksTheGeneratedLinesOfRoutineBodies) {
  TProgramme *programme = LoadOpen("Shop");
  // The scratch tables are taken before the run and released only after both line numbers have
  // been read into locals.
  AcquireScratchTables();
  TScripts scripts;
  TJsGenerationOptions options;
  options.SearchPath = {std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
  GenerateJavaScript(programme, TJsGenerationType::Both, options, scripts);
  std::vector<std::string> lines;
  const std::string &text = scripts.Texts.at("shop.js");
  // Cuts the script at each line break, so the index in the list is the line number from 0. Text
  // after the last break is not added.
  for (size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  // A method's body is listed among the unit's functions under the class and method names joined
  // by an underscore.
  auto *size = EntityAs<TFunctionHeader>(programme->GetProjectUnit()->GetBlock()->GetFunctions()->FindByName("TShape_Size"));
  ASSERT_NE(size, nullptr);
  const TCompoundStatement *body = size->GetBlock()->GetBody();
  const uint16_t start = body->GetGeneratedLine(), end = body->GetGeneratedEndLine();
  ReleaseScratchTables();
  // Checked before the list is indexed with these numbers.
  ASSERT_LT(end, lines.size());
  // The body's first line is the one that sets up the result, not the routine's heading: "var
  // self=this;" stands one line above it and the heading two. The end line is the closing brace.
  EXPECT_EQ(lines[start], "  var result=0;");
  EXPECT_EQ(lines[start + 1], "  result=1;");
  EXPECT_EQ(lines[end], "}");
  EXPECT_EQ(lines[start - 2], "function tshape_size(){");
}

// The scripts with their line map, split into lines and entries.
class TMappedScripts final : public TScriptSink {
public:
  // Lines are appended under the script's name, so an object of this class should serve a single
  // run; a second run would double the lists and shift nothing but their length.
  void AddScript(const std::string &name, const std::string &text) override {
    std::vector<std::string> &lines = Lines[name];
    for (size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
      lines.push_back(text.substr(from, at - from));
  }
  void AddLineMap(const std::string &name, const std::string &text) override {
    MapName = name;
    MapText = text;
  }
  // The script line a unit's source line maps to; -1 for none.
  int32_t ScriptLine(const std::string &script, const std::string &unit, int32_t line) const {
    std::istringstream stream(MapText);
    for (std::string entry; std::getline(stream, entry);) {
      // An entry has four fields parted by tabs: script name, unit name, source line and script
      // line.
      std::istringstream fields(entry);
      std::string scriptName, unitName, source, target;
      std::getline(fields, scriptName, '\t');
      std::getline(fields, unitName, '\t');
      std::getline(fields, source, '\t');
      std::getline(fields, target, '\t');
      // The script name must match exactly, the unit name in any case. The source line is
      // converted only when both names match, and the first fitting entry decides.
      if (scriptName == script && rtl::SameText(unitName, unit) && std::stoi(source) == line)
        return std::stoi(target);
    }
    return -1;
  }
  std::map<std::string, std::vector<std::string>> Lines;
  std::string MapName, MapText;
};

TEST_F(JsGenerator, TheLineMapTakesEachStatementLineToTheScriptLineWrittenForIt) {
  TProgramme *programme = LoadOpen("Shop");
  TJsUnitCache cache;
  TJsGenerationOptions options;
  options.UnitCache = &cache;
  options.SearchPath = {FFolder, std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
  TMappedScripts first, cached;
  GenerateJavaScript(programme, TJsGenerationType::Both, options, first);
  MarkUnitsGenerated(programme);
  GenerateJavaScript(programme, TJsGenerationType::Both, options, cached);
  // Without a hit the second run would only repeat the first, and the comparison below would say
  // nothing about copied units.
  ASSERT_GT(cache.Hits(), 0);
  EXPECT_EQ(first.MapName, "shop.js.lines");
  // Source lines from 0: a routine's statement, the main body's (in the
  // start routine), a unit's initialization.
  const struct {
    const char *Unit;
    int32_t Line;
    const char *Written;
  } cases[] = {
      {"Shop", 17, "result=1;"}, {"Shop", 21, "n="},    {"Shop", 24, "a.x=1;"},
      {"Shop", 26, "count();"},  {"Stock", 6, "level=3;"},
  };
  // Both runs are checked, since a unit copied from the cache must map to the right lines as well.
  for (const TMappedScripts *scripts : {&first, &cached})
    for (const auto &c : cases) {
      const int32_t line = scripts->ScriptLine("shop.js", c.Unit, c.Line);
      const std::vector<std::string> &lines = scripts->Lines.at("shop.js");
      // The check for -1 has to come before the cast: as a size_t it would become a huge number.
      ASSERT_GE(line, 0) << c.Unit << ":" << c.Line << "\n" << scripts->MapText.substr(0, 3000);
      ASSERT_LT(size_t(line), lines.size());
      // Searches within the line, so indentation and the rest of the statement do not matter.
      EXPECT_NE(lines[size_t(line)].find(c.Written), std::string::npos) << c.Unit << ":" << c.Line << " -> "
                                                                         << lines[size_t(line)];
    }
  // Lines without a statement have no entry.
  EXPECT_EQ(first.ScriptLine("shop.js", "Shop", 16), -1);
  EXPECT_EQ(first.ScriptLine("shop.js", "Shop", 14), -1);
  EXPECT_EQ(cached.MapText, first.MapText);
}

TEST_F(JsGenerator, LocaleTablesHoldEscapedValues) {
  foundation::TLocaleInfo locale;
  // Holds a quote, which would end the string literal, and a closing script tag, which would end
  // the script block of a page.
  locale.NumericLocale().SetDecimalSeparator("\"</script>");
  // The three bytes are the line separator U+2028 in UTF-8, a character that older script engines
  // treat as a line break inside a string.
  locale.DateTimeLocale().SetTodayName("it's\xE2\x80\xA8now");
  locale.DateTimeLocale().SetFirstDayOfTheWeek(1);
  TJsGenerationOptions options;
  options.CurrentLocale = &locale;
  const std::string text = Generate("Shop", options).Texts.at("shop.js");
  // The invariant table is written next to the current one and keeps its own values, as the "." in
  // the output below shows.
  EXPECT_EQ(Occurrences(text, "gv_invariantlocale = {"), 1);
  EXPECT_NE(text.find("DecimalSeparator:\"\\\"<\\/script>\""), std::string::npos);
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  std::string output;
  ASSERT_EQ(testing::RunNode(text + "\nconsole.log(gv_invariantlocale.NumericLocale.DecimalSeparator+\" \"+"
                                    "gv_currentlocale.NumericLocale.DecimalSeparator+\" \"+"
                                    "gv_currentlocale.DateTimeLocale.TodayName.length+\" \"+"
                                    "gv_currentlocale.DateTimeLocale.FirstDayOfTheWeek);",
                             "", output),
            0)
      << output;
  // The first line is the programme's own WriteLn: B.X is 1, Level is 3 and Ready is TRUE, with
  // nothing between them. The length 8 counts the line separator as one character: four for
  // "it's", one for it and three for "now".
  EXPECT_EQ(output, "13TRUE\n. \"</script> 8 1\n") << output;
}

TEST_F(JsGenerator, StartPageEscapesItsValuesAndNeedsTheRenderingOfADesign) {
  TJsGenerationOptions options;
  options.StartPage.Write = true;
  options.StartPage.ThemeName = "</script><script>alert(1)//";
  options.StartPage.BaseURL = "http://x/\"q'\xE2\x80\xA8";
  options.StartPage.MainFormName = "Main";
  options.StartPage.Charset = "utf-8\"><b";
  // A designed programme's page is its rendering: without one, no page.
  FForms = {"Stock"};
  std::string failure;
  // Shop now counts as designed, but no rendering is given: the run reports a failure and hands
  // over no page, rather than one with an empty body.
  const TScripts without = Generate("Shop", options, &failure);
  EXPECT_NE(failure.find("Cannot write the start page \"shop.html\""), std::string::npos) << failure;
  EXPECT_EQ(without.Texts.count("shop.html"), 0u);
  // Nothing designed: the page's body is left to the programme.
  FForms.clear();
  const TScripts designLess = Generate("Shop", options);
  ASSERT_EQ(designLess.Texts.count("shop.html"), 1u);
  EXPECT_NE(designLess.Texts.at("shop.html").find("</head>\r\n<body></body>\r\n</html>\r\n"), std::string::npos);

  // The callback fills in the whole body element and returns true to say that it has done so.
  options.StartPage.RenderBody = [](std::string &body) {
    body = "<body onload=\"JMain()\"></body>";
    return true;
  };
  const TScripts scripts = Generate("Shop", options);
  ASSERT_EQ(scripts.Texts.count("shop.html"), 1u);
  const std::string &page = scripts.Texts.at("shop.html");
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // page begins with the document type.
  EXPECT_EQ(page.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n", 0), 0u);
  // Inside an attribute the value is escaped as HTML; inside the script block below, the rules for
  // script strings apply instead.
  EXPECT_NE(page.find("charset=utf-8&quot;&gt;&lt;b\">"), std::string::npos);
  EXPECT_NE(page.find("<script language=\"JavaScript\" src=\"Scripts/System/shop.js\"></script>"), std::string::npos);
  EXPECT_NE(page.find("<body onload=\"JMain()\"></body>\r\n</html>\r\n"), std::string::npos);
  // Only the page's own closing tags end its script block.
  const size_t open = page.find("<script type=\"text/javascript\">");
  // Finds the first closing tag after the opening one. If the theme name were written as it
  // stands, the block would already end inside that value and the checks below would fail.
  const size_t close = page.find("</script>", open);
  ASSERT_NE(close, std::string::npos);
  // 31 is the length of the opening tag searched for above, so the block holds only the script
  // between the tags.
  const std::string block = page.substr(open + 31, close - open - 31);
  // Only the closing tag inside the value needs its slash escaped; the opening tag does no harm
  // within a string.
  EXPECT_NE(block.find("var currenttheme=\"<\\/script><script>alert(1)//\";"), std::string::npos) << block;
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  std::string output;
  EXPECT_EQ(testing::RunNode(block + "\nconsole.log(currenttheme==\"</script><script>alert(1)//\", gvBaseURL.length);",
                             "", output),
            0)
      << output;
  // Running the block gives the values back unchanged: the theme name compares equal, and the base
  // address has 13 characters with the line separator counted as one.
  EXPECT_EQ(output, "true 13\n");
}

// Unpackaged, a dynamic unit has a script of its own, written after the
// main one: the page still loads the main script, then the theme's script
// (its values, its control styles and a packaged form's HTML), which a
// theme-less programme has none of.
TEST_F(JsGenerator, StartPageLoadsTheMainScriptAndTheThemesScript) {
  TJsTheme theme;
  theme.Name = "ProjectTheme";
  // Covers a theme with and without packaging, and no theme at all, so that the theme's script is
  // seen to depend on the theme and not on packaging.
  const struct {
    bool Packaged;
    const TJsTheme *Theme;
  } cases[] = {{false, &theme}, {true, &theme}, {false, nullptr}};
  for (const auto &c : cases) {
    TJsGenerationOptions options;
    options.StartPage.Write = true;
    options.PackageResources = c.Packaged;
    options.Theme = c.Theme;
    const TScripts scripts = Generate("Shop", options);
    ASSERT_EQ(scripts.Texts.count("shop.html"), 1u);
    // The unit's own script exists only in the unpackaged runs, and in none of them does the page
    // name it.
    EXPECT_EQ(scripts.Texts.count("Lazy.js"), c.Packaged ? 0u : 1u);
    const std::string &page = scripts.Texts.at("shop.html");
    const size_t main = page.find("<script language=\"JavaScript\" src=\"Scripts/System/shop.js\"></script>");
    EXPECT_NE(main, std::string::npos) << page;
    EXPECT_EQ(page.find("Lazy.js"), std::string::npos) << page;
    const size_t own = page.find("src=\"Scripts/System/ProjectTheme.js\"");
    if (c.Theme) {
      EXPECT_EQ(scripts.Texts.count("ProjectTheme.js"), 1u);
      EXPECT_NE(own, std::string::npos) << page;
      // The order on the page counts: the theme's script has to follow the main one.
      EXPECT_GT(own, main) << page;
    } else {
      EXPECT_EQ(own, std::string::npos) << page;
    }
  }
}

// A script number holds every integer only up to 2^53: each place where a
// 64-bit value is written past it, or can grow past it, is a warning at
// its line, given once however often the text is written.
TEST_F(GeneratorFixture, SixtyFourBitValuesPastTheScriptsIntegersAreWarnedAtTheirLines) {
  AddSource("Wide", R"(program Wide;
var
  A, B: Int64;
  I, J: Integer;
begin
  A := High(Int64);
  B := 1152921504606846976;
  A := A * B;
  I := I * J;
  B := 9007199254740992 + Low(Integer);
  WriteLn(A, B, I);
end.
)");
  TJsGenerationOptions options;
  Generate("Wide", options);
  const std::vector<std::string> expected = {
      "wide(5,7):The integer 9223372036854775807 is past 2^53: JavaScript holds it as the nearest "
      "double, not exactly",
      "wide(6,7):The integer 1152921504606846976 is past 2^53: JavaScript holds it as the nearest "
      "double, not exactly",
      "wide(7,9):A product of 64-bit integers can pass 2^53, past which JavaScript holds only the "
      "nearest double"};
  EXPECT_EQ(FWarnings, expected);
}

} // namespace
} // namespace bravel::compiler::codegen::test
