// The packages' styles files on the environment's current theme, and the
// report engine packages bring.
#include "apps/bravel/PackageStyles.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/component/BinaryStream.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"
#include "project/Packages.h"
#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"
#include "shell/MainForm.h"
#include "themes/gui/ReportFonts.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::app {

namespace {

// The size test runs first, so std::equal never reads past the end of a text shorter than the
// prefix; an empty prefix matches every text. The casts to unsigned char keep tolower defined for
// bytes above 127.
bool StartsWithNoCase(const std::string &text, const std::string &prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// With equal sizes the prefix test covers the whole text, so "Grid" and "GridRow" fail on length
// before a character is compared.
bool SameNoCase(const std::string &a, const std::string &b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

} // namespace

// Builds the whole file in memory and writes it to disk last, so an exception while properties are
// written leaves an existing file as it was. False means there is no current theme; a prefix that
// matches nothing still gives a file, of two empty lists.
bool WritePackageStylesFile(const std::string &fileName, const std::string &prefix) {
  themes::TDesignTheme *theme = themes::ThemeManager().GetCurrentTheme();
  if (!theme)
    return false;
  rtl::TMemoryStream bytes;
  {
    // The writer buffers into bytes, so it is flushed and gone before bytes is copied to the file.
    component::TBinaryWriter writer(bytes);
    if (themes::TControlEffects *effects = theme->Effects().Effects())
      for (int i = 0; i < effects->Count(); ++i)
        if (themes::TControlEffectEx *effect = effects->Effect(i);
            effect && StartsWithNoCase(effect->ControlStyle(), prefix)) {
          // ReadList expects this kind byte before each object. One matching effect and two
          // matching styles give: kind, properties, end; end; then twice kind, properties, end;
          // and a last end.
          writer.WriteKind(component::TValueKind::vaList);
          component::WriteObjectProperties(writer, *effect);
          writer.WriteListEnd();
        }
    // Closes the effects even when there were none. The reader takes two lists in a fixed order,
    // so without this marker it would read the control styles as effects.
    writer.WriteListEnd();
    if (themes::TControlStyles *styles = theme->Styles().ControlStyles())
      for (int i = 0; i < styles->Count(); ++i)
        if (themes::TControlStyleItem *style = theme->Styles().Item(i);
            style && StartsWithNoCase(style->ControlStyle(), prefix)) {
          writer.WriteKind(component::TValueKind::vaList);
          component::WriteObjectProperties(writer, *style);
          writer.WriteListEnd();
        }
    writer.WriteListEnd();
    writer.Flush();
  }
  rtl::WriteFileBytes(fileName, std::string(bytes.Bytes()));
  return true;
}

namespace {

// Items of one list, each added to the collection and read into.
template <class TAdd> void ReadList(component::TBinaryReader &reader, TAdd add) {
  // EndOfList only looks at the marker; ReadListEnd after the loop takes it, which leaves the
  // reader at the start of the next list.
  while (!reader.EndOfList()) {
    // The kind is checked before add() runs, so a wrong byte raises without putting an empty item
    // into the collection. Items read before it stay there.
    if (reader.ReadKindByte() != uint8_t(component::TValueKind::vaList))
      throw rtl::EReadError("Invalid property value");
    component::ReadObjectProperties(reader, add());
  }
  reader.ReadListEnd();
}

} // namespace

// Adds the file's effects and then its styles to the current theme, and the names of the added
// styles to styleNames, whose earlier entries stay. Without a theme, or without either collection,
// it returns before the file is read.
void ReadPackageStylesFile(const std::string &fileName, std::vector<std::string> &styleNames) {
  themes::TDesignTheme *theme = themes::ThemeManager().GetCurrentTheme();
  themes::TControlEffects *effects = theme ? theme->Effects().Effects() : nullptr;
  themes::TControlStyles *styles = theme ? theme->Styles().ControlStyles() : nullptr;
  if (!effects || !styles)
    return;
  rtl::TMemoryStream bytes;
  const std::string content = rtl::ReadFileBytes(fileName);
  bytes.WriteBuffer(content.data(), int32_t(content.size()));
  // Writing left the position at the end of the stream; the reader has to start at the first byte.
  bytes.SetPosition(0);
  component::TBinaryReader reader(bytes);
  ReadList(reader, [effects]() -> component::TPersistent & { return *effects->Add(); });
  // Marks where the file's own styles begin, relying on Add to append. With 12 styles before and 3
  // read, the loop below visits 12 to 14 and leaves the older ones out of styleNames.
  const int first = styles->Count();
  styles->BeginUpdate();
  try {
    ReadList(reader, [styles]() -> component::TPersistent & { return *styles->Add(); });
  } catch (...) {
    // The update has to be closed on the failing path too, before the exception goes on to the
    // caller.
    styles->EndUpdate();
    throw;
  }
  styles->EndUpdate();
  for (int i = first; i < styles->Count(); ++i)
    if (themes::TControlStyleItem *style = theme->Styles().Item(i)) {
      const std::string name = style->QualifiedName();
      // Names are compared without regard to case, so a style already listed as "Blue" is not
      // listed again as "blue".
      if (std::none_of(styleNames.begin(), styleNames.end(), [&](const std::string &s) { return SameNoCase(s, name); }))
        styleNames.push_back(name);
    }
}

namespace {

class TThemePackageStyles final : public project::TPackageStyleServices {
public:
  bool WriteStylesFile(const std::string &fileName, const std::string &prefix) override {
    return WritePackageStylesFile(fileName, prefix);
  }
  void ReadStylesFile(const std::string &fileName, std::vector<std::string> &styleNames) override {
    ReadPackageStylesFile(fileName, styleNames);
  }
  bool DeleteStyles(const std::vector<std::string> &names) override {
    return themes::DeleteThemeStyles(names, true, false);
  }
};

// A package's report engine loads as it is installed and goes before its
// files are removed.
class TReportEngineNotices final : public project::TPackageNotices {
public:
  void Installed(project::TBRProject &project, const project::TPackage &package) override {
    themes::gui::ReportManager().LoadFromPackage(project, package);
  }
  void Uninstalling(project::TBRProject &, const project::TPackage &package) override {
    themes::gui::ReportManager().UnloadPackage(package.GetQualifiedName());
  }
};

// The registry is given the addresses of these two objects, and the same addresses take them out
// again, so they live as long as the program.
TThemePackageStyles GPackageStyles;
TReportEngineNotices GReportEngineNotices;

} // namespace

static void InstallPackageStyleServices() { foundation::RegisterService<project::TPackageStyleServices>(&GPackageStyles); }

static void RemovePackageStyleServices() {
  foundation::UnregisterService<project::TPackageStyleServices>(&GPackageStyles);
}

static void InstallReportEngineNotices() {
  // The notice handler is set before the service is registered, so an engine loaded by the first
  // package notice can already report. Lines that come while there is no main form are dropped.
  themes::gui::ReportManager().OnNotice = [](const std::string &line) {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->WriteOutput(line);
  };
  foundation::RegisterService<project::TPackageNotices>(&GReportEngineNotices);
}

static void RemoveReportEngineNotices() {
  // Unregistering comes first, so no package notice can load an engine again while this one is
  // freed. OnNotice goes last and can still take lines during FreeEngine.
  foundation::UnregisterService<project::TPackageNotices>(&GReportEngineNotices);
  themes::gui::ReportManager().FreeEngine();
  themes::gui::ReportManager().OnNotice = nullptr;
}

TStartupStep PackageStylesStep() { return {"PackageStyles", InstallPackageStyleServices, RemovePackageStyleServices, {}}; }

TStartupStep ReportEngineNoticesStep() { return {"ReportEngineNotices", InstallReportEngineNotices, RemoveReportEngineNotices, {}}; }

} // namespace bravel::app
