// The design ribbon's theme galleries and the open project's design theme.
#include "shell/ThemeGalleries.h"

#include "shell/GalleryPreview.h"
#include "shell/Messages.h"
#include "shell/RibbonBar.h"
#include "shell/RobotEvents.h"

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlStyle.h"
#include "designers/DesignedForm.h"

#include "foundation/BRUtils.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectTheme.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"
#include "themes/gui/ThemesManager.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <algorithm>
#include <array>
#include <memory>

namespace bravel::shell {

namespace {

// Fills the ribbon's four theme galleries from the installed themes, previews a hovered theme,
// applies a clicked one, and keeps the design theme of the open project. Two states must agree:
// the project's record (project.Theme) and GDesignTheme, a working copy owned here and lent to the
// theme manager. OpenProjectDesignTheme builds the copy from the record and has to run before a
// gallery offers themes. A hover changes the copy alone, with GSnapshot to go back to; a click
// changes the record first, then the copy. CloseProjectDesignTheme takes the copy back from the
// manager before freeing it.
constexpr std::array<const char *, 4> GalleryNames = {"Styles", "Colors", "Fonts", "Effects"};

// The open project's design theme, and the copy a hover preview restores.
std::unique_ptr<themes::TDesignTheme> GDesignTheme;
// The project GDesignTheme was built for. It is compared by address, so applying, refreshing or
// closing for another project leaves the design theme alone.
const project::TBRProject *GDesignProject = nullptr;
std::unique_ptr<themes::TDesignTheme> GSnapshot;

// The key a theme part's settings name the theme they came from by.
constexpr char PartThemeKey[] = "ThemeName";

// The record's parts a gallery sets (project::SubThemeSections order:
// colours, fonts, styles, effects).
std::vector<size_t> RecordParts(TThemeGalleryKind kind) {
  switch (kind) {
  case TThemeGalleryKind::tgStyles:
    return {0, 1, 2, 3};
  case TThemeGalleryKind::tgColors:
    return {0};
  case TThemeGalleryKind::tgFonts:
    return {1};
  case TThemeGalleryKind::tgEffects:
    // Effects cover two parts because an effect theme brings its styles. ThemeGalleryEntries looks
    // at the front one, so the name stored in part 2 decides which effect entry is ticked.
    return {2, 3};
  }
  return {};
}

std::string PartThemeName(const project::TSubTheme &part) {
  for (const auto &[key, value] : part.Settings)
    if (rtl::SameText(key, PartThemeKey))
      return value;
  return {};
}

// An existing name is overwritten where it stands, whatever the case of its key, so repeated
// clicks do not pile up entries that PartThemeName would then read in the wrong order.
void SetPartThemeName(project::TSubTheme &part, const std::string &name) {
  for (auto &[key, value] : part.Settings)
    if (rtl::SameText(key, PartThemeKey)) {
      value = name;
      return;
    }
  part.Settings.emplace_back(PartThemeKey, name);
}

// The theme a part of the project's record came from: its own name, else
// the theme the record was taken from.
std::string RecordPartTheme(const project::TBRProject &project, size_t part) {
  // For a record taken from theme A whose fonts part names B, part 1 gives B, while a part without
  // a name gives A.
  const std::string own = PartThemeName(project.Theme.SubThemes[part]);
  return own.empty() ? project.Theme.SourceName : own;
}

// The installed themes a gallery lists: the default theme first, then the
// others that are not hidden, by name ignoring case, each name once.
std::vector<themes::TDesignTheme *> ListedThemes() {
  themes::TThemeManager &manager = themes::ThemeManager();
  std::vector<themes::TDesignTheme *> others;
  // The default theme is set apart before the hidden check, so it is listed even when it is
  // hidden. It may be missing, and then the list starts with the others.
  themes::TDesignTheme *standard = manager.GetDefaultTheme();
  for (const auto &theme : manager.Themes())
    if (theme.get() != standard && !theme->Hidden())
      others.push_back(theme.get());
  std::stable_sort(others.begin(), others.end(), [](themes::TDesignTheme *a, themes::TDesignTheme *b) {
    return rtl::CompareText(a->GetThemeName(), b->GetThemeName()) < 0;
  });
  std::vector<themes::TDesignTheme *> listed;
  if (standard)
    listed.push_back(standard);
  for (themes::TDesignTheme *theme : others) {
    // The search covers the whole list, so a theme sharing the default theme's name is dropped
    // too. Among equal names the stable sort has kept the manager's order, and the first of them
    // stays.
    const bool seen = std::any_of(listed.begin(), listed.end(), [theme](themes::TDesignTheme *known) {
      return rtl::SameText(known->GetThemeName(), theme->GetThemeName());
    });
    if (!seen)
      listed.push_back(theme);
  }
  return listed;
}

// The installed theme's part (or whole theme) put into a design theme.
void ApplyToDesign(themes::TDesignTheme &design, TThemeGalleryKind kind, themes::TDesignTheme &source) {
  switch (kind) {
  case TThemeGalleryKind::tgStyles:
    design.AssignTheme(source, false, false);
    return;
  case TThemeGalleryKind::tgColors:
    design.Colors().Assign(source.Colors());
    return;
  case TThemeGalleryKind::tgFonts:
    design.Fonts().Assign(source.Fonts());
    return;
  case TThemeGalleryKind::tgEffects:
    // An effect theme brings its styles with it.
    source.Effects().Save();
    source.Styles().Save();
    design.Effects().AssignFrom(source.Effects());
    design.Styles().AssignFrom(source.Styles());
    return;
  }
}

// An empty name finds nothing. This is what makes the project's own entry, whose Theme is empty,
// impossible to preview or apply as an installed theme.
themes::TDesignTheme *InstalledTheme(const std::string &name) {
  return name.empty() ? nullptr : themes::ThemeManager().FindTheme(name, false);
}

// The design surfaces and the ribbon draw again.
void Redraw() {
  // update() queues a paint for the event loop, so several calls in a row cost little and nothing
  // is drawn before control returns to it.
  for (QWidget *widget : QApplication::allWidgets())
    widget->update();
}

// The size of an entry's picture in a gallery's drop-down: the theme's or
// the part's own thumbnail.
QSize PictureSize(TThemeGalleryKind kind) {
  switch (kind) {
  case TThemeGalleryKind::tgStyles:
    return {62, 46};
  case TThemeGalleryKind::tgColors:
    return {106, 15};
  default:
    return {30, 30};
  }
}

// An entry's picture: the whole theme's thumbnail, the colour, font or
// effect part's.
QIcon EntryPicture(TThemeGalleryKind kind, themes::TDesignTheme &theme) {
  switch (kind) {
  case TThemeGalleryKind::tgStyles:
    return QIcon(QPixmap::fromImage(themes::gui::ThemeThumbnail(theme)));
  case TThemeGalleryKind::tgColors:
    return QIcon(QPixmap::fromImage(themes::gui::ColorPartThumbnail(theme.Colors())));
  case TThemeGalleryKind::tgFonts:
    return QIcon(QPixmap::fromImage(themes::gui::FontPartThumbnail(theme.Fonts())));
  case TThemeGalleryKind::tgEffects:
    break;
  }
  return QIcon(QPixmap::fromImage(themes::gui::EffectPartThumbnail(theme)));
}

// Draws a drop-down's entries with pictures of the gallery's size.
class TGalleryMenuStyle : public QProxyStyle {
public:
  // A widget does not take ownership of a style set on it, so the menu is made the style's parent
  // and frees it.
  TGalleryMenuStyle(QSize picture, QObject *owner) : FPicture(picture) { setParent(owner); }
  // The icon column takes the picture's width; a row its height (the menu
  // asks for square icons, which a wide picture would make too tall).
  int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
    if (metric == PM_SmallIconSize)
      return FPicture.width();
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                         const QWidget *widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // With a font 16 high, a 46 high theme picture gives a row of max(50, 22) = 50, and a 15 high
    // colour strip gives max(19, 22) = 22, so the text still fits. Separators keep the base
    // style's height.
    if (type == CT_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Normal)
      result.setHeight(std::max(FPicture.height() + 4, option->fontMetrics.height() + 6));
    return result;
  }

private:
  QSize FPicture;
};

TThemeGalleryPreview &PreviewOf(TRibbonBar &ribbon, TThemeGalleryKind kind) {
  // One preview object per gallery is kept as a direct child of the ribbon and found again by this
  // name. The cast below relies on no other child of the ribbon using the name.
  const QString name = QStringLiteral("ThemePreview") + GalleryNames[size_t(kind)];
  if (auto *found = ribbon.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
    return *static_cast<TThemeGalleryPreview *>(found);
  auto *preview = new TThemeGalleryPreview(
      [] {
        // The first callback copies the design theme into GSnapshot, the second puts the hovered
        // theme's part into the design theme, and the third puts the copy back. None of them
        // touches the project's record. They read the globals when they run, so a preview that
        // outlives a project works on the present design theme or does nothing.
        GSnapshot.reset();
        if (!GDesignTheme)
          return;
        GSnapshot = std::make_unique<themes::TDesignTheme>("", true);
        GSnapshot->AssignTheme(*GDesignTheme, false, false);
      },
      [kind](const std::string &theme) {
        if (themes::TDesignTheme *source = InstalledTheme(theme); source && GDesignTheme) {
          ApplyToDesign(*GDesignTheme, kind, *source);
          Redraw();
        }
      },
      [] {
        if (GDesignTheme && GSnapshot) {
          GDesignTheme->AssignTheme(*GSnapshot, false, false);
          Redraw();
        }
      },
      400, &ribbon);
  preview->setObjectName(name);
  return *preview;
}

void FillThemeGallery(TRibbonBar &ribbon, QMenu &menu, TThemeGalleryKind kind) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->Project : nullptr;
  // The design theme must belong to this very project; otherwise a hover or a click would change
  // the wrong one. The menu then shows a single disabled entry.
  if (!project || !GDesignTheme || GDesignProject != project) {
    menu.addAction(QString::fromStdString(messages::NoThemeInstalled))->setEnabled(false);
    return;
  }
  TThemeGalleryPreview &preview = PreviewOf(ribbon, kind);
  // The property marks a menu that already has its style, so filling the same menu again does not
  // add another style object to it.
  if (!menu.property("galleryStyle").toBool()) {
    menu.setStyle(new TGalleryMenuStyle(PictureSize(kind), &menu));
    menu.setProperty("galleryStyle", true);
  }
  const std::vector<TThemeGalleryEntry> entries = ThemeGalleryEntries(kind, *project);
  bool userSection = false;
  for (const TThemeGalleryEntry &entry : entries) {
    // The user's own themes follow in a section of their own, shown only
    // when there are some.
    if (entry.Group == 1 && !userSection) {
      menu.addSeparator();
      userSection = true;
    }
    // The project's own entry is drawn from the design theme itself, which may hold parts from
    // several installed themes.
    themes::TDesignTheme *picture = entry.Theme.empty() ? GDesignTheme.get() : InstalledTheme(entry.Theme);
    QAction *item = menu.addAction(QString::fromStdString(entry.Caption));
    item->setObjectName(QString::fromStdString(entry.Theme.empty() ? std::string("ProjectTheme") : entry.Theme));
    item->setCheckable(true);
    item->setChecked(entry.Selected);
    if (picture)
      item->setIcon(EntryPicture(kind, *picture));
    if (entry.Theme.empty())
      continue; // the project's own theme: nothing to apply
    // The handlers keep a copy of the name, because the entries are gone once this function
    // returns.
    const std::string theme = entry.Theme;
    QObject::connect(item, &QAction::hovered, &preview, [&preview, theme] { preview.Hovered(theme); });
    QObject::connect(item, &QAction::triggered, &preview, [&preview, kind, theme] {
      preview.Clicked();
      // The project is looked up again at the click, since the one the menu was filled for may
      // have been closed meanwhile.
      project::TProjectManager *now = project::ProjectManager();
      if (now && now->Project)
        ApplyGalleryTheme(*now->Project, kind, theme);
    });
  }
  preview.Entered();
  // The unique connection keeps a menu that is filled again from calling Left several times for
  // one hide.
  QObject::connect(&menu, &QMenu::aboutToHide, &preview, &TThemeGalleryPreview::Left, Qt::UniqueConnection);
}

} // namespace

