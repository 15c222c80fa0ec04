// The data scripts of the JavaScript generator: theme values, control
// styles, locale tables, form HTML functions and the records that locate
// the localizable constants.
#include "compiler/codegen/JScriptCodeGenerator.h"

#include "compiler/codegen/Messages.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/LocaleInfo.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// Only the first "%s" is replaced, and the inserted value is not scanned again, so a value that
// itself holds "%s" stays as it is. A pattern without "%s" comes back unchanged and the value is
// dropped.
std::string Formatted(const char *pattern, const std::string &value) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos)
    text.replace(at, 2, value);
  return text;
}

bool ContainsText(std::string_view text, std::string_view word) {
  return rtl::LowerCase(std::string(text)).find(rtl::LowerCase(std::string(word))) != std::string::npos;
}

// The size test must come first: without it a tail longer than the text would make the unsigned
// subtraction wrap, and substr would throw.
bool EndsWithText(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && rtl::SameText(text.substr(text.size() - tail.size()), tail);
}

// The codes the browser run time gives border styles, in the order of
// THTMLBorderStyle; an unknown name is 0.
int32_t BorderStyleCode(std::string_view name) {
  // The position in this array is the code that is written out: bsSingle gives 1 and bsDashed
  // gives 5. Reordering or inserting names changes the generated scripts.
  static const char *const Names[] = {"bsNone", "bsSingle", "bsInSet", "bsOutSet", "bsDotted", "bsDashed"};
  for (int32_t i = 0; i < int32_t(std::size(Names)); ++i)
    if (rtl::SameText(name, Names[i]))
      return i & 0x7F;
  return 0;
}

// A set written as bits: each word that occurs in the text sets its bit.
int32_t WordBits(std::string_view text, std::initializer_list<const char *> words) {
  // The bit depends on the word's place in the list, not in the text. With Left, Top, Right,
  // Bottom, a text holding Left and Right gives 1 + 4 = 5. The test is a substring search that
  // ignores case, so a prefix or punctuation around the word does no harm.
  int32_t bits = 0;
  int32_t bit = 1;
  for (const char *word : words) {
    if (ContainsText(text, word))
      bits |= bit;
    bit <<= 1;
  }
  return bits;
}

std::string Flag(bool value) { return value ? "true" : "false"; }

std::string Number(int32_t value) { return std::to_string(value); }

// The theme prefix of a value that refers to another theme value.
constexpr std::string_view ThemePrefix = "#THEME#";

// Writes four bytes, lowest first, whatever the byte order of the host: 300 becomes 2C 01 00 00.
// The cast to unsigned gives negative values a defined bit pattern before the shifts.
void AppendInt32(std::string &record, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    record += char((bits >> shift) & 0xFF);
}

// The length prefix counts bytes and there is no terminator, so the text may hold zero bytes or
// line ends.
void AppendString(std::string &record, const std::string &text) {
  AppendInt32(record, int32_t(text.size()));
  record += text;
}

// The count comes first, so an empty list still takes four bytes and the fields after it stay
// readable.
void AppendStrings(std::string &record, const std::vector<std::string> &texts) {
  AppendInt32(record, int32_t(texts.size()));
  for (const std::string &text : texts)
    AppendString(record, text);
}

// Splits at line feeds and drops one carriage return before each. "a\r\n\nb" gives "a", "" and
// "b". A line feed at the very end adds no empty last line, and empty input gives no lines.
std::vector<std::string> HtmlLines(const std::string &html) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < html.size()) {
    size_t end = html.find('\n', from);
    if (end == std::string::npos)
      end = html.size();
    std::string line = html.substr(from, end - from);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    // When the last line has no line feed, this moves one past the size; the loop condition then
    // ends the loop before find or substr sees that position.
    from = end + 1;
  }
  return lines;
}

} // namespace

// All scripts here are built in the same output buffer. The line count and the current line length
// describe that buffer, so they are reset with it; whoever calls this must already have passed the
// previous text to the sink.
void TJScriptCodeGenerator::RestartOutput() {
  MutableOutput().clear();
  SetLineCount(0);
  FLineLength = 0;
}

