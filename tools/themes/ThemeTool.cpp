// Resolves themed values against theme folders, checks theme files' round
// trip and the stream form of style lists, and writes the themes the
// program ships (the golden updater of the shipped and fixture themes).
#include "foundation/ServiceRegistry.h"
#include "themes/ControlStyles.h"
#include "themes/ThemeCatalog.h"
#include "themes/ThemeReferences.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "project/FilePackager.h"
#include "foundation/FileUtils.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::themes;

namespace {

// Runs one command per process: main registers the classes and the log, picks the function by the
// first argument and hands it the whole argument list, so a command's own arguments start at index
// 2. Commands that look a theme up by name go through the shared theme manager, and folders given
// on the command line are set before that lookup. The round trip and the comparison open theme
// files directly instead. Wrong usage ends with 2, and an exception that reaches main ends with 1.
int Usage() {
  std::cerr << "usage:\n"
               "  bravel_themetool resolve SYSTEM-FOLDER [-u USER-FOLDER] [-t THEME] [-k] REFERENCE...\n"
               "      each reference resolved (literal mode, -k: keep mode) against the theme\n"
               "      (default: the current one), printed as reference=value\n"
               "  bravel_themetool color SYSTEM-FOLDER THEME INDEX\n"
               "      GetColor of the theme's colour INDEX\n"
               "  bravel_themetool find SYSTEM-FOLDER [-u USER-FOLDER] NAME\n"
               "      the file of the installed theme of that name\n"
               "  bravel_themetool roundtrip FILE...\n"
               "      loads and saves each theme file; 'identical' or 'differs'\n"
               "  bravel_themetool streamprops LINE...\n"
               "      a style list of name=value lines through its stream form and back\n"
               "  bravel_themetool export [-s SYSTEM-FOLDER] [-u USER-FOLDER] THEME PACKAGE\n"
               "      the theme with its pictures packed into PACKAGE (the theme file named as PACKAGE)\n"
               "  bravel_themetool import [-s SYSTEM-FOLDER] [-u USER-FOLDER] [-a yes|no|cancel] FILE\n"
               "      a package or plain theme file installed; a taken name is answered by -a (default no)\n"
               "  bravel_themetool compare BUILT SHIPPED [-u CLASS,...] [BUILTCLASS=SHIPPEDCLASS...]\n"
               "      every style of SHIPPED (but those of the -u classes) in BUILT, showing alike\n"
               "  bravel_themetool write-fixtures FOLDER\n";
  return 2;
}


// The position in the list becomes the number in the key: the first pair {"8421504", "D20,L40"} is
// written as Color0=8421504 and Color0Map=D20,L40. An empty second part writes no map key. This
// changes the theme's file entries, so the caller has to load the colours afterwards.
void WriteColors(TDesignTheme &theme, const std::vector<std::pair<std::string, std::string>> &colors) {
  foundation::TXMLIniFile &file = theme.ThemeFile();
  for (size_t i = 0; i < colors.size(); ++i) {
    file.WriteString("Colors", "Color" + std::to_string(i), colors[i].first);
    if (!colors[i].second.empty())
      file.WriteString("Colors", "Color" + std::to_string(i) + "Map", colors[i].second);
  }
}

// The values every style of the default state starts from, so that a
// control's value resolves whichever style it follows.
const std::vector<std::pair<std::string, std::string>> BaseValues = {
    {"Color", "Colors.Color3"},
    {"BorderColor", "Colors.Color2.2"},
    {"BorderStyle", "bsNone"},
    {"BorderWidth", "0"},
    {"Font.Name", "Fonts.Font0Name"},
    {"Font.Size", "Fonts.FontSize0.2"},
    {"Font.Style", "Fonts.Font0Style"},
    {"Font.Color", "Colors.Color0"}};

// The given values are set after the base ones, so they win: Label.Default replaces the base Color
// but keeps BorderStyle bsNone. An item for a named state gets no base values and holds just what
// is passed in, which leaves its other values to the normal item.
void SetStyle(TDesignTheme &theme, const std::string &className, const std::string &style, const std::string &state,
              const std::vector<std::pair<std::string, std::string>> &values) {
  TControlStyleItem *item = theme.Styles().FindStyle(className, style, true, state);
  if (state.empty())
    for (const auto &[name, value] : BaseValues)
      TThemedProperties::SetPathValue(item->Properties(), name, value);
  for (const auto &[name, value] : values)
    TThemedProperties::SetPathValue(item->Properties(), name, value);
}

// The parameters are cleared first, so the list holds exactly the seven added here. Their order
// counts, because EffectText joins them in stored order and Compare matches the resulting text.
// The colours are passed as references, not numbers, so they follow the theme's palette.
void AddGradient(TDesignTheme &theme, const std::string &className, const std::string &style,
                 const std::string &state, const std::string &start, const std::string &end) {
  TControlEffectEx *effect = theme.Effects().FindEffect(className, style, true, state);
  TGraphicTransformation *gradient = effect->Transformations()->FindTransformation("GradientTransform", true);
  TTransformationParameters &params = *gradient->Parameters();
  params.Clear();
  params.AddParam("StartColor", TParamValue::OfText(start));
  params.AddParam("StartTransparency", TParamValue::OfInteger(255));
  params.AddParam("EndColor", TParamValue::OfText(end));
  params.AddParam("EndTransparency", TParamValue::OfInteger(255));
  params.AddParam("Mode", TParamValue::OfInteger(1));
  params.AddParam("FixedColor", TParamValue::OfInteger(0));
  params.AddParam("ColorDelta", TParamValue::OfInteger(0));
}

// The styles every theme the program ships defines: enough for every
// control class to find its values through the fallbacks.
void AddStandardStyles(TDesignTheme &theme) {
  // Beyond the base values, this item adds its Style line.
  SetStyle(theme, "WebControl", "Default", "",
           {{"Style", "WebControl.Default"},
            {"Color", "Colors.Color3"},
            {"BorderColor", "Colors.Color2.2"},
            {"BorderStyle", "bsNone"},
            {"BorderWidth", "0"},
            {"Font.Name", "Fonts.Font0Name"},
            {"Font.Size", "Fonts.FontSize0.2"},
            {"Font.Style", "Fonts.Font0Style"},
            {"Font.Color", "Colors.Color0"}});
  // Just the font colour changes when disabled; a lookup such as ItemValue takes the missing names
  // from the normal item.
  SetStyle(theme, "WebControl", "Default", "Disabled",
           {{"Style", "WebControl.Default"}, {"Font.Color", "Colors.Color0.3"}});
  SetStyle(theme, "Container", "Default", "",
           {{"Style", "Container.Default"},
            {"Color", "Colors.Color1"},
            {"BorderColor", "Colors.Color2.2"},
            {"BorderStyle", "bsSingle"},
            {"BorderWidth", "265"}});
  SetStyle(theme, "Label", "Default", "", {{"Style", "Label.Default"}, {"Color", "$1FFFFFFF"}});
  SetStyle(theme, "Label", "Heading", "",
           {{"Style", "Label.Heading"},
            {"Color", "$1FFFFFFF"},
            {"Font.Name", "Fonts.Font1Name"},
            {"Font.Size", "Fonts.FontSize1.2"},
            {"Font.Style", "Fonts.Font1Style"},
            {"Font.Color", "Colors.Color2"}});
  SetStyle(theme, "Button", "Default", "",
           {{"Style", "Button.Default"},
            {"Effect", "Button.Default"},
            {"Color", "Colors.Color5"},
            {"BorderColor", "Colors.Color4"},
            {"BorderStyle", "bsSingle"},
            {"BorderWidth", "265"},
            {"Font.Color", "Colors.Color0"}});
  // A "#Theme#States.Normal." value points at the same style's normal item, so the border width
  // here follows the 265 set above and needs no second edit when that changes.
  SetStyle(theme, "Button", "Default", "MouseOver",
           {{"Style", "Button.Default"},
            {"Effect", "Button.Default"},
            {"Color", "Colors.Color7"},
            {"BorderColor", "Colors.Color6"},
            {"BorderStyle", "#Theme#States.Normal.BorderStyle"},
            {"BorderWidth", "#Theme#States.Normal.BorderWidth"},
            {"Font.Color", "#Theme#States.Normal.Font.Color"}});
  SetStyle(theme, "Button", "Default", "MouseDown",
           {{"Style", "Button.Default"},
            {"Effect", "Button.Default"},
            {"Color", "Colors.Color6"},
            {"BorderColor", "Colors.Color6.1"},
            {"BorderStyle", "#Theme#States.Normal.BorderStyle"},
            {"BorderWidth", "#Theme#States.Normal.BorderWidth"},
            {"Font.Color", "Colors.Color1"}});
  SetStyle(theme, "Button", "Default", "Disabled",
           {{"Style", "Button.Default"},
            {"Color", "Colors.Color1.1"},
            {"BorderColor", "Colors.Color1.3"},
            {"Font.Color", "Colors.Color0.3"}});
  SetStyle(theme, "Edit", "Default", "",
           {{"Style", "Edit.Default"},
            {"Color", "Colors.Color1"},
            {"BorderColor", "Colors.Color4"},
            {"BorderStyle", "bsSingle"},
            {"BorderWidth", "265"}});
  SetStyle(theme, "Edit", "Default", "Focused", {{"Style", "Edit.Default"}, {"BorderColor", "Colors.Color8"}});
  // Each gradient starts from the Color of the button style for the same state and ends in a shade
  // of it, so the two should be changed together.
  AddGradient(theme, "Button", "Default", "", "#Theme#Colors.Color5", "#Theme#Colors.Color5.1");
  AddGradient(theme, "Button", "Default", "MouseOver", "#Theme#Colors.Color7", "#Theme#Colors.Color7.1");
}

// The text goes out as bytes, exactly as SaveToText gives it; RoundTrip later compares a file's
// bytes with that same form.
void WriteTheme(TDesignTheme &theme, const std::string &fileName) {
  const std::string text = theme.SaveToText();
  rtl::WriteFileBytes(fileName, text);
  std::cout << fileName << "\n";
}

int WriteFixtures(const std::string &folder) {
  std::filesystem::create_directories(folder);
  // Grey 128 with a darker and a lighter shade; red written in the "#"
  // form, once with a map (read as a number) and once without.
  TDesignTheme theme("", true);
  theme.SetThemeName("Greys");
  // The number $0000FF is red because the lowest byte is the red one, as the Color command splits
  // it.
  WriteColors(theme, {{"8421504", "D20,L40"}, {"$0000FF", "D10"}, {"#FF0000", ""}});
  theme.ThemeFile().WriteString("Fonts", "Font0", "Tahoma, 8, BOLD");
  theme.ThemeFile().WriteString("Fonts", "Font2Sizes", "0.5");
  // The entries above are plain file text until these two calls read them into the theme's colours
  // and fonts, so they have to be written first.
  theme.Colors().Load();
  theme.Fonts().Load();
  // Written after the load, this replaces the text of Color1 in the file without going through
  // that load. Its map D10 sits under a separate key and is not touched.
  theme.ThemeFile().WriteString("Colors", "Color1", "#FF0000");
  AddStandardStyles(theme);
  WriteTheme(theme, folder + "/Greys.BRTheme");
  return 0;
}

// Options and references may be mixed in any order after the system folder. An option that needs a
// value but comes last is taken as a reference.
int Resolve(int argc, char **argv) {
  if (argc < 3)
    return Usage();
  std::string user, themeName;
  bool keep = false;
  std::vector<std::string> references;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-u") && i + 1 < argc)
      user = argv[++i];
    else if (!std::strcmp(argv[i], "-t") && i + 1 < argc)
      themeName = argv[++i];
    else if (!std::strcmp(argv[i], "-k"))
      keep = true;
    else
      references.push_back(argv[i]);
  }
  // The folders must be set before the manager is asked for a theme, or the search would not use
  // them.
  SetThemeFolders(argv[2], user);
  // A null theme is passed on to ResolveValue when no -t is given, which stands for the current
  // theme.
  TDesignTheme *theme = nullptr;
  if (!themeName.empty()) {
    theme = ThemeManager().FindTheme(themeName, true);
    if (!theme) {
      std::cerr << "no theme named " << themeName << "\n";
      return 1;
    }
  }
  for (const std::string &reference : references) {
    std::string value;
    // No style item or state stands behind the request, hence the null and the empty state. The
    // value is printed whatever the call returns.
    ThemeManager().ResolveValue(reference, keep, value, true, nullptr, {}, theme);
    std::cout << reference << "=" << value << "\n";
  }
  return 0;
}

