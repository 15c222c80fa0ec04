// The welcome page.
#include "shell/WelcomePage.h"

#include <algorithm>
#include <filesystem>

#include <QDesktopServices>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Stream.h"
#include "platform/windowing/Canvas.h"
#include "project/ProjectManager.h"
#include "shell/ActionPictures.h"
#include "shell/MainForm.h"
#include "shell/Messages.h"
#include "shell/RecentFiles.h"
#include "shell/StatusbarManager.h"

namespace bravel::shell {

namespace fs = std::filesystem;
namespace gui = foundation::gui;

namespace {

// Builds the start page from three rows of picture buttons: web resources, recent projects and
// example projects. Free functions turn the recent list and the folders on disk into records, and
// each TImagesView makes its buttons from them and passes clicks and hovering back to the form.
// Activate opens a project, copying an example to the user's folder first if needed, or a web
// address. Place and paintEvent both take their positions from WelcomePlacement, so rows and
// captions stay together. GPage is the current page, set by the constructor, cleared by the
// destructor and created on demand by WelcomePage.
TWelcomePageForm *GPage = nullptr;

constexpr int ColumnWidth = 766;
// Indexed by row, in the same order as FViews and CaptionTops.
const char *const RowCaptions[] = {"Bravel", "Recent Projects", "Example Projects"};

QColor Scheme(int slot, int state = gui::vsNormal) { return windowing::ToQColor(gui::SchemeColor(slot, state)); }

bool Exists(const std::string &path) {
  // With the error_code overload a path that can't be examined counts as absent instead of
  // throwing.
  std::error_code error;
  return fs::exists(path, error);
}

bool StartsWithNoCase(const std::string &text, const std::string &prefix) {
  // Every text starts with an empty prefix, so without the first test an empty examples folder
  // would remove every recent project from its row.
  return !prefix.empty() && QString::fromStdString(text).startsWith(QString::fromStdString(prefix), Qt::CaseInsensitive);
}

} // namespace

std::string ExamplesFolder() {
  return foundation::SpecialFolder(foundation::TSpecialFolder::Documents) + "Bravel WQ 3/Samples/";
}

// The folder must end in a slash, as the parts are simply joined: "Samples/" and "Demo" give
// "Samples/Demo/Demo.bvp". When neither file exists the ".bvs" path is returned, so callers still
// have to check it.
std::string ExampleProjectFile(const std::string &examplesFolder, const std::string &folder) {
  const std::string stem = examplesFolder + folder + "/" + folder;
  return Exists(stem + ".bvp") ? stem + ".bvp" : stem + ".bvs";
}

std::string ProjectPictureFile(const std::string &projectFile) {
  const std::string picture = fs::path(projectFile).replace_extension(".png").string();
  // The fallback is a bare file name, which TImageItem looks up in the buttons folder.
  return Exists(picture) ? picture : "welcome_button_open_icon.png";
}

std::vector<TItemRec> RecentProjectRecords(const std::vector<std::string> &projectsOldestFirst,
                                           const std::string &examplesFolder) {
  std::vector<TItemRec> records;
  // Walked backwards to put the newest project first. Projects inside the examples folder are left
  // out here, since they have a row of their own.
  for (auto it = projectsOldestFirst.rbegin(); it != projectsOldestFirst.rend(); ++it)
    if (!StartsWithNoCase(*it, examplesFolder))
      records.push_back({fs::path(*it).stem().string(), ProjectPictureFile(*it), wkRecent, *it});
  return records;
}

std::string ShippedExamplesFolder() { return foundation::SystemFolder() + "/Samples/"; }

namespace {

// The folders of a folder that hold their project: "Name/Name.bvp" or
// "Name/Name.bvs".
std::vector<std::string> ProjectFolders(const std::string &folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that is missing or can't be read sets error at once, and the result is an empty list.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory(error) && Exists(ExampleProjectFile(folder, name)))
      names.push_back(name);
  }
  return names;
}

} // namespace

// Merges the user's examples with the shipped ones by folder name, so an example present in both
// appears once, and the user's copy then supplies the file and picture.
std::vector<TItemRec> ExampleRecords(const std::string &examplesFolder, const std::string &shippedFolder) {
  std::vector<std::string> names = ProjectFolders(examplesFolder);
  for (const std::string &name : ProjectFolders(shippedFolder))
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  // Directory iteration has no defined order; sorting gives the row a stable one.
  std::sort(names.begin(), names.end());
  std::vector<TItemRec> records;
  for (const std::string &name : names) {
    // For an example not yet copied this is a ".bvs" path that doesn't exist, whatever the shipped
    // extension. With "Demo.bvp" shipped, the record's file therefore becomes "Demo/Demo.bvp" in
    // the user's folder.
    const std::string own = ExampleProjectFile(examplesFolder, name);
    const std::string shipped = ExampleProjectFile(shippedFolder, name);
    // Not copied yet: the copy's file takes the shipped project's extension.
    const std::string file =
        Exists(own) ? own : examplesFolder + name + "/" + fs::path(shipped).filename().string();
    // The file always lies in the user's folder, even before InstallExample has put it there; the
    // picture comes from the shipped project until then.
    records.push_back({name, ProjectPictureFile(Exists(own) ? own : shipped), wkExample, file});
  }
  return records;
}