bool ThemeGalleryKindOf(const std::string &itemName, TThemeGalleryKind &kind) {
  // The index found becomes the enum value, so GalleryNames and TThemeGalleryKind must keep the
  // same order. The comparison respects case, and kind is left as it was when no name matches.
  for (size_t i = 0; i < GalleryNames.size(); ++i)
    if (itemName == GalleryNames[i]) {
      kind = TThemeGalleryKind(i);
      return true;
    }
  return false;
}

std::vector<TThemeGalleryEntry> ThemeGalleryEntries(TThemeGalleryKind kind, const project::TBRProject &project) {
  std::vector<TThemeGalleryEntry> entries;
  if (kind == TThemeGalleryKind::tgStyles)
    entries.push_back({"", project.Theme.DisplayName(), 0, true});
  // The theme the gallery's part of the record came from.
  const std::string from = kind == TThemeGalleryKind::tgStyles ? std::string()
                           : RecordPartTheme(project, RecordParts(kind).front());
  for (themes::TDesignTheme *theme : ListedThemes()) {
    TThemeGalleryEntry entry;
    entry.Theme = theme->GetThemeName();
    entry.Caption = theme->GetTitle();
    // Groups exist in "Styles" alone; the part galleries mix the user's themes in by name. With
    // default theme D, a user's theme A and another theme B, "Styles" gives the project's entry,
    // D, B, then A, while "Colors" gives D, A, B.
    entry.Group = kind == TThemeGalleryKind::tgStyles && theme->UserTheme() ? 1 : 0;
    // In "Styles" the name to compare with is empty, so the project's own entry added above is the
    // one ticked.
    entry.Selected = !from.empty() && rtl::SameText(from, entry.Theme);
    entries.push_back(std::move(entry));
  }
  // The user's own themes are a group of their own, after the others.
  std::stable_partition(entries.begin(), entries.end(), [](const TThemeGalleryEntry &e) { return e.Group == 0; });
  return entries;
}