bool TJScriptCodeGenerator::HasDesign() const {
  const std::string vappName = Programme()->GetProjectUnit()->GetName() + "Vapp";
  for (TUnit *unit : FUnits)
    if (unit->GetItemKind() == uint8_t(TUnitItemKind::Form) || rtl::SameText(unit->GetName(), vappName))
      return true;
  return false;
}

// Theme scripts

void TJScriptCodeGenerator::WriteThemeScripts(const std::vector<TUnit *> &units, TScriptSink &sink) {
  if (!FOptions.Theme)
    return;
  const TJsTheme &theme = *FOptions.Theme;
  RestartOutput();
  WriteLn("gv_themevalues = {");
  // Names and values are paired by index; the shorter list sets the count, so a surplus entry on
  // either side is left out.
  const size_t count = std::min(theme.Names.size(), theme.Values.size());
  for (size_t j = 0; j < count; ++j) {
    // The prefix is matched without regard to case, and what follows it is kept as spelled:
    // "#THEME#Accent" becomes "`Accent".
    std::string value = theme.Values[j];
    // A reference to another value keeps its name after a backquote; the
    // run time resolves it.
    if (value.size() >= ThemePrefix.size() && rtl::SameText(std::string_view(value).substr(0, ThemePrefix.size()),
                                                            ThemePrefix))
      value = "`" + value.substr(ThemePrefix.size());
    // The last entry closes the object itself, which is why an empty table needs the separate
    // closing line after the loop.
    WriteLn("    " + JsDoubleQuoted(theme.Names[j]) + " : " + JsDoubleQuoted(value) + (j + 1 < count ? "," : "};"));
  }
  if (count == 0)
    WriteLn("};");
  NewLine();
  if (!FOptions.ServerSide && FOptions.PackageResources)
    for (TUnit *unit : units)
      if (unit->GetItemKind() == uint8_t(TUnitItemKind::Form))
        WriteFormHtmlFunction(unit, theme);
  WriteControlStyles(units);
  if (!FOptions.ServerSide)
    WriteLn("_ModuleLoadCallBack(" + JsDoubleQuoted(theme.Name) + ");");
  // The text is handed over last, once the tables and, for the browser, the load callback are in
  // it. The callback comes after the tables so that they are defined when it runs.
  sink.AddScript(theme.Name + ".js", Output());
}

// Translates the class part of a style name to the name the class has in the generated script. For
// "TButton_Down" with the state suffix "Down", "TButton" is looked up and "_Down" is put back
// after the translated name. If no class is found, the name comes back unchanged.
std::string TJScriptCodeGenerator::SystemStyleName(const TJsStyleItem &item, const std::vector<TUnit *> &units) const {
  std::string name = item.Name;
  std::string suffix;
  if (!rtl::SameText(item.StateSuffix, "Default") && !item.StateSuffix.empty() &&
      EndsWithText(name, "_" + item.StateSuffix)) {
    // The extra 1 takes the underscore along. The suffix is cut from the name, not from the item's
    // suffix, so it keeps the spelling it has there.
    suffix = name.substr(name.size() - item.StateSuffix.size() - 1);
    name.resize(name.size() - suffix.size());
  }
  std::vector<TUnit *> all = units;
  // The project unit is searched last, so a class of the same name in one of the given units wins.
  all.push_back(Programme()->GetProjectUnit());
  for (TUnit *unit : all) {
    const TNamedEntityList *types = unit->GetBlock() ? unit->GetBlock()->GetTypes() : nullptr;
    if (!types)
      continue;
    TAbstractCodeEntity *found = types->FindByName(name);
    // A type of that name that is not a class does not end the search; the next unit is tried.
    if (found && found->GetEntityKind() == TEntityKind::ClassDeclaration) {
      name = JsIdentifier(static_cast<TClassDeclaration *>(found)->GetTargetName(false, false));
      break;
    }
  }
  return name + suffix;
}