// An example already present is left untouched, so the user's changes to it survive. False means
// that nothing usable was shipped or that copying failed.
bool InstallExample(const std::string &projectFile, const std::string &shippedFolder) {
  if (Exists(projectFile))
    return true;
  // The example's name is taken from the folder that holds the project file, and the shipped
  // folder must have one of the same name.
  const fs::path copy = fs::path(projectFile).parent_path();
  const fs::path source = fs::path(shippedFolder) / copy.filename();
  if (!Exists(source / fs::path(projectFile).filename()))
    return false;
  // Copied aside, each file through the save seam, and renamed, so that a
  // copy cut short is never taken for an installed example.
  fs::path partial = copy;
  // Appends to the name, so "Samples/Demo" becomes its sibling "Samples/Demo.partial".
  // ProjectFolders doesn't list a leftover one, because the project inside is still called "Demo".
  partial += ".partial";
  std::error_code error;
  // Clears what an interrupted earlier copy left, which would otherwise be mixed into this one.
  fs::remove_all(partial, error);
  try {
    fs::create_directories(partial);
    // The iterator reaches a folder before its contents, so each target folder exists by the time
    // its files are written.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(source)) {
      const fs::path target = partial / fs::relative(entry.path(), source);
      if (entry.is_directory())
        fs::create_directories(target);
      else if (entry.is_regular_file())
        rtl::WriteFileBytes(target.string(), rtl::ReadFileBytes(entry.path().string()));
    }
    // A failed rename is thrown to share the clean-up of a failed copy.
    if (!rtl::RenameFile(partial.string(), copy.string(), error))
      throw fs::filesystem_error("rename", partial, copy, error);
  } catch (const std::exception &) {
    fs::remove_all(partial, error);
    return false;
  }
  return Exists(projectFile);
}

// These records carry no file; their address is found from the kind by WelcomeAddress when it is
// needed.
std::vector<TItemRec> ResourceRecords() {
  return {{"Training Videos", "welcome_button_videos.png", wkVideos, ""},
          {"Forum", "welcome_button_forum.png", wkForum, ""},
          {"Support", "welcome_button_support.png", wkSupport, ""},
          {"Wiki", "welcome_button_wiki.png", wkWiki, ""},
          {"Issue Tracker", "welcome_button_issuetracker.png", wkIssues, ""}};
}

TWelcomePlacement WelcomePlacement(int clientWidth, bool compact) {
  TWelcomePlacement placement;
  // Centres the column but keeps at least 25 pixels on the left: a width of 1366 gives 300, while
  // 800 gives 17 and so 25.
  placement.ColumnLeft = std::max(25, (clientWidth - ColumnWidth) / 2);
  // Only the caption positions change in compact mode; the row heights keep their defaults.
  if (compact) {
    placement.CaptionTops[0] = 8;
    placement.CaptionTops[1] = 160;
    placement.CaptionTops[2] = 352;
  }
  return placement;
}

// The mode changes only when the height crosses 600: from 700 to 599 turns it on, from 599 to 600
// turns it off, and any other resize keeps it.
bool CompactAfterResize(bool compact, int oldHeight, int newHeight) {
  if (oldHeight >= 600 && newHeight < 600)
    return true;
  if (oldHeight < 600 && newHeight >= 600)
    return false;
  return compact;
}

std::string WelcomeIconName(int kind) {
  switch (kind) {
  case wkVideos:
    return "video-x-generic";
  case wkForum:
    return "mail-message-new";
  case wkSupport:
    return "help-browser";
  case wkWiki:
    return "help-contents";
  case wkIssues:
    return "dialog-warning";
  case wkExample:
    return "folder-documents";
  // Recent projects end up here.
  default:
    return "folder";
  }
}

// Kinds without an entry in the table, such as the project kinds, give an empty address, which
// Activate takes as nothing to open.
std::string WelcomeAddress(int kind) {
  static const std::pair<int, const char *> defaults[] = {{wkWiki, "https://wiki.bravel.dev/Main_Page"},
                                                          {wkVideos, "https://www.bravel.dev/videos"},
                                                          {wkForum, "https://forum.bravel.dev/"},
                                                          {wkIssues, "https://issues.bravel.dev/"},
                                                          {wkSupport, "https://www.bravel.dev/support"}};
  for (const auto &[known, address] : defaults)
    if (known == kind) {
      const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
      // The configuration can replace an address under "Address" plus the kind's number; the
      // built-in one is the default.
      return ini->ReadString("WelcomePage", "Address" + std::to_string(kind), address);
    }
  return {};
}

