// The options dialog: a list of categories on the left and one option page
// at a time on the right, pages made when first shown, applied on OK and
// cancelled otherwise.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "foundation/gui/MessageDialogs.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QPushButton;

namespace bravel::shell::options {

// The base of every option page. Main thread only; owned by the dialog.
class TTabForm : public QWidget {
public:
  explicit TTabForm(QWidget *parent = nullptr) : QWidget(parent) {}
  // Set until the dialog loads the page: change signals that the page's
  // controls send while it is being built are to be ignored.
  bool Creating = true;
  // A notification the dialog's owner passes to every page made.
  virtual void Notify(int param) { (void)param; }
  // Fills the controls from the settings; once, right after the page is made.
  virtual void LoadPageState() {}
  // Stores the controls into the settings; on OK.
  virtual void ApplyChanges() {}
  // Undoes what the page changed live; on Cancel.
  virtual void CancelChanges() {}
};

// What the dialog knows of a page before the page exists, and how it is
// made.
struct TPageClass {
  std::string Name;        // the page's class name ("TEnvironmentOptForm")
  std::string Caption;     // its category entry
  std::string Description; // the text above the page
  int ImageIndex = 0;      // its glyph among the actions' large pictures
  std::function<TTabForm *(QWidget *owner)> Create;
};

// An ordered list of page classes; nullptr is a separator.
using TPageList = std::vector<const TPageClass *>;

// "Bravel Options". Main thread only.
class TOptionsMainForm : public foundation::gui::TDialogForm {
public:
  explicit TOptionsMainForm(QWidget *parent = nullptr);
  ~TOptionsMainForm() override;

  // Fills the categories (visible: the pages whose category shows, empty
  // for all), opens selected (else the first category), runs modally, then
  // applies (OK) or cancels every page that was made, in page order. True
  // after OK.
  bool ShowPages(const TPageList &pages, const TPageList &visible, const TPageClass *selected);
  void NotifyPages(int param);

  // The selected category's text, empty when none.
  std::string SelectedCategory() const;
  // The page made for the class, nullptr while it was never shown.
  TTabForm *PageOf(const std::string &className) const;
  QListWidget *CategoryList() const { return FCategories; }

private:
  struct TSheet {
    const TPageClass *Class = nullptr;
    QWidget *Holder = nullptr;
    TTabForm *Page = nullptr;
    bool Visible = true;
  };
  void FillCategories(const TPageClass *selected);
  void SelectSheet(size_t sheet);
  void CreatePage(TSheet &sheet);

  std::vector<TSheet> FSheets;
  // Category rows in order: a sheet index, or -1 for a separator.
  std::vector<int> FRows;
  QListWidget *FCategories = nullptr;
  QStackedWidget *FStack = nullptr;
  QLabel *FDescription = nullptr;
  QLabel *FBuild = nullptr;
  QPushButton *FOK = nullptr;
  QPushButton *FCancel = nullptr;
};

// Shows the dialog with the pages; selected opens first. False at once while
// another options dialog is shown (and after Cancel).
bool ShowOptions(const TPageList &pages, const TPageClass *selected);
bool IsOptionsDialogShown();
// The dialog being shown, nullptr when none.
TOptionsMainForm *ShownOptionsDialog();

} // namespace bravel::shell::options