void TJScriptCodeGenerator::WriteControlStyles(const std::vector<TUnit *> &units) {
  std::vector<const TJsStyleSet *> sets;
  // The callback is optional and may return null for a name without styles. The pointers are
  // collected first and read later, so a returned set has to stay valid while further names are
  // asked for.
  auto collect = [&](const std::string &name) {
    if (!FOptions.StyleData)
      return;
    if (const TJsStyleSet *set = FOptions.StyleData(name))
      sets.push_back(set);
  };
  for (TUnit *unit : units)
    if (unit->GetItemKind() == uint8_t(TUnitItemKind::Form))
      collect(unit->GetName());
  collect(Programme()->GetProjectUnit()->GetName() + "Vapp");
  collect("Navigator_Styles");

  WriteLn("gv_controlstyles = {");
  bool first = true;
  for (const TJsStyleSet *set : sets) {
    // Empty sets are passed over before the comma is written and before the first flag is cleared,
    // so they leave no stray separator.
    if (set->Items.empty())
      continue;
    if (!first)
      WriteLn(",");
    first = false;
    WriteLn(" " + JsDoubleQuoted(set->Name) + ":[");
    const bool system = rtl::SameText(set->Name, "System_Styles");
    for (size_t i = 0; i < set->Items.size(); ++i) {
      const TJsStyleItem &item = set->Items[i];
      Write("  {");
      Write("name:" + JsDoubleQuoted(system ? SystemStyleName(item, units) : item.Name) + ",");
      Write("state:" + JsDoubleQuoted(item.RuntimeState) + ",");
      Write("theme:" + JsDoubleQuoted(item.Theme) + ",");
      Write("color:" + Number(item.Color) + ",");
      Write("bcolor:" + Number(item.BorderColor) + ",");
      Write("bstyle:" + Number(BorderStyleCode(item.BorderStyle)) + ",");
      Write("bsides:" + Number(WordBits(item.BorderSides, {"Left", "Top", "Right", "Bottom"})) + ",");
      Write("bwidth:" + Number(item.BorderWidth) + ",");
      Write("fname:" + JsDoubleQuoted(item.FontName) + ",");
      Write("fstyle:" + Number(WordBits(item.FontStyle, {"Bold", "Italic", "Underline", "StrikeOut"})) + ",");
      Write("fheight:" + Number(item.FontHeight) + ",");
      Write("fcolor:" + Number(item.FontColor) + ",");
      Write("cursor:" + JsDoubleQuoted(item.Cursor));
      // The cursor is written without a comma because the images may be missing; the comma is
      // added here only when another property follows.
      if (!item.Images.empty()) {
        WriteLn(",");
        WriteStyleImages(item.Images);
      }
      if (i + 1 < set->Items.size())
        WriteLn("},");
      else
        Write("}");
    }
    Write(" ]");
  }
  WriteLn("};");
  NewLine();
}

// Writes one property inside the style object opened by WriteControlStyles. The last line is left
// open after the bracket, so that the caller's closing brace follows on it.
void TJScriptCodeGenerator::WriteStyleImages(const std::vector<TJsStyleImage> &images) {
  WriteLn("   images:[");
  for (size_t i = 0; i < images.size(); ++i) {
    const TJsStyleImage &image = images[i];
    std::string imageName = image.Image;
    // Backslashes in the image path become forward slashes before the name is quoted.
    std::replace(imageName.begin(), imageName.end(), '\\', '/');
    Write("    {");
    Write("image:" + JsDoubleQuoted(imageName) + ",");
    Write("slice:" + JsDoubleQuoted(image.Slice) + ",");
    Write("src:" + JsDoubleQuoted(image.Source) + ",");
    Write("bundle:" + JsDoubleQuoted(image.Bundle) + ",");
    Write("position:" + JsDoubleQuoted(image.Position) + ",");
    Write("repeat:" + JsDoubleQuoted(image.Repeat) + ",");
    Write("color:" + Number(image.Color) + ",");
    Write("left:" + Number(image.Left) + ",");
    Write("top:" + Number(image.Top) + ",");
    Write("right:" + Number(image.Right) + ",");
    Write("bottom:" + Number(image.Bottom) + ",");
    Write("width:" + Number(image.Width) + ",");
    Write("height:" + Number(image.Height) + ",");
    Write("offsetx:" + Number(image.OffsetX) + ",");
    Write("offsety:" + Number(image.OffsetY) + ",");
    Write("useborder:" + Flag(image.UseBackground) + ",");
    Write("usetext:" + Flag(image.UseText) + ",");
    Write("hasimage:" + Flag(image.HasImage));
    WriteLn(i + 1 < images.size() ? "}," : "}");
  }
  Write("   ]");
}