// ---- TImageItem ----

TImageItem::TImageItem(TButtonsView &view, const TItemRec &record)
    : TViewItem(view), Kind(record.Kind), Param(record.Param) {
  Caption = record.Caption;
  // A project's own picture comes as a path that exists; a bare name not found as it stands is
  // taken from the buttons folder.
  const std::string file = Exists(record.ImageFile) ? record.ImageFile : foundation::ButtonsFolder() + record.ImageFile;
  Picture.load(QString::fromStdString(file));
  // Without a picture of its own a button shows its kind's icon of the theme
  // the actions' pictures come from.
  if (Picture.isNull())
    Picture.load(QString::fromStdString(ActionPictureFile(WelcomeIconName(record.Kind), 48)));
}

void TImageItem::DrawImage(QPainter &painter, const QRect &rect, int) {
  QLinearGradient gradient(0, rect.top(), 0, rect.bottom());
  gradient.setColorAt(0, Scheme(gui::SlotDocumentClientTop));
  gradient.setColorAt(1, Scheme(gui::SlotDocumentClientBottom));
  painter.fillRect(rect, gradient);
  if (Picture.isNull())
    return;
  // A picture narrower than the button is centred; a wider or equally wide one is drawn unscaled
  // from the top left corner.
  if (Picture.width() < rect.width())
    painter.drawImage(rect.left() + (rect.width() - Picture.width()) / 2,
                      rect.top() + (rect.height() - Picture.height()) / 2, Picture);
  else
    painter.drawImage(rect.topLeft(), Picture);
}

// ---- TImagesView ----

TImagesView::TImagesView(TWelcomePageForm &page, int thumbnailSize) : TButtonsView(&page), FPage(page) {
  QFont viewFont(QStringLiteral("MS Sans Serif"));
  viewFont.setPointSize(9);
  setFont(viewFont);
  HasScrollBar = false;
  RubberBandEnabled = false;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetMarginX(16);
  SetMarginTop(6);
  SetThumbnailSize(thumbnailSize);
}

void TImagesView::Fill(const std::vector<TItemRec> &records) {
  BeginUpdate();
  ClearItems();
  for (const TItemRec &record : records)
    AddItem(std::make_unique<TImageItem>(*this, record));
  EndUpdate();
}

bool TImagesView::ActivateItem(TViewItem *item) {
  // The cast relies on Fill, which adds nothing but TImageItem objects to the view.
  FPage.Activate(*static_cast<TImageItem *>(item));
  return false;
}

void TImagesView::PaintBackground(QPainter &painter) {
  // The part of the page's background behind the view.
  const QRect area(viewport()->mapTo(&FPage, QPoint(0, 0)), viewport()->size());
  // The gradient spans the whole page in the view's coordinates, so the row shows no seam against
  // the page. For a view 160 pixels down a page 700 high it runs from -160 to 540.
  QLinearGradient gradient(0, -area.top(), 0, FPage.height() - area.top());
  gradient.setColorAt(0, Scheme(gui::SlotDocumentClientTop));
  gradient.setColorAt(1, Scheme(gui::SlotDocumentClientBottom));
  painter.fillRect(viewport()->rect(), gradient);
}

// The hot item may be null, which Hovered accepts.
void TImagesView::HotItemChanged() { FPage.Hovered(static_cast<TImageItem *>(HotItem())); }

// ---- TWelcomePageForm ----

TWelcomePageForm::TWelcomePageForm(QWidget *parent) : TDocumentForm(parent) {
  GPage = this;
  setObjectName("WelcomePage");
  setWindowTitle(QStringLiteral("Home"));
  const int sizes[3] = {62, 104, 104};
  for (int row = 0; row < 3; ++row) {
    FViews[row] = new TImagesView(*this, sizes[row]);
    FViews[row]->setObjectName(QString("WelcomeRow%1").arg(row));
  }
  // Rows 0 and 2 are filled here; the recent projects have their own method so that they can be
  // filled again later.
  FViews[0]->Fill(ResourceRecords());
  RefreshRecentProjects();
  FViews[2]->Fill(ExampleRecords(ExamplesFolder(), ShippedExamplesFolder()));
  // There is no earlier height to compare with yet, so the mode comes from the present height
  // alone.
  FCompact = height() < 600;
  Place();
}

TWelcomePageForm::~TWelcomePageForm() {
  // A page that is no longer the registered one must not clear the pointer to its successor.
  if (GPage == this)
    GPage = nullptr;
}

std::string TWelcomePageForm::GetRibbonContext() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager && manager->Project ? "Project" : "NOPROJECT";
}