bool ApplyGalleryTheme(project::TBRProject &project, TThemeGalleryKind kind, const std::string &theme) {
  themes::TDesignTheme *source = InstalledTheme(theme);
  project::TThemeManager &projectThemes = project::ThemeManager();
  // The theme is needed in two forms: source feeds the design theme, copy feeds the project's
  // record. FindInstalledTheme may be unset or find nothing, and the check below then returns
  // before anything has changed.
  const project::TDesignTheme *copy =
      source && projectThemes.FindInstalledTheme ? projectThemes.FindInstalledTheme(theme) : nullptr;
  if (!copy || !GDesignTheme || GDesignProject != &project)
    return false;
  // The record first: the design theme follows what is stored.
  const std::vector<size_t> parts = RecordParts(kind);
  if (kind == TThemeGalleryKind::tgStyles) {
    project.Theme.AssignTheme(*copy);
    project.Theme.SourceDate = foundation::FormatDateTimeStamp(copy->FileDate);
  } else {
    for (size_t part : parts)
      project.Theme.SubThemes[part] = copy->SubThemes[part];
  }
  // A whole theme keeps the names its parts already carry and fills in the missing ones. A single
  // part is named after the theme clicked even if it carried another name: when A's fonts once
  // came from B, choosing A's fonts stores A, so the gallery ticks A.
  for (size_t part : parts)
    if (PartThemeName(project.Theme.SubThemes[part]).empty() || kind != TThemeGalleryKind::tgStyles)
      SetPartThemeName(project.Theme.SubThemes[part], source->GetThemeName());
  // A part of another theme makes the project's theme its own.
  projectThemes.ThemeChanged = kind != TThemeGalleryKind::tgStyles;
  project.SaveThemeSettings();
  // The snapshot is renewed right after this, so a preview taken back after the click returns to
  // the theme just applied and does not undo it on the screen.
  ApplyToDesign(*GDesignTheme, kind, *source);
  // What a later preview goes back to.
  if (GSnapshot)
    GSnapshot->AssignTheme(*GDesignTheme, false, false);
  themes::ThemeManager().ThemeChanged(true, 1);
  Redraw();
  return true;
}