// Form HTML

void TJScriptCodeGenerator::WriteHtmlArray(const std::string &name, const std::string &html) {
  // Each HTML line becomes one array element without its line end; the generated function later
  // joins the elements with an empty separator. As in the theme table, the last element closes the
  // array, and an empty text is closed separately.
  WriteLn("    var " + name + " = [");
  const std::vector<std::string> lines = HtmlLines(html);
  for (size_t i = 0; i < lines.size(); ++i)
    WriteLn("    " + JsStringLiteral(lines[i]) + (i + 1 < lines.size() ? "," : "];"));
  if (lines.empty())
    WriteLn("    ];");
}

void TJScriptCodeGenerator::WriteFormHtmlFunction(TUnit *unit, const TJsTheme &theme) {
  TJsFormRendering request;
  request.FormName = unit->GetName();
  request.ThemeName = theme.Name;
  const size_t count = std::min(theme.Names.size(), theme.Values.size());
  // Names and values stand on alternating lines. The values go in raw here, so a theme reference
  // keeps its prefix, unlike in the script table.
  for (size_t j = 0; j < count; ++j)
    request.ThemeText += theme.Names[j] + std::string(LineEnd) + theme.Values[j] + std::string(LineEnd);
  if (FOptions.StyleData)
    if (const TJsStyleSet *set = FOptions.StyleData(unit->GetName()))
      request.BundleText = set->BundleText;
  // A form without its HTML would show nothing: the run stops here until
  // forms can be rendered.
  auto render = [&](const char *browser, int32_t version) {
    // The renderings share one request; only the browser and version change between calls, while
    // the form, theme and bundle texts stay as set above.
    request.Browser = browser;
    request.Version = version;
    std::string html;
    // A missing callback and a failed rendering end the same way. An empty text from a successful
    // call is accepted.
    if (!FOptions.RenderForm || !FOptions.RenderForm(request, html))
      throw TGeneratorError(Formatted(messages::FormWithoutHtml, unit->GetName()), TCodeLocation());
    return html;
  };
  // The renderings are made before the function header is written, so a failure leaves no
  // half-written function in the output.
  const std::string g = render("GK", 0);
  const std::string m = render("MS", 0);
  const std::string m6 = FOptions.OldBrowsers ? render("MS", 6) : std::string();
  const bool old = FOptions.OldBrowsers && !m6.empty() && m6 != g;
  // The form's name becomes part of a function name: it is written as an
  // identifier, whatever characters it holds.
  WriteLn("function _getformhtml_" + JsIdentifier(unit->GetName()) + "(){");
  // If the renderings agree, one array and one return are enough; the browser test is generated
  // only when there is something to choose between.
  if (g != m || old) {
    // Starts as the common array: when only the old browser's HTML differs, newer versions of that
    // engine return "_html" and no "_iehtml" is written.
    std::string ieArray = "_html";
    if (g != m) {
      WriteHtmlArray("_iehtml", m);
      ieArray = "_iehtml";
    }
    if (old)
      WriteHtmlArray("_ie6html", m6);
    WriteHtmlArray("_html", g);
    WriteLn("    if(bRoWsEr.engineid == \"MS\"){");
    if (old)
      WriteLn("        return (bRoWsEr.version <= 6) ? _ie6html.join(\"\") : " + ieArray + ".join(\"\");");
    else
      WriteLn("        return " + ieArray + ".join(\"\");");
    WriteLn("    }");
    WriteLn("    else {return _html.join(\"\");}");
  } else {
    WriteHtmlArray("_html", g);
    WriteLn("    return _html.join(\"\");");
  }
  WriteLn("}");
  NewLine();
}

