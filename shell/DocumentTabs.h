// The main window's documents: the document form base, the tab control that
// maps tabs to (form, tab id) pairs, the document panel that shows the
// current form, and the preview of a resting tab.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QStackedWidget>
#include <QWidget>

#include "foundation/gui/FormPanel.h"

class QTabBar;
class QLabel;

namespace bravel::shell {

class TDocumentForm;
class TDocumentTabs;

// Close actions of a document.
enum TCloseAction : uint8_t { caSave = 0, caDiscard = 1, caAsk = 2 };

// The object of one tab: 0 is the form's main tab, 100 a tab that closes
// without questions.
struct TDocumentTabItem {
  int TabId = 0;
  TDocumentForm *Form = nullptr;
};

int GetTabId(const TDocumentTabItem *item);
TDocumentForm *GetTabForm(const TDocumentTabItem *item);
int GetTabImageIndex(const TDocumentTabItem *item);
bool IsMainTab(const TDocumentTabItem *item);
void CloseTabItem(TDocumentTabItem *item);

// The base of every document shown in a tab. Main thread; freed when its tab
// closes unless FreeOnClose is cleared (item editors belong to their item).
class TDocumentForm : public QWidget {
public:
  explicit TDocumentForm(QWidget *parent = nullptr);
  ~TDocumentForm() override;

  virtual int ImageIndex() { return 0; }
  virtual std::string GetDisplayName() { return windowTitle().toStdString(); }
  virtual std::string GetActiveRibbonTab() { return "Home"; }
  virtual std::string GetRibbonContext() { return CommandModule(); }
  virtual std::string CommandModule() { return "Common"; }
  virtual std::string ViewActionID() { return {}; }
  virtual QWidget *GetMainControlToFocus() { return this; }
  virtual void Activate(TDocumentTabItem *previousTab, int tabId);
  virtual void Deactivate(TDocumentTabItem *nextTab);
  virtual bool CanClose() { return true; }
  virtual bool QueryCloseSaveAction();
  virtual bool Save() { return true; }
  virtual void Load() {}
  virtual void CloseTab(TDocumentTabItem *tabItem);
  virtual bool IsModified() { return FModified; }
  virtual void SetModified(bool value) { FModified = value; }
  virtual bool SavesWithProject() { return false; }
  virtual void UpdateStatusBar();

  void OpenTab();
  bool IsOpen();
  void Toggle();
  // 0 save, 1 discard, 2 ask.
  virtual uint8_t GetCloseAction() { return FCloseAction; }
  virtual void SetCloseAction(uint8_t value) { FCloseAction = value; }

  bool FreeOnClose = true;

private:
  uint8_t FCloseAction = caAsk;
  bool FModified = false;
};

// Hosts the document forms; shows one current form (or, without one, how
// to begin).
class TDocumentFormPanel : public foundation::gui::TBRFormPanel {
public:
  explicit TDocumentFormPanel(QWidget *parent);
  TDocumentForm *CurrentForm() const { return FCurrent; }
  void SetCurrentForm(TDocumentForm *form);
  // Embeds a form without making it current.
  void Embed(TDocumentForm *form) { TBRFormPanel::Embed(form); }

private:
  QWidget *FEmpty = nullptr;
  TDocumentForm *FCurrent = nullptr;
};

// The document tab control. One per main window; main thread.
class TDocumentTabs : public QWidget {
public:
  explicit TDocumentTabs(QWidget *parent);
  ~TDocumentTabs() override;

  static TDocumentTabs *Instance();

  int TabCount() const { return int(FItems.size()); }
  int TabIndex() const;
  TDocumentTabItem *TabItem(int index) const;
  int IndexOfForm(const TDocumentForm *form, int tabId = -1) const;
  void AddTab(TDocumentForm *form, int tabId);
  void RemoveForm(TDocumentForm *form);
  void RemoveTab(TDocumentTabItem *tabItem);
  void DeleteTab(int index, bool skipSameForm);
  int FindNeighbourTab(int index, bool skipSameForm) const;
  void RefreshCaption(int index);
  void RefreshFormCaption(TDocumentForm *form);
  // Every tab's caption again: the form's name, and " *" while it holds
  // unsaved changes (the main window's action update).
  void RefreshCaptions();
  void CloseTabAt(int index);
  void SwitchTab(int from, int to, bool repaint);
  void SelectForm(TDocumentForm *form);
  void SelectFormTab(TDocumentForm *form, int tabId);
  bool NextTab();
  bool PreviousTab();
  void FirstTab();
  void LastTab();
  // The preview's place below a tab, in screen coordinates.
  void HintPosition(int tab, int &x, int &y) const;
  // Shows (or, for -1 or the selected tab, hides) the preview of a tab.
  void ShowPreview(int tab);

  TDocumentFormPanel *Panel() const { return FPanel; }
  QTabBar *Bar() const { return FBar; }
  // The tab the project editor's main tab is: the one put first.
  using TIsProjectForm = bool (*)(const TDocumentForm *form);
  static void SetProjectFormTest(TIsProjectForm test);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BarChanged(int index);
  void SelectSilently(int index);

  QTabBar *FBar = nullptr;
  TDocumentFormPanel *FPanel = nullptr;
  QLabel *FPreview = nullptr;
  int FPreviewTab = -1;
  std::vector<std::unique_ptr<TDocumentTabItem>> FItems;
  int FCurrentIndex = -1;
  bool FSilent = false;
};

// The scaled picture of a form (200 x 160, aspect not kept).
QPixmap RenderTabPreview(QWidget *form);

} // namespace bravel::shell