int Color(int argc, char **argv) {
  if (argc != 5)
    return Usage();
  SetThemeFolders(argv[2], {});
  TDesignTheme *theme = ThemeManager().FindTheme(argv[3], true);
  if (!theme) {
    std::cerr << "no theme named " << argv[3] << "\n";
    return 1;
  }
  // Text that is not a number counts as index 0.
  const int index = rtl::StrToIntDef(argv[4], 0);
  const int32_t color = theme->Colors().GetColor(index);
  // The shifts bind tighter than the masks, so each byte is moved down and then cut out. 8421504
  // is 0x808080 and prints 128 three times; 255 prints red=255 and zero for the others.
  std::cout << "Color" << index << "=" << color << " red=" << (color & 0xFF) << " green=" << (color >> 8 & 0xFF)
            << " blue=" << (color >> 16 & 0xFF) << "\n";
  return 0;
}

int Find(int argc, char **argv) {
  if (argc < 4)
    return Usage();
  std::string user;
  int i = 3;
  // The option is recognised only directly after the system folder and only if a name is left
  // behind it: with "-u USER NAME" the name is at index 5, so at least six arguments are needed.
  if (!std::strcmp(argv[i], "-u") && i + 2 < argc) {
    user = argv[i + 1];
    i += 2;
  }
  SetThemeFolders(argv[2], user);
  TDesignTheme *theme = ThemeManager().FindTheme(argv[i], false);
  if (!theme) {
    std::cout << "not found\n";
    return 1;
  }
  // The folder is left out of the printed path, so the output does not depend on where the themes
  // are installed.
  std::cout << theme->GetThemeName() << ": " << std::filesystem::path(theme->GetFileName()).filename().string()
            << (IsDefaultTheme(*theme) ? " (default)" : "") << "\n";
  return 0;
}

