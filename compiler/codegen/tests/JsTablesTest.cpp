// The data scripts of the JavaScript generator: theme values, control
// styles, form HTML functions, locale scripts and the records that locate
// the localizable constants. The scripts are run under node where it
// matters that their values arrive unchanged.
#include "GeneratorFixture.h"
#include "NodeRunner.h"
#include "compiler/codegen/JsNames.h"
#include "foundation/LocaleInfo.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace bravel::compiler::codegen::test {
namespace {

// Generates the programme Shop with its unit Stock under changing options, then examines the
// scripts and binary records that come out. The fixture holds the theme that the tests pass to the
// generator by address, with HostileText among its values. Text searches check which parts are
// present, RunScript runs a script between a prelude and printing checks, and the Read functions
// decode a record from front to back through one shared position. Values with line ends or
// non-ASCII bytes are compared as hex, made by Hex on this side and by Buffer in node.
constexpr const char *TablesProgram = R"(program Shop;
uses
  Stock;
type
  TButton = class
  end;
var
  B: TButton;
begin
  B := TButton.Create;
  WriteLn(Stock.Greeting, Stock.Farewell);
end.
)";

// Loaded on demand: a script of its own unless resources are packaged.
constexpr const char *TablesStockUnit = R"(unit Stock;
{$MA DYNAMIC}
interface
resourcestring
  Greeting = 'Hello </script> ''x''';
  Farewell = 'Bye';
implementation
end.
)";

// A value that breaks every naive way of putting it into a script.
const std::string HostileText = "</script>\"'\r\n\xE2\x80\xA8\\end";

// Lower-case digits match what node's toString('hex') prints. The loop variable is unsigned, since
// a signed byte above 127 would index before the table: the byte E2 gives 14 and 2, so "e2".
std::string Hex(const std::string &bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char c : bytes) {
    text += Digits[c >> 4];
    text += Digits[c & 15];
  }
  return text;
}

// Puts four bytes together with the lowest first, so 01 02 00 00 reads as 513, and moves at behind
// them. The shifts are done unsigned, and at() throws when the record ends too early, which fails
// the test instead of reading past the end.
int32_t ReadInt32(const std::string &record, size_t &at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= uint32_t(static_cast<unsigned char>(record.at(at + i))) << (8 * i);
  at += 4;
  return int32_t(value);
}

// Reads a byte count and then that many bytes. substr clips at the record's end while at moves by
// the full count, so a text cut short leaves at beyond the record's size, which the comparison of
// the two shows.
std::string ReadString(const std::string &record, size_t &at) {
  const int32_t length = ReadInt32(record, at);
  const std::string text = record.substr(at, size_t(length));
  at += size_t(length);
  return text;
}

// Reads a count and then that many texts. The count is taken while the vector is constructed, so
// at already stands on the first text when the loop begins.
std::vector<std::string> ReadStrings(const std::string &record, size_t &at) {
  std::vector<std::string> texts(size_t(ReadInt32(record, at)));
  for (std::string &text : texts)
    text = ReadString(record, at);
  return texts;
}