void TWelcomePageForm::RefreshRecentProjects() {
  std::vector<std::string> projects;
  for (const TRecentFileRec &entry : RecentlyUsedFiles().Projects)
    projects.push_back(entry.FileName);
  // The list is passed in its stored order, and RecentProjectRecords reverses it.
  FViews[1]->Fill(RecentProjectRecords(projects, ExamplesFolder()));
}

void TWelcomePageForm::Activate(TImageItem &item) {
  switch (item.Kind) {
  case wkRecent:
  case wkExample:
    // An example is copied before the check below, which would otherwise reject each one not
    // installed yet.
    if (item.Kind == wkExample && !InstallExample(item.Param, ShippedExamplesFolder())) {
      gui::ShowInformation(std::string(messages::ProjectFileMissingHead) + item.Param +
                           messages::ProjectFileMissingTail);
      return;
    }
    // A recent project may have been moved or deleted since it was listed.
    if (!Exists(item.Param)) {
      gui::ShowInformation(std::string(messages::ProjectFileMissingHead) + item.Param +
                           messages::ProjectFileMissingTail);
      return;
    }
    if (auto *main = dynamic_cast<TMainForm *>(gui::MainForm()))
      main->OpenRecentProject(item.Param);
    return;
  default:
    if (const std::string address = WelcomeAddress(item.Kind); !address.empty())
      QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
  }
}

void TWelcomePageForm::Hovered(TImageItem *item) {
  TStatusbarManager *status = StatusbarManager();
  // When no item is hovered the panels keep their last texts.
  if (!status || !item)
    return;
  status->SetPanelText(1, "");
  status->SetPanelText(2, "");
  status->SetPanelText(3, item->Kind == wkRecent || item->Kind == wkExample ? item->Param : WelcomeAddress(item->Kind));
}

void TWelcomePageForm::resizeEvent(QResizeEvent *event) {
  const int oldHeight = event->oldSize().height();
  // Qt reports an old height of -1 for a widget's first resize, which is no real size to cross
  // from, so the new height alone decides then.
  FCompact = oldHeight < 0 ? event->size().height() < 600
                           : CompactAfterResize(FCompact, oldHeight, event->size().height());
  TDocumentForm::resizeEvent(event);
  // Must follow the update of FCompact, which Place reads.
  Place();
}

void TWelcomePageForm::Place() {
  const TWelcomePlacement placement = WelcomePlacement(width(), FCompact);
  // Each view starts below its caption: with a caption top of 160 and a font height of 15 it
  // starts at 191.
  for (int row = 0; row < 3; ++row)
    FViews[row]->setGeometry(placement.ColumnLeft, placement.CaptionTops[row] + 16 + fontMetrics().height(),
                             ColumnWidth, placement.ViewHeights[row]);
  // The captions and lines are painted by the page itself, so they have to be redrawn at the new
  // positions.
  update();
}

void TWelcomePageForm::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, Scheme(gui::SlotDocumentClientTop));
  gradient.setColorAt(1, Scheme(gui::SlotDocumentClientBottom));
  painter.fillRect(rect(), gradient);
  const TWelcomePlacement placement = WelcomePlacement(width(), FCompact);
  QFont captionFont = font();
  captionFont.setPixelSize(18);
  painter.setFont(captionFont);
  const QFontMetrics metrics(captionFont);
  for (int row = 0; row < 3; ++row) {
    const int left = placement.ColumnLeft + 16, top = placement.CaptionTops[row];
    painter.setPen(Scheme(gui::SlotDocumentClientText));
    // drawText expects the baseline, so adding the ascent puts the top of the caption at the
    // computed position.
    painter.drawText(left, top + metrics.ascent(), QString::fromUtf8(RowCaptions[row]));
    const int lineY = top + metrics.height() + 4;
    const int right = placement.ColumnLeft + ColumnWidth - 16;
    // The line fades into the background colour towards its right end.
    QLinearGradient line(left, 0, right, 0);
    line.setColorAt(0, Scheme(1000, gui::vsActive));
    line.setColorAt(1, Scheme(gui::SlotDocumentClientBottom));
    painter.fillRect(left, lineY, right - left, 1, line);
  }
}

TWelcomePageForm &WelcomePage() {
  if (!GPage) {
    // The constructor sets GPage, so the reference returned below is valid even when there are no
    // document tabs to embed the page in.
    auto *page = new TWelcomePageForm(gui::MainForm());
    if (TDocumentTabs *tabs = TDocumentTabs::Instance())
      tabs->Panel()->Embed(page);
  }
  return *GPage;
}

// Lets callers ask about the page without creating it, as WelcomePage would.
bool WelcomePageExists() { return GPage != nullptr; }

void ToggleWelcomePage() { WelcomePage().Toggle(); }

} // namespace bravel::shell
