// The "Home" document: rows of picture buttons under captions - the
// makers' resources, the recent projects and the example projects.
#pragma once

#include <string>
#include <vector>

#include <QImage>

#include "shell/ButtonsView.h"
#include "shell/DocumentTabs.h"

namespace bravel::shell {

class TWelcomePageForm;

// One button to make.
struct TItemRec {
  std::string Caption, ImageFile;
  int Kind = 0;
  std::string Param;
};

// Button kinds: what a click does.
enum TWelcomeKind : int { wkWiki = 6, wkRecent = 8, wkExample = 9, wkVideos = 10, wkForum = 11, wkIssues = 12,
                          wkSupport = 13 };

// The examples folder: "Samples" of "Bravel WQ 3" in the documents folder.
std::string ExamplesFolder();
// An example's project file: Folder/Folder.bvp, else Folder/Folder.bvs.
std::string ExampleProjectFile(const std::string &examplesFolder, const std::string &folder);
// The recent row: newest first, without projects inside the examples
// folder (any case), captioned with the file name without its extension.
std::vector<TItemRec> RecentProjectRecords(const std::vector<std::string> &projectsOldestFirst,
                                           const std::string &examplesFolder);
// The examples the program ships: "Samples" of the system folder, a project
// folder each.
std::string ShippedExamplesFolder();
// The example row: the examples in the user's examples folder and those the
// program ships, by folder name; each opens the user's copy (Param), which
// InstallExample makes from the shipped one on first use.
std::vector<TItemRec> ExampleRecords(const std::string &examplesFolder, const std::string &shippedFolder);
// Copies the shipped example whose copy is projectFile into the user's
// examples folder, unless it is there; false when neither is.
bool InstallExample(const std::string &projectFile, const std::string &shippedFolder);
std::vector<TItemRec> ResourceRecords();
// The theme icon a button of that kind shows when it has no picture of its
// own (ActionPictures.h).
std::string WelcomeIconName(int kind);
// The picture of a project button: the project file's ".png" when there
// is one, else the default open-project picture.
std::string ProjectPictureFile(const std::string &projectFile);
// The caption tops of the three rows; compact below 600 px.
struct TWelcomePlacement {
  int ColumnLeft = 25;
  int CaptionTops[3] = {63, 224, 424};
  int ViewHeights[3] = {108, 142, 142};
};
TWelcomePlacement WelcomePlacement(int clientWidth, bool compact);
// The compact flag after a resize from oldHeight to newHeight: it changes
// only when the height crosses 600.
bool CompactAfterResize(bool compact, int oldHeight, int newHeight);
// The address a kind opens (a setting of the "WelcomePage" section).
std::string WelcomeAddress(int kind);

class TImageItem : public TViewItem {
public:
  TImageItem(TButtonsView &view, const TItemRec &record);
  void DrawImage(QPainter &painter, const QRect &rect, int size) override;
  QImage Picture;
  int Kind;
  std::string Param;
};

class TImagesView : public TButtonsView {
public:
  TImagesView(TWelcomePageForm &page, int thumbnailSize);
  void Fill(const std::vector<TItemRec> &records);

protected:
  bool ActivateItem(TViewItem *item) override;
  void PaintBackground(QPainter &painter) override;
  void HotItemChanged() override;

private:
  TWelcomePageForm &FPage;
};

// The single "Home" page (WelcomePage); main thread.
class TWelcomePageForm : public TDocumentForm {
public:
  explicit TWelcomePageForm(QWidget *parent);
  ~TWelcomePageForm() override;
  std::string GetDisplayName() override { return "Home"; }
  int ImageIndex() override { return 33; }
  std::string GetRibbonContext() override;
  std::string ViewActionID() override { return "ACT_WelcomePage"; }
  void RefreshRecentProjects();
  using TDocumentForm::Activate;
  // What a click on the button does (by kind).
  void Activate(TImageItem &item);
  void Hovered(TImageItem *item);
  TImagesView *View(int row) const { return FViews[row]; }
  bool Compact() const { return FCompact; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void Place();
  TImagesView *FViews[3] = {};
  bool FCompact = false;
};

TWelcomePageForm &WelcomePage();
bool WelcomePageExists();
// ACT_WelcomePage: opens the page's tab, or closes it when it is open.
void ToggleWelcomePage();

} // namespace bravel::shell