namespace {

// Each control of an open design takes its own style again, as the theme
// has it now, with its state styles.
void ApplyThemeToDesign(controls::TBRWinContainer &root) {
  for (int i = 0; i < root.ComponentCount(); ++i) {
    // Components that are not controls have no style to apply and are passed over.
    auto *control = dynamic_cast<controls::TBRControl *>(root.Components(i));
    if (!control)
      continue;
    const controls::TWebControlThemedProperties *themed = control->FindThemedProperties();
    // A control without themed properties gives an empty name. A name the new theme does not know
    // falls back to "Default", so a control whose style went with the old theme still gets one.
    std::string style = themed ? themed->GetStyleName() : std::string();
    if (!control->HasNamedStyle(style))
      style = "Default";
    control->ApplyStyleByName(style);
    control->AddThemeStateStyles();
  }
}

} // namespace

bool ResetProjectTheme(project::TBRProject &project) {
  std::string name = project.Theme.SourceName;
  if (name.empty())
    if (themes::TDesignTheme *standard = themes::ThemeManager().GetDefaultTheme())
      name = standard->GetThemeName();
  // This is tested before the question, so the user is not asked to agree to a reset that cannot
  // be done.
  if (!InstalledTheme(name)) {
    foundation::gui::ShowError(rtl::Format(messages::ResetThemeNotFound, name));
    return false;
  }
  if (!foundation::gui::ConfirmYesNo(messages::ResetThemeQuestion))
    return false;
  const bool shown = foundation::gui::ShowWaitMessage(messages::ResettingTheme, true, false);
  // The destructor hides the wait message on each way out from here, the early return and an
  // exception included, and does so only if the message was shown.
  struct THide {
    bool Shown;
    ~THide() {
      if (Shown)
        foundation::gui::HideWaitMessage(true, true);
    }
  } hide{shown};
  // The "Styles" kind replaces the four parts at once, so parts taken from other themes go as
  // well. It also fails when the project has no design theme, and then no document is touched.
  if (!ApplyGalleryTheme(project, TThemeGalleryKind::tgStyles, name))
    return false;
  std::vector<project::TBRProjectItem *> items;
  project.CollectItems(items);
  for (project::TBRProjectItem *item : items) {
    auto *document = dynamic_cast<designers::TBRDesignedForm *>(item);
    if (!document || item->IsLooseFile())
      continue;
    // The begin is matched by an end on both paths; after an exception the update is ended first
    // and the exception passed on. Documents handled before it keep their new styles. A document
    // without a surface or a root goes through with no style applied.
    document->BeginItemUpdate(true);
    try {
      if (designers::TDesignSurfaceLink *surface = document->Surface())
        if (controls::TBRWinContainer *root = surface->DesignRoot())
          ApplyThemeToDesign(*root);
    } catch (...) {
      document->EndItemUpdate();
      throw;
    }
    document->EndItemUpdate();
  }
  // The event goes out once, after the loop, when the documents have been given their styles.
  TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::ThemeChanged, &project));
  Redraw();
  return true;
}