// Nothing is written to disk: the bytes read first are compared with the text the loaded theme
// would save. A file that differs does not stop the loop, but it makes the exit code 1.
int RoundTrip(int argc, char **argv) {
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string before = rtl::ReadFileBytes(argv[i]);
    TDesignTheme theme(argv[i], true);
    const bool same = theme.SaveToText() == before;
    std::cout << argv[i] << ": " << (same ? "identical" : "differs") << "\n";
    failures += same ? 0 : 1;
  }
  return failures ? 1 : 0;
}

int StreamProps(int argc, char **argv) {
  // The classes have to be registered before the lookup below, whose result is dereferenced at
  // once.
  RegisterStyleClasses();
  TControlStyles styles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  TStyleItem *item = styles.AddItem();
  std::vector<std::string> lines(argv + 2, argv + argc);
  item->Properties().AssignLines(lines);
  std::vector<std::string> pairs;
  std::string styleText;
  // Shows the two parts the properties are split into for the stream, one as a single text and the
  // other as a list.
  item->Properties().GetStreamSplit(pairs, styleText);
  std::cout << "SProps=" << styleText << "\nNSProps=";
  for (size_t i = 0; i < pairs.size(); ++i)
    std::cout << (i ? "," : "") << pairs[i];
  std::cout << "\n";
  rtl::TMemoryStream stream;
  styles.WriteToStream(stream);
  // Writing leaves the position at the end, so it is moved back before the second list reads.
  stream.SetPosition(0);
  TControlStyles back(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  back.ReadFromStream(stream);
  // One item went in, so exactly one has to come back; the test also guards the access to item 0.
  bool same = back.Count() == 1;
  if (same) {
    const auto &read = back.GetItem(0)->Properties().Lines();
    same = read.size() == lines.size();
    for (size_t i = 0; i < read.size(); ++i) {
      std::cout << "read: " << read[i].Text() << "\n";
      // Testing the flag first keeps the index in range: if three lines came back for two given,
      // it is already false and lines[2] is not read. The remaining lines are still printed.
      if (same && read[i].Text() != lines[i])
        same = false;
    }
  }
  std::cout << (same ? "round trip: same lines" : "round trip: different lines") << "\n";
  return same ? 0 : 1;
}

// An empty folder stays empty, since adding the slash would turn it into the root; "themes"
// becomes "themes/" and "themes/" is unchanged.
std::string FolderWithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  return folder;
}

