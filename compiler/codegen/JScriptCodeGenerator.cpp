// The JavaScript driver: layout rules, the order of the main script, the
// outside files and the run-time support functions.
#include "compiler/codegen/JScriptCodeGenerator.h"

#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/JsUnitCache.h"
#include "compiler/codegen/Messages.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/LocaleInfo.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>
#include <filesystem>
#include <initializer_list>
#include <random>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// One line of a run-time library routine the generator writes: its indent
// level and text.
struct TScriptLine {
  int Level;
  std::string_view Text;
};

bool IsSystemUnitName(std::string_view name) {
  for (const char *system : {"SystemControls", "SystemForm", "SystemClasses", "System", "SystemCatalog", "Globals",
                             "brlCatalog"})
    if (rtl::SameText(name, system))
      return true;
  return false;
}

std::string Formatted(const char *pattern, const std::string &value) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos)
    text.replace(at, 2, value);
  return text;
}

} // namespace

std::string JsStringLiteral(std::string_view text) {
  static const char Hex[] = "0123456789abcdef";
  std::string result = "'";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
    case '\b': result += "\\b"; continue;
    case '\t': result += "\\t"; continue;
    case '\n': result += "\\n"; continue;
    case '\r': result += "\\r"; continue;
    case '"': result += "\\\""; continue;
    case '\'': result += "\\'"; continue;
    case '\\': result += "\\\\"; continue;
    default: break;
    }
    if (c < 32 || c == 127) {
      result += "\\x";
      result += Hex[c >> 4];
      result += Hex[c & 15];
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line inside older script engines' strings.
      result += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (c == '<' && i + 1 < text.size() && text[i + 1] == '/') {
      // "</script" must not close the element the script stands in.
      result += "<\\/";
      ++i;
    } else {
      result += char(c);
    }
  }
  result += '\'';
  return result;
}

std::string JsIdentifier(std::string_view name) {
  static const char Hex[] = "0123456789abcdef";
  // Reserved words of the script that are no reserved words of the source
  // dialects, and globals that generated code and the run time rely on
  // (the browser's own Image among them: the image control's class must
  // not hide it).
  static const std::set<std::string> Avoided = {
      "arguments", "await",     "catch",    "console",     "date",       "debugger",   "default",    "delete",
      "enum",      "eval",      "exceptobject", "export",  "exports",    "extends",    "finally", "function",
      "globalthis", "image",    "implements", "import", "infinity",    "instanceof", "json",       "let",     "math",
      "module",    "nan",       "new",      "null",        "package",    "private",    "process", "protected",
      "public",    "require",   "return",   "static",      "super",      "switch",     "symbol",  "this",
      "throw",     "typeof",    "undefined", "var",        "void",       "yield"};
  std::string result;
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (std::isalnum(code) || c == '_') {
      result += c;
    } else {
      result += '$';
      result += Hex[code >> 4];
      result += Hex[code & 15];
    }
  }
  if (!result.empty() && std::isdigit(static_cast<unsigned char>(result[0])))
    result.insert(result.begin(), '$');
  if (Avoided.count(rtl::LowerCase(result)))
    result += '_';
  return result;
}

std::string JsDoubleQuoted(std::string_view text) {
  const std::string single = JsStringLiteral(text);
  return "\"" + single.substr(1, single.size() - 2) + "\"";
}

TJScriptCodeGenerator::TJScriptCodeGenerator(TProgramme *programme, const TJsGenerationOptions &options)
    : TCodeGenerator(programme), FOptions(options), FObfuscated(programme && programme->GetObfuscate() != 0),
      FCompactOutput(programme && programme->GetCompactOutput() != 0), FPackLines(FCompactOutput) {
  if (FCompactOutput)
    SetIndentUnit("");
}

TJScriptCodeGenerator::~TJScriptCodeGenerator() = default;

std::string TJScriptCodeGenerator::Indent(std::string_view text, int level) const {
  if (FCompactOutput)
    return std::string(text);
  return TCodeGenerator::Indent(text, level);
}

void TJScriptCodeGenerator::Write(std::string_view text) {
  if (text.empty())
    return;
  if (FLineBuffer) {
    FCurrentLine.append(text);
    return;
  }
  WriteText(text, false);
  if (!FPackLines)
    return;
  if (text.size() >= 2 && text.substr(text.size() - 2) == LineEnd)
    FLineLength = 0;
  else
    FLineLength += int32_t(text.size());
}

void TJScriptCodeGenerator::NewLine() {
  if (FNoBreakDepth > 0)
    return;
  if (FLineBuffer) {
    FLineBuffer->push_back(FCurrentLine);
    SetLineCount(LineCount() + 1);
    FCurrentLine.clear();
    return;
  }
  if (FPackLines && FLineLength <= 100)
    return;
  WriteText({}, true);
  FLineLength = 0;
}

void TJScriptCodeGenerator::Line(const std::string &indent, int level, std::string_view text) {
  WriteLn(Indent(indent, level) + std::string(text));
}

void TJScriptCodeGenerator::EndOfRoutine(bool flag) {
  if (flag)
    return;
  if (!FPackLines)
    NewLine();
  if (!FCompactOutput && !FPackLines)
    NewLine();
}

void TJScriptCodeGenerator::CheckStop() const {
  if (FOptions.StopRequested && FOptions.StopRequested())
    throw TCompilationTerminatedError();
}

// Units