void OpenProjectDesignTheme(project::TBRProject &project) {
  themes::TThemeManager &manager = themes::ThemeManager();
  // A source theme that is no longer installed is replaced by the default theme. With neither, the
  // function returns and the former design theme stays in place.
  themes::TDesignTheme *source = InstalledTheme(project.Theme.SourceName);
  if (!source)
    source = manager.GetDefaultTheme();
  if (!source)
    return;
  auto design = std::make_unique<themes::TDesignTheme>("", true);
  design->AssignTheme(*source, false, false);
  // The parts the record took from other installed themes.
  const std::array<std::pair<TThemeGalleryKind, size_t>, 3> parts = {
      std::pair{TThemeGalleryKind::tgColors, size_t(0)}, std::pair{TThemeGalleryKind::tgFonts, size_t(1)},
      std::pair{TThemeGalleryKind::tgEffects, size_t(3)}};
  for (const auto &[kind, part] : parts) {
    const std::string from = PartThemeName(project.Theme.SubThemes[part]);
    themes::TDesignTheme *other = InstalledTheme(from);
    // The design already holds the source theme's parts, so copying from the same theme again
    // would change nothing.
    if (other && other != source)
      ApplyToDesign(*design, kind, *other);
  }
  // Colours and fonts edited in the theme editors, and styles and effects
  // the style commands wrote, live in the record of a theme the project
  // made its own.
  if (project::ThemeManager().ThemeChanged)
    for (themes::TTheme *part : std::array<themes::TTheme *, 4>{&design->Colors(), &design->Fonts(),
                                                                 &design->Styles(), &design->Effects()}) {
      // The part is matched by its section name and not by position, as the loop's order (colours,
      // fonts, styles, effects) need not be known to the record.
      const auto record = std::find_if(project.Theme.SubThemes.begin(), project.Theme.SubThemes.end(),
                                       [&](const project::TSubTheme &sub) { return sub.SectionName == part->Section(); });
      if (record == project.Theme.SubThemes.end() || record->Settings.empty() || !part->File())
        continue;
      // Settings with an "Xml" entry are read whole by LoadPartXml. The steps below serve the
      // parts stored as plain keys.
      if (LoadPartXml(*part, record->Settings))
        continue;
      // The section is emptied first so that keys of the installed theme do not survive: if the
      // theme has keys a and b and the record has only a, b must be gone. Load then brings the
      // part in line with its file.
      part->File()->EraseSection(part->Section());
      for (const auto &[key, value] : record->Settings)
        part->File()->WriteString(part->Section(), key, value);
      part->Load();
    }
  GDesignTheme = std::move(design);
  GDesignProject = &project;
  // The snapshot was taken from the former design theme; putting it back later would lay that
  // theme over the new one.
  GSnapshot.reset();
  manager.SetProjectTheme(GDesignTheme.get());
  manager.SetModified(false);
}