// HTML ends a script at this tag in any letter case and also with blanks before the bracket, so
// the search is made in lower case and leaves out the ">". The escaped form with a backslash
// before the slash does not match.
bool HasClosingScriptTag(const std::string &text) {
  std::string lower = text;
  // tolower takes the value of an unsigned char; a negative char from a UTF-8 byte would be
  // outside its range.
  for (char &c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("</script") != std::string::npos;
}

// Gives each test the two sources and a theme of its own, so a test may change either without
// touching the others.
class JsTables : public GeneratorFixture {
protected:
  void SetUp() override {
    GeneratorFixture::SetUp();
    foundation::RegisterLocaleClasses();
    AddSource("Shop", TablesProgram);
    AddSource("Stock", TablesStockUnit);
    FTheme.Name = "Graphite";
    FTheme.Names = {"Colors.Color1", "Fonts.Font0", "Evil"};
    // Values pair with Names by position, so "Evil" holds HostileText. The second value refers to
    // another entry through "#theme#"; the script carries such a reference as a backquote and the
    // entry's name.
    FTheme.Values = {"16711680", "#theme#Colors.Color1", HostileText};
  }

  // Runs a script under node after the given prelude; answers what it
  // printed, or skips the test without node.
  std::string RunScript(const std::string &prelude, const std::string &script, const std::string &checks) {
    // The prelude comes first because the script calls into it while it loads, and the checks come
    // last because they read what the script defined. EXPECT is used since gtest's ASSERT needs a
    // function that returns nothing.
    std::string output;
    EXPECT_EQ(testing::RunNode(prelude + "\n" + script + "\n" + checks, "", output), 0) << output << script;
    return output;
  }

  TJsTheme FTheme;
};

TEST_F(JsTables, ThemeScriptCarriesValuesAndStylesUnchanged) {
  TJsStyleSet system{"System_Styles", {}, {}};
  TJsStyleItem item;
  item.Name = "TButton_Hover";
  item.StateSuffix = "Hover";
  item.RuntimeState = "Hover";
  item.Theme = HostileText;
  item.BorderStyle = "bsdashed";
  item.BorderSides = "Left, Bottom";
  item.FontStyle = "Bold, StrikeOut";
  system.Items.push_back(item);
  // push_back copies the item, so the same object is altered and added again. What is not assigned
  // anew carries over: all three items have the hostile theme text and the same font style.
  item.Name = "TButton";
  item.StateSuffix = "Default";
  item.BorderStyle = "bsRidge";
  system.Items.push_back(item);
  item.Name = "TMissing_Hover";
  item.StateSuffix = "Hover";
  TJsStyleImage image;
  image.Image = "Buttons\\Blue.png";
  image.Repeat = HostileText;
  image.HasImage = true;
  item.Images = {image, image};
  system.Items.push_back(item);
  const TJsStyleSet empty{"Navigator_Styles", {}, {}};

  for (const bool obfuscate : {false, true}) {
    SCOPED_TRACE(obfuscate ? "obfuscated" : "plain");
    TJsGenerationOptions options;
    options.Obfuscate = obfuscate;
    options.Theme = &FTheme;
    // The callback is asked by name and answers null for a set it does not know. The first
    // comparison ignores letter case, the second does not. The returned sets are locals of the
    // test, which outlive the call of Generate.
    options.StyleData = [&](const std::string &name) -> const TJsStyleSet * {
      if (rtl::SameText(name, "ShopVapp"))
        return &system;
      if (name == "Navigator_Styles")
        return &empty;
      return nullptr;
    };
    const TScripts scripts = Generate("Shop", options);
    ASSERT_EQ(scripts.Texts.count("Graphite.js"), 1u);
    const std::string &script = scripts.Texts.at("Graphite.js");
    EXPECT_FALSE(HasClosingScriptTag(script)) << script;
    EXPECT_EQ(Occurrences(script, "Navigator_Styles"), 0) << "a set without items is left out";
    if (testing::NodeProgram().empty())
      GTEST_SKIP() << "node is not installed";
    // The class's written name, as its registration flag spells it.
    const std::string main = scripts.Texts.at("shop.js");
    const std::string flag = std::string(JsName(TJsName::IsRegisteredPrefix, obfuscate));
    const size_t at = main.find(flag);
    ASSERT_NE(at, std::string::npos);
    const std::string button = main.substr(at + flag.size(), main.find("=false;", at) - at - flag.size());
    const std::string output =
        RunScript("var loaded;function _ModuleLoadCallBack(n){loaded=n}", script,
                  "var v=gv_themevalues,s=gv_controlstyles.System_Styles;"
                  "console.log(loaded, v['Fonts.Font0'], Buffer.from(v.Evil,'utf8').toString('hex'));"
                  "console.log(Object.keys(gv_controlstyles).join(), s.length, s.map(function(i){return i.name}).join());"
                  "console.log(s[0].bstyle, s[0].bsides, s[0].fstyle, s[1].bstyle, s[0].theme==v.Evil);"
                  "console.log(s[2].images.length, s[2].images[1].image, s[2].images[0].repeat==v.Evil,"
                  " s[2].images[0].hasimage, s[0].images);");
    // The styles of TButton appear under the class's written name, while TMissing, no class of the
    // programme, keeps its own. Two borders or two font styles add up to one number, here 9 = 8 +
    // 1. The image path has its backslash turned into a slash, and an item without images has no
    // such member at all.
    EXPECT_EQ(output, "Graphite `Colors.Color1 " + Hex(HostileText) + "\n" + "System_Styles 3 " + button +
                          "_Hover," + button + ",TMissing_Hover\n" + "5 9 9 0 true\n" +
                          "2 Buttons/Blue.png true true undefined\n");
  }
}

TEST_F(JsTables, ThemeAndLocaleScriptsNeedTheirSources) {
  // No theme, no locales folder: no data scripts besides the main one.
  const TScripts none = Generate("Shop", {});
  EXPECT_EQ(none.Texts.size(), 1u);

  TJsGenerationOptions options;
  options.Theme = &FTheme;
  options.ServerSide = true;
  options.LocalesFolder = FFolder;
  const TScripts scripts = Generate("Shop", options);
  ASSERT_EQ(scripts.Texts.count("Graphite.js"), 1u);
  // A server-side project loads its theme itself: no load callback.
  EXPECT_EQ(Occurrences(scripts.Texts.at("Graphite.js"), "_ModuleLoadCallBack"), 0);
  // No StyleData callback is set, yet the styles object is still written, empty, so that code
  // reading it finds an object.
  EXPECT_NE(scripts.Texts.at("Graphite.js").find("gv_controlstyles = {\r\n};\r\n"), std::string::npos);
  // The sources' folder has no XML file: no locale script.
  for (const auto &[name, text] : scripts.Texts)
    EXPECT_EQ(Occurrences(text, "gv_currentlocale = {"), 0) << name;
}

TEST_F(JsTables, FormHtmlFunctionsChooseTheirArraysByBrowser) {
  // The three texts are what the renderer answers for each browser; arrays and absent name the
  // script variables that must and must not appear for them.
  struct Case {
    const char *name;
    std::string gecko, explorer, explorer6;
    bool oldBrowsers;
    std::vector<const char *> arrays, absent;
  };
  const std::string page = "<div class=\"a\">it's</div>\r\n<script>x=1</script>\r\n" + HostileText;
  // An array is expected where a rendering differs from the first one. The text for the old
  // browser counts when oldBrowsers is set: the last row has a different text for it, but no
  // _ie6html.
  const std::vector<Case> cases = {
      {"one rendering", page, page, page, true, {"_html"}, {"_iehtml", "_ie6html"}},
      {"explorer differs", page, "<p>ie</p>", "", false, {"_html", "_iehtml"}, {"_ie6html"}},
      {"old explorer differs", page, page, "<p>six</p>", true, {"_html", "_ie6html"}, {"_iehtml"}},
      {"old option off", page, "<p>ie</p>", "<p>six</p>", false, {"_html", "_iehtml"}, {"_ie6html"}},
  };
  // Makes the unit Stock count as a form, so that the generator asks for its rendering.
  FForms = {"Stock"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TJsGenerationOptions options;
    options.Theme = &FTheme;
    options.OldBrowsers = c.oldBrowsers;
    options.RenderForm = [&](const TJsFormRendering &request, std::string &html) {
      EXPECT_EQ(request.FormName, "Stock");
      EXPECT_EQ(request.ThemeName, "Graphite");
      // Any request that is not for "GK" and not for version 6 gets the explorer text.
      html = request.Browser == "GK" ? c.gecko : request.Version == 6 ? c.explorer6 : c.explorer;
      return true;
    };
    const TScripts scripts = Generate("Shop", options);
    ASSERT_EQ(scripts.Texts.count("Graphite.js"), 1u);
    const std::string &script = scripts.Texts.at("Graphite.js");
    EXPECT_FALSE(HasClosingScriptTag(script)) << script;
    for (const char *array : c.arrays)
      EXPECT_EQ(Occurrences(script, std::string("var ") + array + " = ["), 1) << array;
    for (const char *array : c.absent)
      EXPECT_EQ(Occurrences(script, std::string("var ") + array + " = ["), 0) << array;
    if (testing::NodeProgram().empty())
      continue;
    // The prelude declares the browser object that the generated function reads. show sets its
    // engine and version before each call, so one loaded script answers for three browsers in
    // turn.
    const std::string output = RunScript(
        "function _ModuleLoadCallBack(){}var bRoWsEr={};", script,
        "function show(e,v){bRoWsEr.engineid=e;bRoWsEr.version=v;"
        "console.log(Buffer.from(_getformhtml_Stock(),'utf8').toString('hex'))}"
        "show('GK',0);show('MS',9);show('MS',6);");
    // The function returns the page's lines joined without their breaks, so both kinds of line end
    // are removed from the expected text before it is turned into hex.
    auto joined = [](std::string html) {
      html.erase(std::remove(html.begin(), html.end(), '\n'), html.end());
      // A line's own carriage return ends the line as well.
      html.erase(std::remove(html.begin(), html.end(), '\r'), html.end());
      return Hex(html);
    };
    // Version 6 gets its own text when the option is on and that text differs from the first
    // rendering. Otherwise it falls back to the explorer text: in the last row "<p>ie</p>", in the
    // first row the page itself.
    const std::string old = c.oldBrowsers && c.explorer6 != c.gecko ? c.explorer6 : c.explorer;
    EXPECT_EQ(output, joined(c.gecko) + "\n" + joined(c.explorer) + "\n" + joined(old) + "\n");
  }
}

TEST_F(JsTables, FormHtmlGoesIntoTheFormsScriptWithoutPackagingAndNeedsARenderer) {
  FForms = {"Stock"};
  TJsGenerationOptions options;
  options.Theme = &FTheme;
  // With packaging off the form has a script of its own, and its HTML function must stand there
  // once and not in the theme script as well.
  options.PackageResources = false;
  options.RenderForm = [](const TJsFormRendering &, std::string &html) {
    html = "<p>form</p>";
    return true;
  };
  const TScripts separate = Generate("Shop", options);
  ASSERT_EQ(separate.Texts.count("Stock.js"), 1u);
  EXPECT_EQ(Occurrences(separate.Texts.at("Stock.js"), "function _getformhtml_Stock(){"), 1);
  EXPECT_EQ(Occurrences(separate.Texts.at("Graphite.js"), "_getformhtml_"), 0);

  // A form whose HTML cannot be made stops the run: a form script without
  // it would show an empty page.
  for (const bool package : {false, true}) {
    SCOPED_TRACE(package ? "packaged" : "separate");
    // The renderer now refuses, and the failure must come out on both paths, since the HTML is
    // written into a different script in each.
    options.PackageResources = package;
    options.RenderForm = [](const TJsFormRendering &, std::string &) { return false; };
    std::string failure;
    Generate("Shop", options, &failure);
    EXPECT_NE(failure.find("Cannot write the HTML of form \"Stock\": the form could not be rendered"), std::string::npos)
        << failure;
  }
}

TEST_F(JsTables, EachLocaleFileBecomesAScript) {
  const std::filesystem::path locales = std::filesystem::path(FFolder) / "Locales";
  const std::filesystem::path data = std::filesystem::path(BRAVEL_SOURCE_DIR) / "foundation/tests/data/locales";
  std::filesystem::create_directories(locales);
  // The text file lies beside the two locales to show that files of another type give no script.
  for (const char *file : {"en-US.xml", "de-DE.xml", "readme.txt"})
    std::filesystem::copy_file(data / file, locales / file);
  TJsGenerationOptions options;
  options.LocalesFolder = locales.string();
  const TScripts scripts = Generate("Shop", options);
  ASSERT_EQ(scripts.Texts.count("de-DE.js"), 1u);
  ASSERT_EQ(scripts.Texts.count("en-US.js"), 1u);
  EXPECT_EQ(scripts.Texts.count("readme.js"), 0u);
  if (!testing::NodeProgram().empty()) {
    const std::string output = RunScript("var loaded;function _ModuleLoadCallBack(n){loaded=n}", scripts.Texts.at("en-US.js"),
                                         "console.log(loaded, gv_currentlocale.NumericLocale.CurrencyCode,"
                                         " gv_currentlocale.DateTimeLocale.FirstDayOfTheWeek);");
    EXPECT_EQ(output, "en-US USD 1\n");
  }

  // Added after the good run, because one unreadable file fails the whole generation and would
  // hide the scripts checked above.
  std::filesystem::copy_file(data / "damaged.xml", locales / "damaged.xml");
  std::string failure;
  Generate("Shop", options, &failure);
  EXPECT_NE(failure.find("Cannot read the locale file \"damaged.xml\""), std::string::npos) << failure;
}

TEST_F(JsTables, RecordsLocateTheLocalizableConstantsInTheirScript) {
  for (const bool package : {true, false}) {
    SCOPED_TRACE(package ? "main script" : "module script");
    TJsGenerationOptions options;
    options.PackageResources = package;
    const TScripts scripts = Generate("Shop", options);
    // The main script carries the programme's name in lower case, while the unit's script keeps
    // the unit's spelling. The same base name appears in the record's key, inside the record and
    // in the file name.
    const std::string base = package ? "shop" : "Stock";
    const std::string key = std::string(1, '\x01') + "LocalConstsBrowser" + base;
    ASSERT_EQ(scripts.Data.count(key), 1u);
    const std::string &record = scripts.Data.at(key);
    size_t at = 0;
    EXPECT_EQ(ReadInt32(record, at), 1);
    EXPECT_EQ(ReadInt32(record, at), 1);
    EXPECT_EQ(ReadString(record, at), base);
    // Offset and length count bytes from the start of the script's text and enclose the
    // declaration of the constants.
    const int32_t offset = ReadInt32(record, at);
    const int32_t length = ReadInt32(record, at);
    EXPECT_EQ(ReadStrings(record, at), (std::vector<std::string>{"Greeting", "Farewell"}));
    // The written names stand in the same order as the source names before them, so written[1] is
    // Farewell, whose value 'Bye' is looked for below.
    const std::vector<std::string> written = ReadStrings(record, at);
    // The position must end exactly at the record's size: a field too many or a wrong count shows
    // here even when the fields read so far looked right.
    EXPECT_EQ(at, record.size());
    ASSERT_EQ(written.size(), 2u);
    const std::string &script = scripts.Texts.at(base + ".js");
    ASSERT_LE(size_t(offset + length), script.size());
    const std::string text = script.substr(size_t(offset), size_t(length));
    // rfind with position 0 tests for a prefix: the range has to begin at the "var" itself, not
    // somewhere before it.
    EXPECT_EQ(text.rfind("var " + written[0] + "=", 0), 0u) << text;
    EXPECT_NE(text.find("," + written[1] + "='Bye';"), std::string::npos) << text;
    EXPECT_FALSE(HasClosingScriptTag(text));
    // The main script names the units whose constants it holds.
    const std::string mainKey = std::string(1, '\x01') + "MainModuleUnits";
    ASSERT_EQ(scripts.Data.count(mainKey), 1u);
    size_t listAt = 0;
    const std::vector<std::string> units = ReadStrings(scripts.Data.at(mainKey), listAt);
    EXPECT_EQ(std::count(units.begin(), units.end(), "Stock"), package ? 1 : 0);
  }
}

} // namespace
} // namespace bravel::compiler::codegen::test