// Locale scripts

void TJScriptCodeGenerator::WriteLocaleScripts(TScriptSink &sink) {
  if (FOptions.LocalesFolder.empty())
    return;
  // With the error code, a folder that cannot be opened gives an empty listing instead of an
  // exception, and no locale script is written.
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::directory_iterator(FOptions.LocalesFolder, error))
    if (entry.is_regular_file(error) && rtl::SameText(entry.path().extension().string(), ".xml"))
      files.push_back(entry.path());
  // Sorted, so that two builds of one project write the same resources.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path &file : files) {
    CheckStop();
    RestartOutput();
    // Created anew for each file, so nothing read from one locale can carry over into the next.
    foundation::TLocaleInfo info;
    // A reading failure is turned into a generator error that names the file without its folder,
    // and it stops the remaining locales too.
    try {
      info.LoadFromFile(file.string());
    } catch (const std::exception &) {
      throw TGeneratorError(Formatted(messages::CannotReadLocale, file.filename().string()), TCodeLocation());
    }
    WriteLocaleTable(info, "gv_currentlocale");
    // The file name without its extension names both the script and the callback argument:
    // "de.xml" gives "de.js" and "de".
    const std::string name = file.stem().string();
    if (!FOptions.ServerSide)
      WriteLn("_ModuleLoadCallBack(" + JsDoubleQuoted(name) + ");");
    sink.AddScript(name + ".js", Output());
  }
}

// Localizable constants

void TJScriptCodeGenerator::WriteLocalizableConstantRecords(const std::vector<TUnit *> &mainUnits, TUnit *unit,
                                                            TScriptSink &sink) {
  // The output is not restarted here. The offset is taken before the constants are written, so
  // that start and length mark exactly their stretch of the whole script; text inserted ahead of
  // it later would make the record point to the wrong place.
  const size_t start = Output().size();
  std::vector<std::string> declared;
  std::vector<std::string> written;
  std::vector<std::string> mainNames;
  // With a unit, only that unit's constants are written. Null means the main units in the given
  // order and then the project unit, all sharing the same two name lists.
  if (unit) {
    WriteLocalizableConstants(unit, declared, written);
  } else {
    for (TUnit *mainUnit : mainUnits) {
      mainNames.push_back(mainUnit->GetName());
      WriteLocalizableConstants(mainUnit, declared, written);
    }
    WriteLocalizableConstants(Programme()->GetProjectUnit(), declared, written);
  }
  const size_t length = Output().size() - start;
  const std::string baseName = std::filesystem::path(FOutputName).stem().string();
  if (length > 0) {
    std::string record;
    // These two flags tell the generation types apart: Resources gives 0 and 1, ScriptList gives 1
    // and 0, and any other type gives 1 and 1.
    AppendInt32(record, FType != TJsGenerationType::Resources ? 1 : 0);
    AppendInt32(record, FType != TJsGenerationType::ScriptList ? 1 : 0);
    AppendString(record, baseName);
    // Readers depend on this order of fields: two flags, base name, start, length, then the two
    // name lists. Start and length count bytes of the output.
    AppendInt32(record, int32_t(start));
    AppendInt32(record, int32_t(length));
    AppendStrings(record, declared);
    AppendStrings(record, written);
    sink.AddData(std::string(1, '\x01') + "LocalConstsBrowser" + baseName +
                     (FType == TJsGenerationType::ScriptList ? "#" : ""),
                 record);
  }
  // The names are filled only in the call without a unit, so this record appears at most once per
  // such call. It does not depend on whether any constants were written.
  if (!mainNames.empty()) {
    std::string record;
    AppendStrings(record, mainNames);
    sink.AddData(std::string(1, '\x01') + "MainModuleUnits", record);
  }
}

} // namespace bravel::compiler::codegen