std::vector<TUnit *> TJScriptCodeGenerator::CollectUnits() const {
  std::vector<TUnit *> units;
  const TNamedEntityList *list = Programme()->GetUnits();
  for (int32_t i = 0; i < EntityListCount(list); ++i) {
    auto *unit = EntityAs<TUnit>(list->GetItem(i));
    if (!unit || unit->GetUsage() != TDeclaration::Used)
      continue;
    if (unit->GetItemKind() == uint8_t(TUnitItemKind::Table) && !FOptions.ServerSide)
      continue;
    units.push_back(unit);
  }
  std::stable_sort(units.begin(), units.end(), [](TUnit *a, TUnit *b) {
    const bool formA = a->GetItemKind() == uint8_t(TUnitItemKind::Form);
    const bool formB = b->GetItemKind() == uint8_t(TUnitItemKind::Form);
    if (formA != formB)
      return formB;
    return a->GetSequenceNumber() < b->GetSequenceNumber();
  });
  return units;
}

void TJScriptCodeGenerator::CollectExternalFiles(const std::vector<TUnit *> &units) {
  FExternalFiles.clear();
  auto addName = [this](const std::string &name) {
    if (name.empty())
      return;
    for (const std::string &known : FExternalFiles)
      if (rtl::SameText(known, name))
        return;
    FExternalFiles.push_back(name);
  };
  auto visit = [&](TUnit *unit) {
    std::vector<TReference *> references;
    unit->CollectReferences(references);
    for (TReference *reference : references) {
      const auto *declaration = EntityAs<TDeclaration>(reference->GetDeclaration());
      if (!declaration || !declaration->IsExternal())
        continue;
      // The attribute sits on the declaration, or on the class or unit
      // that holds it.
      for (const TCodeEntity *holder = declaration; holder; holder = holder->GetParent()) {
        const auto *owner = EntityAs<TDeclaration>(holder);
        std::string value;
        if (owner && owner->GetAttribute("External", value)) {
          // A comma-separated value names several files, each its own.
          size_t from = 0;
          while (from <= value.size()) {
            const size_t comma = value.find(',', from);
            const std::string item = rtl::Trim(value.substr(from, comma == std::string::npos ? std::string::npos
                                                                                                : comma - from));
            if (from == 0 && item.empty())
              break;
            addName(item);
            if (comma == std::string::npos)
              break;
            from = comma + 1;
          }
          break;
        }
      }
    }
  };
  for (TUnit *unit : units)
    visit(unit);
  visit(Programme()->GetProjectUnit());
  // The System unit's file defines what the other files build their classes
  // with: it comes first, whichever unit named it first.
  std::stable_partition(FExternalFiles.begin(), FExternalFiles.end(),
                        [](const std::string &name) { return rtl::SameText(name, "system"); });
}

void TJScriptCodeGenerator::Generate(TJsGenerationType type, TScriptSink &sink) {
  TProgramme *programme = Programme();
  FType = type;
  const std::vector<TUnit *> units = CollectUnits();
  FUnits = units;
  CollectExternalFiles(units);
  FOutputName = programme->GetProjectUnit()->GetName() + ".js";
  MutableOutput().clear();
  MutableOutput().reserve(4194304);
  SetLineCount(0);
  FLineLength = 0;

  if (type != TJsGenerationType::ScriptList && !FOptions.Obfuscate) {
    WriteLn("// WARNING: Obfuscation was not used.");
    WriteLn("// It is recommended to enable Obfuscation before deployment.");
    WriteLn("// That option can be found in \"Project Options | Compiler\" dialog.");
    WriteLn("");
  }
  for (const char *declaration : {"var gv_themevalues;", "var gv_controlstyles;", "var gv_invariantlocale;",
                                  "var gv_currentlocale;", "var gv_enableanimations;", "var gv_enablescreendimming;"})
    WriteLn(Indent("", 1) + declaration);
  WriteLn(Indent("", 1) + (FOptions.ServerSide ? "isQuendrelApp=false;" : "isQuendrelApp=true;"));

  // The localizable constants of every unit the main script holds, in one
  // place where the run time can find and replace their texts.
  const bool separate = FOptions.ServerSide || !FOptions.PackageResources;
  std::vector<TUnit *> mainUnits;
  for (TUnit *unit : units)
    if (!separate || IsSystemUnitName(unit->GetName()) || unit->IsControlsSTDUnit() || unit->GetModuleMode() == 1 ||
        rtl::SameText(unit->GetName(), programme->GetProjectUnit()->GetName() + "Vapp"))
      mainUnits.push_back(unit);
  WriteLocalizableConstantRecords(mainUnits, nullptr, sink);
  WriteRegistrationFlags(units);
  WriteRegClasses(units);
  WriteJMain(units);
  WriteRunTimeSupport();
  // The class tests and casts live in the set library: it is written with
  // the run-time support, whether or not a set type asks for it.
  WriteSetLibrary();
  // So is the method pointers' support: the framework's event types are
  // external, and a module's script of its own (a form binding its
  // controls' events) finds the support in the main script.
  WriteMethodPointerSupport("");

  const std::string vappName = programme->GetProjectUnit()->GetName() + "Vapp";
  std::vector<TUnit *> system, library, application, modules;
  for (TUnit *unit : units) {
    if (IsSystemUnitName(unit->GetName()))
      system.push_back(unit);
    else if (rtl::SameText(unit->GetName(), vappName))
      application.push_back(unit);
    else if (unit->IsControlsSTDUnit() || unit->GetModuleMode() == 1)
      library.push_back(unit);
    else
      modules.push_back(unit);
  }
  for (TUnit *unit : system) {
    CheckStop();
    WriteUnit(unit);
  }
  if (FOptions.ServerSide || FOptions.PackageResources)
    for (const std::string &name : FExternalFiles) {
      CheckStop();
      WriteFile(FindExternalFile(name));
    }
  for (TUnit *unit : library)
    WriteUnit(unit);
  for (TUnit *unit : application)
    WriteUnit(unit);
  const bool separateModules = FOptions.ServerSide || !FOptions.PackageResources;
  if (!separateModules)
    for (TUnit *unit : modules) {
      CheckStop();
      WriteUnit(unit);
    }
  WriteUnit(programme->GetProjectUnit());
  WriteLocaleTable(foundation::LocaleInfo(), "gv_invariantlocale");
  if (FOptions.CurrentLocale)
    WriteLocaleTable(*FOptions.CurrentLocale, "gv_currentlocale");
  WriteLn(std::string("gv_enableanimations=") + (FOptions.EnableAnimations ? "true" : "false") + ";");
  WriteLn(std::string("gv_enablescreendimming=") + (FOptions.EnableScreenDimming ? "true" : "false") + ";");
  if (!FOptions.ServerSide)
    WriteLn("JMain();");
  sink.AddScript(FOutputName, Output());
  const std::string lineMapName = FOutputName + ".lines";

  if (separateModules)
    for (TUnit *unit : modules) {
      FOutputName = unit->GetName() + ".js";
      RestartOutput();
      WriteLocalizableConstantRecords({}, unit, sink);
      WriteUnit(unit);
      CheckStop();
      sink.AddScript(FOutputName, Output());
    }
  sink.AddLineMap(lineMapName, JsLineMapText(FStatementLines));
  // The start page loads the main script, not the last module's; it and the
  // theme and locale scripts are the project's.
  FOutputName = programme->GetProjectUnit()->GetName() + ".js";
  FCurrentUnit = programme->GetProjectUnit()->GetName();
  if (!FOptions.ServerSide && FOptions.StartPage.Write)
    WriteStartPage(sink);
  WriteThemeScripts(units, sink);
  WriteLocaleScripts(sink);
}