// The options shared by export and import; the rest of the arguments.
std::vector<std::string> FolderOptions(int argc, char **argv, std::string &answer) {
  // The caller's answer is changed only by -a, so whatever it held before is the default.
  std::string system, user;
  std::vector<std::string> rest;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // The conditional expression yields one of the three strings itself, so the assignment stores
    // the next argument in the one the option names. An option without a value falls through to
    // the plain arguments.
    if ((arg == "-s" || arg == "-u" || arg == "-a") && i + 1 < argc)
      (arg == "-s" ? system : arg == "-u" ? user : answer) = argv[++i];
    else
      rest.push_back(arg);
  }
  // If just one folder is given, the other is passed back as it currently stands; if neither is
  // given, the settings are left alone.
  if (!system.empty() || !user.empty())
    SetThemeFolders(system.empty() ? SystemThemesFolder() : FolderWithSlash(system),
                    user.empty() ? UserThemesFolder() : FolderWithSlash(user));
  return rest;
}

// Every file below the folder, in name order.
std::vector<std::string> FilesBelow(const std::string &folder) {
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.push_back(entry.path().string());
  // Directory iteration promises no order, so sorting hands the packager the same sequence for the
  // same files.
  std::sort(files.begin(), files.end());
  return files;
}

// The theme is copied with its pictures into a temporary folder, the folder is packed, and the
// package is then read back to list its entries and sizes.
int Export(int argc, char **argv) {
  std::string answer;
  const std::vector<std::string> args = FolderOptions(argc, argv, answer);
  if (args.size() != 2)
    return Usage();
  TDesignTheme *theme = ThemeManager().FindTheme(args[0], false);
  if (!theme) {
    std::cerr << "no theme " << args[0] << "\n";
    return 1;
  }
  const std::string temp = foundation::CreateUniqueTempFolder();
  // The guard removes the folder on every way out, exceptions included. The error_code form keeps
  // the removal from throwing while the scope is being left.
  rtl::TScopeExit remove([&temp] {
    std::error_code error;
    std::filesystem::remove_all(temp, error);
  });
  {
    // The theme file takes the package's own file name, so "out/My.BRTheme" holds a My.BRTheme;
    // Import looks for it under that name, and the two must stay in step. The inner block ends the
    // copy object's life before the folder is listed and packed.
    TThemeCopy copy = SaveThemeCopy(*theme, FolderWithSlash(temp) + std::filesystem::path(args[1]).filename().string(),
                                    false);
  }
  // Passing the temporary folder as the base makes the entry names relative to it.
  project::TFilePackager().CreatePackageRelative(FilesBelow(temp), temp, args[1]);
  for (const auto &entry : project::TFilePackager::ReadEntries(args[1]))
    std::cout << entry.Name << "\t" << entry.Data.size() << "\n";
  return 0;
}