namespace {

constexpr char PartXmlKey[] = "Xml";

// The part's section element in its file (made when asked and missing).
foundation::TXMLElement *PartSection(themes::TTheme &part, bool create) {
  // The caller must have checked that the part has a file. Sections are told apart by their
  // "brn:name" attribute, and child nodes that are not elements are skipped.
  foundation::TXMLElement &root = part.File()->Document();
  for (int i = 0; i < root.ChildCount(); ++i) {
    foundation::TXMLElement *child = root.GetChild(i);
    if (child->Kind() == foundation::TXMLNodeKind::nkElement && child->FindAttribute("brn:name") &&
        child->GetAttribute("brn:name") == part.Section())
      return child;
  }
  if (!create)
    return nullptr;
  foundation::TXMLElement *element = root.AddChild("brn:section");
  element->SetAttribute("brn:name", part.Section());
  return element;
}

} // namespace

void KeepPartXml(themes::TTheme &part, TPartSettings &settings) {
  auto *persistent = dynamic_cast<themes::TPersistentTheme *>(&part);
  if (!persistent || !part.File())
    return;
  // Saving first brings the section in the file up to date; otherwise the text taken below could
  // miss recent changes to the part.
  persistent->Save();
  foundation::TXMLElement *section = PartSection(part, false);
  // A section without "brn:class" is one of plain keys, and the settings are left as they are.
  if (!section || !section->FindAttribute("brn:class"))
    return;
  // Removing before adding leaves one such entry: {ThemeName, xml} becomes {ThemeName, Xml} with
  // the new text at the end.
  std::erase_if(settings, [](const auto &entry) { return rtl::SameText(entry.first, PartXmlKey); });
  settings.emplace_back(PartXmlKey, section->AsXML());
}

bool LoadPartXml(themes::TTheme &part, const TPartSettings &settings) {
  const auto kept = std::find_if(settings.begin(), settings.end(),
                                 [](const auto &entry) { return rtl::SameText(entry.first, PartXmlKey); });
  auto *persistent = dynamic_cast<themes::TPersistentTheme *>(&part);
  // These tests come before any change, so on false the caller can still write the settings as
  // plain keys, as OpenProjectDesignTheme does.
  if (kept == settings.end() || kept->second.empty() || !persistent || !part.File())
    return false;
  // The text is read into an element of its own, and the part's section is not touched until that
  // is done.
  foundation::TXMLElement read("brn:section");
  read.LoadFromXML(kept->second);
  foundation::TXMLElement *section = PartSection(part, true);
  section->TakeContentFrom(read);
  // The name is set again after the content is taken over, because PartSection finds the section
  // by it.
  section->SetAttribute("brn:name", part.Section());
  persistent->Load();
  return true;
}

void RefreshProjectDesignTheme(project::TBRProject &project) {
  // Without this test a refresh for another project would replace the design theme of the one that
  // is shown.
  if (GDesignProject == &project)
    OpenProjectDesignTheme(project);
}

void CloseProjectDesignTheme(const project::TBRProject &project) {
  if (GDesignProject != &project)
    return;
  // The manager was given a bare pointer while ownership stayed here, so the pointer is cleared
  // before the theme is freed. A project theme that is not this one is left in place.
  if (themes::ThemeManagerExists() && themes::ThemeManager().ProjectTheme() == GDesignTheme.get())
    themes::ThemeManager().SetProjectTheme(nullptr);
  GSnapshot.reset();
  GDesignTheme.reset();
  GDesignProject = nullptr;
}

// The pointer is null while no project has a design theme, and it goes stale when the theme is
// built again or closed, so callers should not store it.
themes::TDesignTheme *ProjectDesignTheme() { return GDesignTheme.get(); }

void InstallThemeGalleries(TRibbonBar &ribbon) {
  for (size_t i = 0; i < GalleryNames.size(); ++i) {
    const auto kind = TThemeGalleryKind(i);
    // kind is copied because the loop variable is gone when the filler runs; the ribbon is held by
    // reference and must outlive the filler.
    ribbon.SetGalleryFiller(GalleryNames[i], [&ribbon, kind](QMenu &menu) { FillThemeGallery(ribbon, menu, kind); });
  }
}

} // namespace bravel::shell