namespace {

std::string HtmlAttribute(std::string_view text) {
  std::string result;
  for (const char c : text) {
    switch (c) {
    case '&': result += "&amp;"; break;
    case '<': result += "&lt;"; break;
    case '>': result += "&gt;"; break;
    case '"': result += "&quot;"; break;
    default: result += c; break;
    }
  }
  return result;
}

std::string NewGuidText() {
  std::random_device device;
  std::mt19937_64 generator((uint64_t(device()) << 32) ^ device());
  static const char Hex[] = "0123456789ABCDEF";
  std::string text = "{";
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20)
      text += '-';
    text += Hex[generator() & 15];
  }
  return text + "}";
}

} // namespace

std::string TJScriptCodeGenerator::FindExternalFile(const std::string &name) const {
  for (const std::string &folder : FOptions.SearchPath) {
    std::error_code error;
    const std::filesystem::path folderPath(folder);
    // Outside script files are named in lower case.
    for (const std::string &candidate : {name + ".js", rtl::LowerCase(name) + ".js"})
      if (std::filesystem::is_regular_file(folderPath / candidate, error))
        return (folderPath / candidate).string();
  }
  throw TGeneratorError(Formatted(messages::CannotFindExternalFile, name), TCodeLocation());
}

void TJScriptCodeGenerator::WriteStartPage(TScriptSink &sink) {
  const TJsStartPage &page = FOptions.StartPage;
  const std::string projectName = Programme()->GetProjectUnit()->GetName();
  const std::string scriptName = FOutputName;
  FOutputName = projectName + ".html";
  MutableOutput().clear();
  SetLineCount(0);
  FLineLength = 0;
  const bool packed = FPackLines;
  FPackLines = false;
  WriteLn("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"");
  WriteLn("       \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
  WriteLn("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">");
  WriteLn("<head>");
  WriteLn("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + HtmlAttribute(page.Charset) + "\">");
  if (!page.ProjectFolder.empty())
    WriteFile((std::filesystem::path(page.ProjectFolder) / (projectName + ".tpl")).string());
  WriteLn("<script type=\"text/javascript\">");
  WriteLn("   var gvsiteloadstart=new Date();");
  WriteLn("   var gvmainformid=" + JsDoubleQuoted(page.MainFormName) + ";");
  WriteLn("   var securityid=\"\";");
  WriteLn("   var vappguid=" + JsDoubleQuoted(NewGuidText()) + ";");
  WriteLn("   var vappname=" + JsDoubleQuoted(projectName) + ";");
  WriteLn("   var gvStartingParameters=\"\";");
  WriteLn("   var currenttheme=" + JsDoubleQuoted(page.ThemeName) + ";");
  WriteLn("   var gvCharset=" + JsDoubleQuoted(page.Charset) + ";");
  WriteLn("   var gvBaseURL=" + JsDoubleQuoted(page.BaseURL) + ";");
  WriteLn("   var currentlanguage=\"\";");
  WriteLn("</script>");
  // The outside files lie beside the scripts, where the page loads them.
  if (!FOptions.PackageResources)
    for (const std::string &name : FExternalFiles) {
      const std::string fileName = rtl::LowerCase(name) + ".js";
      sink.AddFile(fileName, FindExternalFile(name));
      WriteLn("<script language=\"JavaScript\" src=\"Scripts/System/" + HtmlAttribute(fileName) + "\"></script>");
    }
  WriteLn("<script language=\"JavaScript\" src=\"Scripts/System/" + HtmlAttribute(scriptName) + "\"></script>");
  // The theme's script holds the theme's values, the control styles and,
  // packaged, the forms' HTML; the main body runs once the page has loaded
  // it.
  if (FOptions.Theme && !FOptions.Theme->Name.empty())
    WriteLn("<script language=\"JavaScript\" src=\"Scripts/System/" + HtmlAttribute(FOptions.Theme->Name + ".js") +
            "\"></script>");
  WriteLn("</head>");
  std::string body;
  if (page.RenderBody) {
    if (!page.RenderBody(body)) {
      FPackLines = packed;
      throw TGeneratorError(Formatted(messages::StartPageWithoutBody, FOutputName), TCodeLocation());
    }
  } else if (HasDesign()) {
    // A page without the rendered design would show nothing: the run
    // reports it rather than hand over an empty page.
    FPackLines = packed;
    throw TGeneratorError(Formatted(messages::StartPageWithoutBody, FOutputName), TCodeLocation());
  } else {
    // Nothing is designed (no form, no application object): the body
    // stays for the programme to fill.
    body = "<body></body>";
  }
  WriteLn(body);
  WriteLn("</html>");
  FPackLines = packed;
  sink.AddPage(FOutputName, Output());
}

void TJScriptCodeGenerator::WriteUnit(TUnit *unit) {
  FCurrentUnit = unit->GetName();
  TJsUnitCache *cache = FOptions.UnitCache;
  const bool optimize = Programme()->GetOptimize() != 0;
  const int32_t startLine = LineCount();
  if (cache && !FLineBuffer && !unit->GetNeedsGeneration() && !(optimize && unit->GetNeedsOptimizedGeneration())) {
    TJsCachedUnit entry;
    if (cache->Find(unit->GetName(), FObfuscated, entry) && entry.Optimized == optimize) {
      WriteText(entry.Text, false);
      SetLineCount(LineCount() + entry.Lines);
      const size_t lastEnd = entry.Text.rfind(LineEnd);
      FLineLength = lastEnd == std::string::npos ? FLineLength + int32_t(entry.Text.size())
                                                 : int32_t(entry.Text.size() - lastEnd - LineEnd.size());
      cache->SetStartLine(unit->GetName(), startLine);
      for (const auto &[source, script] : entry.StatementLines)
        FStatementLines.push_back({FOutputName, unit->GetName(), source, startLine + script});
      return;
    }
  }
  const size_t startPosition = Output().size();
  const size_t firstStatement = FStatementLines.size();
  unit->SetGeneratedLine(0xFFFF);
  unit->SetOutputName(FOutputName);
  WriteBlock("", unit->GetBlock(), false);
  WriteLn("_lddmods[\"" + unit->GetName() + "\"]=true;");
  if (unit->GetModuleMode() != 1 && !unit->IsMainUnit()) {
    WriteClassRegistrationCalls("", unit);
    if (unit->GetInitialization())
      WriteStatement(Indent("", 1), unit->GetInitialization());
  }
  if (!FOptions.ServerSide && !FOptions.PackageResources && unit->GetItemKind() == uint8_t(TUnitItemKind::Form))
    WriteFormHtmlFunction(unit, FOptions.Theme ? *FOptions.Theme : TJsTheme());
  if (!FOptions.ServerSide && !FOptions.PackageResources && unit->GetItemKind() == uint8_t(TUnitItemKind::Module))
    WriteLn("_ModuleLoadCallBack(\"" + unit->GetName() + "\");");
  if (cache && !FLineBuffer) {
    TJsCachedUnit entry{Output().substr(startPosition), LineCount() - startLine, optimize, {}};
    for (size_t i = firstStatement; i < FStatementLines.size(); ++i)
      if (FStatementLines[i].Unit == unit->GetName())
        entry.StatementLines.emplace_back(FStatementLines[i].SourceLine, FStatementLines[i].ScriptLine - startLine);
    cache->Store(unit->GetName(), FObfuscated, std::move(entry));
    cache->SetStartLine(unit->GetName(), startLine);
  }
}

// The start of the main script

// A locale's tables; every value is escaped as a script string.
void TJScriptCodeGenerator::WriteLocaleTable(const foundation::TLocaleInfo &locale, const std::string &variable) {
  const foundation::TNumericLocale &numbers = locale.NumericLocale();
  const foundation::TDateTimeLocale &dates = locale.DateTimeLocale();
  auto entry = [](const char *name, const std::string &value) {
    return std::string(name) + ":" + JsDoubleQuoted(value);
  };
  WriteLn(variable + " = {");
  WriteLn("  NumericLocale:{");
  Write(entry("Percent", numbers.Percent()) + "," + entry("PerMill", numbers.PerMill()) + "," +
        entry("PlusSign", numbers.PlusSign()) + "," + entry("MinusSign", numbers.MinusSign()) + "," +
        entry("ZeroDigit", numbers.ZeroDigit()) + "," + entry("NotNumber", numbers.NotNumber()) + "," +
        entry("Infinity", numbers.Infinity()) + "," + entry("CurrencyCode", numbers.CurrencyCode()) + "," +
        entry("ExponentialSymbol", numbers.ExponentialSymbol()) + "," +
        entry("DecimalSeparator", numbers.DecimalSeparator()) + "," +
        entry("GroupingSeparator", numbers.GroupingSeparator()) + "," +
        entry("MonetarySeparator", numbers.MonetarySeparator()) + "," +
        entry("MonetaryGroupingSeparator", numbers.MonetaryGroupingSeparator()) + "," +
        entry("DecimalFormat", numbers.DecimalFormat()) + "," + entry("ScientificFormat", numbers.ScientificFormat()) +
        "," + entry("PercentFormat", numbers.PercentFormat()) + "," + entry("GeneralFormat", numbers.GeneralFormat()) +
        "," + entry("CurrencyFormat", numbers.CurrencyFormat()) + "},");
  NewLine();
  WriteLn("  DateTimeLocale:{");
  Write(entry("MonthNames", dates.MonthNames()) + "," + entry("ShortMonthNames", dates.ShortMonthNames()) + "," +
        entry("AbbreviatedMonthNames", dates.AbbreviatedMonthNames()) + "," + entry("DayNames", dates.DayNames()) +
        "," + entry("ShortDayNames", dates.ShortDayNames()) + "," +
        entry("AbbreviatedDayNames", dates.AbbreviatedDayNames()) + "," +
        entry("AMPMDesignators", dates.AMPMDesignators()) + "," + entry("EraNames", dates.EraNames()) + "," +
        entry("ShortEraNames", dates.ShortEraNames()) + "," + entry("DateFormats", dates.DateFormats()) + "," +
        entry("TimeFormats", dates.TimeFormats()) + "," + entry("TodayName", dates.TodayName()) + "," +
        "FirstDayOfTheWeek:" + std::to_string(dates.FirstDayOfTheWeek()) + "}");
  NewLine();
  // The statement ends with ";": packed output joins it to the next one.
  WriteLn("};");
}

void TJScriptCodeGenerator::WriteLocalizableConstants(TUnit *unit, std::vector<std::string> &declared,
                                                      std::vector<std::string> &written) {
  const TNamedEntityList *constants = unit->GetBlock() ? unit->GetBlock()->GetConstants() : nullptr;
  std::string text;
  for (int32_t i = 0; i < EntityListCount(constants); ++i) {
    auto *constant = EntityAs<TLocalizableConstant>(constants->GetItem(i));
    if (!constant || constant->GetUsage() != TDeclaration::Used)
      continue;
    TConstantExpression *value = constant->GetValue();
    const std::string name = JsIdentifier(constant->GetTargetName(false, false));
    declared.push_back(constant->GetName());
    written.push_back(name);
    text += (text.empty() ? "var " : ",") + name + "=" +
            (value && value->GetExpression() ? ExpressionText(value->GetExpression()) : std::string("''"));
  }
  if (!text.empty())
    WriteLn(text + ";");
}

namespace {

// The classes of a block that get a constructor function: used, not
// external, exactly class declarations.
std::vector<TClassDeclaration *> WrittenClasses(TUnit *unit) {
  std::vector<TClassDeclaration *> classes;
  const TNamedEntityList *types = unit->GetBlock() ? unit->GetBlock()->GetTypes() : nullptr;
  for (int32_t i = 0; i < EntityListCount(types); ++i) {
    TAbstractCodeEntity *item = types->GetItem(i);
    if (!item || item->GetEntityKind() != TEntityKind::ClassDeclaration)
      continue;
    auto *type = static_cast<TClassDeclaration *>(item);
    if (type->GetUsage() == TDeclaration::Used && !type->IsExternal())
      classes.push_back(type);
  }
  return classes;
}

} // namespace

void TJScriptCodeGenerator::WriteRegistrationFlags(const std::vector<TUnit *> &units) {
  std::vector<TUnit *> all = units;
  all.push_back(Programme()->GetProjectUnit());
  for (TUnit *unit : all)
    for (TClassDeclaration *type : WrittenClasses(unit))
      WriteLn(Indent("", 1) + Name(TJsName::IsRegisteredPrefix) + JsIdentifier(type->GetTargetName(false, false)) + "=false;");
}

void TJScriptCodeGenerator::WriteClassRegistrationCalls(const std::string &indent, TUnit *unit) {
  for (TClassDeclaration *type : WrittenClasses(unit)) {
    if (type->IsJObject())
      continue;
    Line(indent, 1, Name(TJsName::RegisterPrefix) + JsIdentifier(type->GetTargetName(false, false)) + "();");
  }
}

void TJScriptCodeGenerator::WriteRegClasses(const std::vector<TUnit *> &units) {
  EndOfRoutine(false);
  WriteLn("function " + Name(TJsName::RegClasses) + "(){");
  for (TUnit *unit : units)
    if (unit->GetModuleMode() == 1)
      WriteClassRegistrationCalls("", unit);
  WriteClassRegistrationCalls("", Programme()->GetProjectUnit());
  Write("}");
  EndOfRoutine(false);
}

void TJScriptCodeGenerator::WriteJMain(const std::vector<TUnit *> &units) {
  // The start page calls JMain from its body's onload, and a browser-only
  // script calls it again at its end: the body runs once, after the page
  // has loaded (a call made while it still loads waits for the load).
  WriteLn("function JMain(){");
  Line("", 1,
       "if(typeof document!=\"undefined\"&&document.readyState==\"loading\"&&typeof window!=\"undefined\"){"
       "if(!JMain.w){JMain.w=true;window.addEventListener(\"load\",function(){JMain()})}return}");
  Line("", 1, "if(JMain.r)return;");
  Line("", 1, "JMain.r=true;");
  // The main program's variables that only its body uses (the writer of
  // the program's declarations leaves them out).
  TBlock *main = Programme()->GetProjectUnit()->GetBlock();
  const TNamedEntityList *variables = main && FOptions.Optimize && Programme()->GetOptimize() ? main->GetVariables()
                                                                                               : nullptr;
  for (int32_t i = 0; i < EntityListCount(variables); ++i) {
    auto *variable = EntityAs<TVariable>(variables->GetItem(i));
    if (!variable || variable->GetUsage() != TDeclaration::Used || variable->IsExternal() ||
        !IsMainBodyVariable(variable))
      continue;
    Line("", 1, "var " + JsIdentifier(variable->GetTargetName(false, false)) +
                    InitialiserCall(DeclaredType(variable), IsWrapped(variable), true) + ";");
  }
  Line("", 1, Name(TJsName::RegClasses) + "();");
  for (TUnit *unit : units)
    if (unit->GetModuleMode() == 1 && unit->GetInitialization())
      WriteStatement(Indent("", 1), unit->GetInitialization());
  if (TBlock *block = Programme()->GetProjectUnit()->GetBlock(); block && block->GetBody())
    WriteStatement(Indent("", 1), block->GetBody());
  WriteLn("}");
}

// Run-time support

void TJScriptCodeGenerator::WriteRunTimeSupport() {
  const auto lines = [this](std::initializer_list<TScriptLine> rows) {
    for (const TScriptLine &row : rows)
      Line("", row.Level, row.Text);
  };
  if (Generated(Name(TJsName::GetVal)))
    return;
  for (TJsName role : {TJsName::GetVal, TJsName::GetSetVal, TJsName::SetVal, TJsName::AddWrapper})
    MarkGenerated(Name(role));
  const std::string v = Name(TJsName::WrapperValue);
  const std::string dotV = "." + v;
  // The value a wrapper holds when test holds of it, else what was given.
  const auto unwrapper = [&](TJsName role, const std::string &test) {
    lines({
        {0, "function " + Name(role) + "(p){"},
        {1, "if(p==null)return p;"},
        {1, "if(" + test + "){"},
        {2, "return p" + dotV},
        {1, "}else{"},
        {2, "return p"},
        {1, "}"},
        {0, "}"},
    });
    EndOfRoutine(false);
  };
  unwrapper(TJsName::GetVal, "p[\"" + v + "\"]!=void(0)");
  unwrapper(TJsName::GetSetVal, "typeof p[\"" + v + "\"]==\"object\"");
  lines({
      {0, "function " + Name(TJsName::SetVal) + "(p,v){"},
      {1, "if(p==null)return v;"},
      {1, "if(p[\"" + v + "\"]!=void(0)){"},
      {2, "p" + dotV + "=v;"},
      {2, "return p"},
      {1, "} else {"},
      {2, "return v"},
      {1, "}"},
      {0, "}"},
  });
  EndOfRoutine(false);
  // p and q are declared: an undeclared assignment would make globals (and
  // fail in strict code).
  lines({
      {0, "var _IWR=false;"},
      {0, "function _twrapper(){}"},
      {0, "function " + Name(TJsName::AddWrapper) + "(v){"},
      {1, "var p,q;"},
      {1, "if(!_IWR){"},
      {2, "_twrapper.prototype=q={};"},
      {2, "q.v=null;"},
      {2, "_IWR=true;"},
      {1, "}"},
      {1, "p=new _twrapper();"},
      {1, "if(v!=void(0)){p.v=v}"},
      {1, "return p"},
      {0, "}"},
  });
  EndOfRoutine(false);
  lines({
      {0, "var _lddmods = new Array();"},
      {0, "function IsModuleLoaded(m){"},
      {0, "   return (typeof(_lddmods[m])!=\"undefined\")"},
      {0, "}"},
  });
  // A typed array of another length: a new one, the elements kept up to
  // the shorter length, the rest zero.
  lines({
      {0, "function _TypedLength(a,n,C){"},
      {1, "var r=new C(n>0?n:0);"},
      {1, "if(a!=null&&a.length>0)r.set(a.length>n?(a.subarray?a.subarray(0,n):a.slice(0,n)):a);"},
      {1, "return r"},
      {0, "}"},
  });
  EndOfRoutine(false);
  // A script array of another length: always a new one (an array shared
  // by assignment keeps its length and elements), the elements kept up to
  // the shorter length - copied by c when they are values such as
  // records -, the new ones made by m (a function) or equal to it.
  lines({
      {0, "function _ArrayLength(a,n,m,c){"},
      {1, "var k=a==null?0:Math.min(a.length,n),r=new Array(n>0?n:0),i;"},
      {1, "for(i=0;i<k;i++)r[i]=c?c(a[i]):a[i];"},
      {1, "if(typeof m==\"function\"){for(;i<n;i++)r[i]=m()}else{for(;i<n;i++)r[i]=m}"},
      {1, "return r"},
      {0, "}"},
  });
  EndOfRoutine(false);
  // An array of arrays with a length per dimension (d, from dimension k
  // on): the arrays of the last dimension are made by f, as SetLength of
  // one dimension makes them.
  lines({
      {0, "function _ArrayLengths(a,d,k,f){"},
      {1, "if(k+1==d.length)return f(a,d[k]);"},
      {1, "var n=d[k]>0?d[k]:0,l=a==null?0:a.length,r=new Array(n),i;"},
      {1, "for(i=0;i<n;i++)r[i]=_ArrayLengths(i<l?a[i]:null,d,k+1,f);"},
      {1, "return r"},
      {0, "}"},
  });
  EndOfRoutine(false);
  // Integer division stays exact past 32 bits: the quotient of the
  // doubles, truncated and corrected by the remainder's sign.
  lines({
      {0, "function _IDiv(a,b){"},
      {1, "if(b==0)throw (typeof Create_EDivByZero==\"function\")?Create_EDivByZero().Create(\"Division by " "zero\"):new Error(\"Division by zero\");"},
      {1, "var q=Math.trunc(a/b),r=a-q*b;"},
      {1, "if(r!=0&&((r<0)!=(a<0)))q+=((a<0)!=(b<0))?1:-1;"},
      {1, "else if(Math.abs(r)>=Math.abs(b))q+=((a<0)!=(b<0))?-1:1;"},
      {1, "return q"},
      {0, "}"},
  });
  EndOfRoutine(false);
}

void TJScriptCodeGenerator::WriteSetLibrary() {
  const auto lines = [this](std::initializer_list<TScriptLine> rows) {
    for (const TScriptLine &row : rows)
      Line("", row.Level, row.Text);
  };
  if (Generated(Name(TJsName::ISet)))
    return;
  for (TJsName role : {TJsName::ISet, TJsName::ISetC, TJsName::DSet, TJsName::SSet})
    MarkGenerated(Name(role));
  const std::string dotV = "." + Name(TJsName::WrapperValue);
  const std::string getSet = Name(TJsName::GetSetVal);
  auto close = [this] {
    Write("}");
    EndOfRoutine(false);
  };
  // A constructor takes the wrapper flag, then the first and last element
  // of each range. It reads its arguments only through the arguments
  // object (no named parameter aliases it, so the engine keeps it cheap)
  // and wraps the set after filling it.
  auto constructor = [&](TJsName role, const std::string &range, const std::string &key) {
    lines({
        {0, "function " + Name(role) + "(){"},
        {1, "var p={},n=arguments.length;"},
        {1, "for(var i=1;i<n;i+=2){"},
        {2, "for(" + range + ";k<=e;k++)p[" + key + "]=1;"},
        {1, "}"},
        {1, "if(arguments[0]){var q={};q" + dotV + "=p;return q}"},
        {1, "return p"},
    });
    close();
  };
  constructor(TJsName::ISet, "var k=arguments[i],e=arguments[i+1]", "k");
  constructor(TJsName::ISetC, "var k=arguments[i].charCodeAt(0),e=arguments[i+1].charCodeAt(0)",
              "String.fromCharCode(k)");
  lines({
      {0, "function " + Name(TJsName::DSet) + "(w,d){"},
      {1, "d=" + getSet + "(d);"},
      {1, "var p=" + Name(TJsName::ISet) + "(w);"},
      {1, Name(TJsName::SSet) + "(d,p);"},
      {1, "return p"},
  });
  close();
  lines({
      {0, "function " + Name(TJsName::SSet) + "(d,p){"},
      {1, "p=" + getSet + "(p);"},
      {1, "for(var i in p){delete p[i]}"},
      {1, "for(var i in d){"},
      {2, "p[i]=d[i];"},
      {1, "}"},
  });
  close();
  const std::string parent = Name(TJsName::ParentClass);
  lines({
      {0, "function " + Name(TJsName::Is) + "(t,s){"},
      {1, "if(t==null)return false;"},
      {1, "while(t." + Name(TJsName::ClassFunctionMember) + "!=s){"},
      {2, "if(t." + parent + "==null)return false;"},
      {2, "t=t." + parent + ".prototype;"},
      {1, "}"},
      {1, "return true"},
  });
  close();
  Line("", 0, "function " + Name(TJsName::As) + "(t,s){");
  // An EInvalidCast when the run-time library has one, so that handlers
  // of Exception see it; the bare text otherwise.
  Line("", 1, "if(!" + Name(TJsName::Is) +
                  "(t,s))throw (typeof Create_EInvalidCast==\"function\")?Create_EInvalidCast().Create(\"Invalid "
                  "class typecast\"):\"Invalid class typecast\";");
  Line("", 1, "return t");
  close();
  // Membership is the most frequent set operation: the wrapper is looked
  // through in place.
  lines({
      {0, "function " + Name(TJsName::InSet) + "(m,s){"},
      {1, "if(s!=null&&typeof s" + dotV + "==\"object\")s=s" + dotV + ";"},
      {1, "return s[m]==1"},
  });
  close();
  auto header = [&](TJsName role, bool unwrap) {
    Line("", 0, "function " + Name(role) + "(d,p){");
    if (unwrap) {
      Line("", 1, "p=" + getSet + "(p);");
      Line("", 1, "d=" + getSet + "(d);");
    }
  };
  // Results start as empty objects (what the constructor gives without
  // elements) and are filled in one pass over the operands.
  header(TJsName::DiffSet, true);
  lines({
      {1, "var u={};"},
      {1, "for(var i in d){"},
      {2, "if((d[i]==1)&&(p[i]!=1))u[i]=1"},
      {1, "}"},
      {1, "return u"},
  });
  close();
  header(TJsName::UnionSet, true);
  lines({
      {1, "var u={};"},
      {1, "for(var i in d){"},
      {2, "if(d[i]==1)u[i]=1"},
      {1, "}"},
      {1, "for(var i in p){"},
      {2, "if(p[i]==1)u[i]=1"},
      {1, "}"},
      {1, "return u"},
  });
  close();
  header(TJsName::IntSet, true);
  lines({
      {1, "var u={};"},
      {1, "for(var i in d){"},
      {2, "if((p[i]==1)&&(d[i]==1))u[i]=1"},
      {1, "}"},
      {1, "return u"},
  });
  close();
  header(TJsName::SubSet, true);
  lines({
      {1, "for(var i in d){"},
      {2, "if((d[i]==1)&&(p[i]!=1))return false"},
      {1, "}"},
      {1, "return true"},
  });
  close();
  header(TJsName::SupSet, false);
  Line("", 1, "return " + Name(TJsName::SubSet) + "(p,d)");
  close();
  header(TJsName::EquSet, true);
  lines({
      {1, "for(var i in p){"},
      {2, "if(p[i]!=d[i])return false"},
      {1, "}"},
      {1, "for(var i in d){"},
      {2, "if(d[i]!=p[i])return false"},
      {1, "}"},
      {1, "return true"},
  });
  close();
  // A set of at most 32 elements is the bits of an integer; element e of a
  // set whose elements start at lo is bit e-lo. Bits past 31 hold nothing.
  Line("", 0, "function _BitOf(k){");
  Line("", 1, "return k>=0&&k<32?1<<k:0");
  close();
  lines({
      {0, "function _BitRange(a,b){"},
      {1, "if(a<0)a=0;"},
      {1, "if(b>31)b=31;"},
      {1, "if(a>b)return 0;"},
      {1, "return (b==31?-1:(1<<(b+1))-1)&~((1<<a)-1)"},
  });
  close();
  Line("", 0, "function _BitIn(s,k){");
  Line("", 1, "return k>=0&&k<32&&((s>>>k)&1)==1");
  close();
  // A set of up to 256 elements is an array of such integers, bit k in
  // word k>>5; an array once made is never changed (Include makes a new
  // one), except by the constructor helpers, which fill a new array. A
  // missing word (an element a growing array filled with 0) is empty.
  Line("", 0, "function _WordsIn(s,k){");
  Line("", 1, "return k>=0&&((s[k>>5]>>>(k&31))&1)==1");
  close();
  lines({
      {0, "function _WordsAdd(w,k,n){"},
      {1, "if(k>=0&&k<n)w[k>>5]|=1<<(k&31);"},
      {1, "return w"},
  });
  close();
  lines({
      {0, "function _WordsRange(w,a,b,n){"},
      {1, "if(a<0)a=0;"},
      {1, "if(b>=n)b=n-1;"},
      {1, "for(var k=a;k<=b;k++)w[k>>5]|=1<<(k&31);"},
      {1, "return w"},
  });
  close();
  auto words = [&](const std::string &name, const std::string &word) {
    lines({
        {0, "function " + name + "(a,b){"},
        {1, "var n=a.length|0,m=b.length|0,r=[];"},
        {1, "if(m>n)n=m;"},
        {1, "for(var i=0;i<n;i++)r.push(" + word + ");"},
        {1, "return r"},
    });
    close();
  };
  words("_WordsOr", "a[i]|b[i]");
  words("_WordsAnd", "a[i]&b[i]");
  words("_WordsAndNot", "a[i]&~b[i]");
  lines({
      {0, "function _WordsEqual(a,b){"},
      {1, "var n=a.length|0,m=b.length|0;"},
      {1, "if(m>n)n=m;"},
      {1, "for(var i=0;i<n;i++)if((a[i]|0)!=(b[i]|0))return false;"},
      {1, "return true"},
  });
  close();
  lines({
      {0, "function _WordsWithin(a,b){"},
      {1, "for(var i=0,n=a.length|0;i<n;i++)if((a[i]&~b[i])!=0)return false;"},
      {1, "return true"},
  });
  close();
  lines({
      {0, "function _WordsWith(w,k,n){"},
      {1, "var r=[];"},
      {1, "for(var i=0;i<n;i++)r.push(w[i]|0);"},
      {1, "if(k>=0&&(k>>5)<r.length)r[k>>5]|=1<<(k&31);"},
      {1, "return r"},
  });
  close();
  lines({
      {0, "function _WordsWithout(w,k,n){"},
      {1, "var r=[];"},
      {1, "for(var i=0;i<n;i++)r.push(w[i]|0);"},
      {1, "if(k>=0&&(k>>5)<r.length)r[k>>5]&=~(1<<(k&31));"},
      {1, "return r"},
  });
  close();
  // Between the forms, where a set of one type meets a set of another:
  // element positions move by d, those outside the n of the new type are
  // dropped.
  lines({
      {0, "function _BitsMove(v,d,n){"},
      {1, "var s=typeof v==\"number\"?[v]:v,r=[],m=(n+31)>>5;"},
      {1, "for(var i=0;i<m;i++)r.push(0);"},
      {1, "for(var k=0;k<s.length*32;k++){"},
      {2, "var t=k+d;"},
      {2, "if(t>=0&&t<n&&((s[k>>5]>>>(k&31))&1))r[t>>5]|=1<<(t&31);"},
      {1, "}"},
      {1, "return n<=32?r[0]:r"},
  });
  close();
  lines({
      {0, "function _BitsSet(b,lo,c){"},
      {1, "var p={},s=typeof b==\"number\"?[b]:b;"},
      {1, "for(var k=0;k<s.length*32;k++)if((s[k>>5]>>>(k&31))&1)p[c?String.fromCharCode(k+lo):k+lo]=1;"},
      {1, "return p"},
  });
  close();
  lines({
      {0, "function _SetWords(p,lo,n,c){"},
      {1, "p=" + getSet + "(p);"},
      {1, "var r=[];"},
      {1, "for(var i=0;i<(n+31)>>5;i++)r.push(0);"},
      {1, "for(var i in p){"},
      {2, "if(p[i]!=1)continue;"},
      {2, "var k=(c?i.charCodeAt(0):+i)-lo;"},
      {2, "if(k>=0&&k<n)r[k>>5]|=1<<(k&31)"},
      {1, "}"},
      {1, "return r"},
  });
  close();
  lines({
      {0, "function _SetBits(p,lo,n,c){"},
      {1, "p=" + getSet + "(p);"},
      {1, "var b=0;"},
      {1, "for(var i in p){"},
      {2, "if(p[i]!=1)continue;"},
      {2, "var k=(c?i.charCodeAt(0):+i)-lo;"},
      {2, "if(k>=0&&k<n)b|=1<<k"},
      {1, "}"},
      {1, "return b"},
  });
  close();
}

std::string JsLineMapText(const std::vector<TJsStatementLine> &lines) {
  std::string text;
  std::set<std::tuple<std::string, std::string, int32_t>> seen;
  for (const TJsStatementLine &line : lines) {
    if (!seen.insert({line.Script, line.Unit, line.SourceLine}).second)
      continue;
    text += line.Script + '\t' + line.Unit + '\t' + std::to_string(line.SourceLine) + '\t' +
            std::to_string(line.ScriptLine) + '\n';
  }
  return text;
}

void GenerateJavaScript(TProgramme *programme, TJsGenerationType type, const TJsGenerationOptions &options,
                        TScriptSink &sink) {
  programme->ConfigureOptions(type == TJsGenerationType::ScriptList, false, options.Obfuscate, options.Optimize);
  // The naming switches belong to this thread's run: compact names exactly
  // when the output is obfuscated.
  TNamingSwitchesScope naming({true, programme->GetObfuscate() != 0});
  TJScriptCodeGenerator generator(programme, options);
  TWrappedCacheScope wrapped;
  try {
    generator.Generate(type, sink);
  } catch (const TBravelError &) {
    throw;
  } catch (const std::exception &failure) {
    // Whatever else fails reaches the run as its internal error, filed
    // under the unit whose script was being written.
    const std::string &unit = generator.CurrentUnitName();
    throw TUnknownError(&failure, TargetBrowser, unit.empty() ? programme->GetProjectUnit()->GetName() : unit);
  }
}

} // namespace bravel::compiler::codegen