int Import(int argc, char **argv) {
  // Set before the options are read, so that "no" holds unless -a replaces it.
  std::string answer = "no";
  const std::vector<std::string> args = FolderOptions(argc, argv, answer);
  if (args.size() != 1)
    return Usage();
  std::string file = args[0];
  std::string temp;
  // A plain theme file skips this block and leaves temp empty, which later tells the cleanup that
  // there is no folder to remove.
  if (project::TFilePackager::IsPackage(file)) {
    temp = foundation::CreateUniqueTempFolder();
    // If unpacking fails, the half-filled folder is removed before the exception goes on to main,
    // which prints it.
    try {
      project::TFilePackager().ExtractAll(file, FolderWithSlash(temp));
    } catch (...) {
      std::error_code error;
      std::filesystem::remove_all(temp, error);
      throw;
    }
    // From here on the theme file inside the folder is imported, found by the package's file name
    // as Export wrote it.
    file = FolderWithSlash(temp) + std::filesystem::path(file).filename().string();
  }
  // The match is exact: anything but "yes" or "cancel" counts as no.
  const TOverwriteAnswer given = answer == "yes"      ? TOverwriteAnswer::Yes
                                 : answer == "cancel" ? TOverwriteAnswer::Cancel
                                                      : TOverwriteAnswer::No;
  // The question is printed and answered at once with the choice made on the command line, so the
  // command never waits for input.
  const TThemeImport result = ImportThemeFile(file, [given](const std::string &text) {
    std::cout << text << "\n";
    return given;
  });
  // The folder must last until the import has returned, because the unpacked theme file is read
  // from it.
  if (!temp.empty()) {
    std::error_code error;
    std::filesystem::remove_all(temp, error);
  }
  // An import that yields no theme is reported but still ends with 0.
  if (!result.Theme) {
    std::cout << "nothing imported\n";
    return 0;
  }
  std::cout << "imported " << result.Theme->GetThemeName() << " as " << result.Theme->GetFileName()
            << (result.Replaced ? " (replaced)" : "") << "\n";
  return 0;
}

// A value as the theme shows it: followed to a literal, a "$" hex number
// read as the decimal one the designer writes.
std::string ShownValue(TDesignTheme &theme, const TThemedProperties *asking, const std::string &state,
                       const std::string &value) {
  std::string shown;
  ThemeManager().ResolveValue(value, false, shown, true, asking, state, &theme);
  // Both notations then compare as equal text: "$1FFFFFFF" becomes "536870911". The 64-bit
  // conversion also holds values above the signed 32-bit range, such as $FF000000, which is
  // 4278190080. A lone "$" is returned as it is.
  if (shown.size() > 1 && shown[0] == '$')
    return std::to_string(std::stoll(shown.substr(1), nullptr, 16));
  return shown;
}

// What a style item shows for a name: its own line, or the normal item's
// for a state item that has none.
std::string ItemValue(TDesignTheme &theme, const std::string &className, const std::string &style,
                      const std::string &state, const std::string &path, int depth = 0) {
  for (const std::string &from : {state, std::string()}) {
    TControlStyleItem *item = theme.Styles().FindStyle(className, style, false, from);
    if (!item)
      continue;
    std::string_view name = path;
    const TThemedProperties *list = &item->Properties();
    // Font values live in a list of their own without the prefix, so "Font.Size" is looked up
    // there as "Size".
    if (path.rfind("Font.", 0) == 0) {
      list = item->Properties().FontPart();
      name = std::string_view(path).substr(5);
    }
    if (list->HasValue(name)) {
      // A state's reference names the value of another item of the same
      // style, as the control that takes the style reads it.
      const std::string raw = list->RawValue(name);
      // "#Theme#States.Normal.BorderWidth" loses its prefix and section and leaves
      // "Normal.BorderWidth". The part before the dot is the state, with Normal turned into the
      // empty one, and the rest is the path to look up again. The depth limit ends the recursion
      // when two states refer to each other; at depth 4 the raw value goes to ShownValue instead.
      if (IsStatesReference(raw) && depth < 4) {
        const std::string rest = StripThemePrefix(raw).substr(std::string_view(StatesSection).size() + 1);
        const size_t dot = rest.find('.');
        const std::string other = rest.substr(0, dot);
        return ItemValue(theme, className, style, rtl::SameText(other, NormalStateName) ? std::string() : other,
                         rest.substr(dot + 1), depth + 1);
      }
      return ShownValue(theme, list, state, raw);
    }
    // When the caller already asked for the normal state, the second pass would repeat the first.
    if (from.empty())
      break;
  }
  return "<none>";
}

// Builds one comparable line, such as
// "GradientTransform(StartColor=...,StartTransparency=255,...)", with references resolved in the
// given theme. Transformations and parameters keep their stored order, so a different order counts
// as a difference. A missing effect gives empty text, which Compare prints as "none".
std::string EffectText(TDesignTheme &theme, const std::string &className, const std::string &style,
                       const std::string &state) {
  TControlEffectEx *effect = theme.Effects().FindEffect(className, style, false, state);
  if (!effect || !effect->Transformations())
    return {};
  std::string text;
  for (int i = 0; i < effect->Transformations()->Count(); ++i) {
    const TGraphicTransformation *transform = effect->Transformations()->Item(i);
    text += transform->Transform() + "(";
    for (int j = 0; j < transform->Parameters()->Count(); ++j) {
      const TTransformationParameter *param = transform->Parameters()->Param(j);
      text += (j ? "," : "") + param->ParamName() + "=" +
              ShownValue(theme, nullptr, state, param->ParamValue().AsText());
    }
    text += ")";
  }
  return text;
}

// compare BUILT SHIPPED [-u CLASS,...] [BUILTCLASS=SHIPPEDCLASS...]: every
// style of the shipped theme (its class named as the map gives, unless
// listed by -u as one no template holds) is in the built one, with the
// values and effect it shows resolved alike, each theme in its own colours
// and fonts.
int Compare(int argc, char **argv) {
  if (argc < 4)
    return Usage();
  std::vector<std::pair<std::string, std::string>> map;
  std::vector<std::string> unbuilt;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-u" && i + 1 < argc) {
      // Each pass takes the name before the first comma: "A,B" gives A and then B, and a trailing
      // comma adds no empty name.
      for (std::string rest = argv[++i]; !rest.empty();) {
        const size_t comma = rest.find(',');
        unbuilt.push_back(rest.substr(0, comma));
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
      }
    } else if (const size_t equals = arg.find('='); equals != std::string::npos) {
      // The pair is stored the other way round from the argument, shipped class first, because the
      // loop below starts from shipped styles and needs the built name.
      map.emplace_back(arg.substr(equals + 1), arg.substr(0, equals));
    } else {
      return Usage();
    }
  }
  TDesignTheme built(argv[2], true), shipped(argv[3], true);
  int differences = 0;
  // The names the theme and its sets are known by, as the files keep them.
  for (const char *section : {"Design", "Colors", "Fonts"}) {
    // The default makes a name that is absent from one file differ from one that is there but
    // empty.
    const std::string want = shipped.ThemeFile().ReadString(section, "ThemeName", "<none>");
    const std::string got = built.ThemeFile().ReadString(section, "ThemeName", "<none>");
    if (got != want) {
      std::cout << section << " name: " << got << " against " << want << "\n";
      ++differences;
    }
  }
  // The shipped theme drives the loop, so styles found only in the built theme are not reported.
  TControlStyles &styles = *shipped.Styles().ControlStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TControlStyleItem *item = shipped.Styles().Item(i);
    const std::string &cls = item->ControlClass(), &style = item->ControlStyle(), &state = item->RuntimeState();
    const std::string label = cls + "." + style + (state.empty() ? "" : "." + state);
    if (std::any_of(unbuilt.begin(), unbuilt.end(), [&](const std::string &u) { return rtl::SameText(u, cls); })) {
      std::cout << label << ": not built\n";
      continue;
    }
    std::string builtClass = cls;
    // The loop does not stop at a match, so the last mapping given for a class wins. Without one,
    // the class keeps its name.
    for (const auto &[from, to] : map)
      if (rtl::SameText(from, cls))
        builtClass = to;
    // A missing style counts as one difference, not one for each of its values.
    if (!built.Styles().FindStyle(builtClass, style, false, state)) {
      std::cout << label << ": missing\n";
      ++differences;
      continue;
    }
    // Only names the shipped item holds itself are compared. The font part's names get the "Font."
    // prefix back, which ItemValue uses to find them again.
    std::vector<std::string> paths;
    for (const TThemedLine &line : item->Properties().Lines())
      paths.push_back(line.Name);
    for (const TThemedLine &line : item->Properties().FontPart()->Lines())
      paths.push_back("Font." + line.Name);
    int same = 0;
    for (const std::string &path : paths) {
      // These lines hold style and effect names such as "Button.Default", which contain the class
      // and would differ under a mapping. The effect is compared by its content further down.
      if (path == "Style" || path == "Effect")
        continue;
      // Each side is resolved in its own theme, so different references pass if they lead to the
      // same value, and equal references fail if the palettes differ.
      const std::string want = ItemValue(shipped, cls, style, state, path);
      const std::string got = ItemValue(built, builtClass, style, state, path);
      if (want == got) {
        ++same;
        continue;
      }
      std::cout << label << " " << path << ": " << got << " against " << want << "\n";
      ++differences;
    }
    const std::string wantEffect = EffectText(shipped, cls, style, state);
    const std::string gotEffect = EffectText(built, builtClass, style, state);
    if (wantEffect != gotEffect) {
      std::cout << label << " effect: " << (gotEffect.empty() ? "none" : gotEffect) << " against "
                << (wantEffect.empty() ? "none" : wantEffect) << "\n";
      ++differences;
    }
    std::cout << label << ": " << same << " values" << (wantEffect.empty() ? "" : " and the effect") << " alike\n";
  }
  std::cout << (differences ? std::to_string(differences) + " differences\n" : std::string("alike\n"));
  return differences ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2)
    return Usage();
  try {
    RegisterThemeClasses();
    // The tool reports cycles where it is read, not in the user's log.
    static struct TStandardErrorLog : TThemeEnvironment {
      void WriteLog(const std::string &line) override { std::cerr << line << "\n"; }
    } log;
    // Registered before a command runs, so messages logged while it works already go to standard
    // error.
    foundation::RegisterService<TThemeEnvironment>(&log);
    // The commands check their own argument counts, except write-fixtures, whose count is checked
    // in the chain itself.
    const std::string command = argv[1];
    int result = 2;
    if (command == "resolve")
      result = Resolve(argc, argv);
    else if (command == "color")
      result = Color(argc, argv);
    else if (command == "find")
      result = Find(argc, argv);
    else if (command == "roundtrip")
      result = RoundTrip(argc, argv);
    else if (command == "streamprops")
      result = StreamProps(argc, argv);
    else if (command == "export")
      result = Export(argc, argv);
    else if (command == "import")
      result = Import(argc, argv);
    else if (command == "compare")
      result = Compare(argc, argv);
    else if (command == "write-fixtures" && argc == 3)
      result = WriteFixtures(argv[2]);
    else
      return Usage();
    // Done after the command has returned, since the themes it looked up are reached through
    // pointers from the manager.
    FreeThemeManager();
    return result;
  } catch (const std::exception &error) {
    // Errors thrown by a command end here as one line on standard error.
    std::cerr << error.what() << "\n";
    return 1;
  }
}
