// The built-in browser window.
#include "browserhost/BrowserWindow.h"

#include "browserhost/BrowserRuntime.h"
#include "browserhost/Debugger.h"
#include "browserhost/IdeCallbacks.h"
#include "browserhost/Messages.h"
#include "browserhost/PromptService.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace bravel::browserhost {
namespace {

TBrowserWindow *GWindow = nullptr;

// Size of the window when there are no settings yet.
constexpr int DefaultWidth = 925;
constexpr int DefaultHeight = 546;
// The address box leaves this much of the window's width to the rest of
// the bar, and is never narrower than the minimum.
constexpr int AddressReserve = 500;
constexpr int AddressMinimum = 100;

} // namespace

TBrowserWindow *BrowserWindow() { return GWindow; }

TBrowserWindow &CreateBrowserWindow() {
  if (!GWindow)
    GWindow = new TBrowserWindow();
  return *GWindow;
}

void FreeBrowserWindow(bool saveSettings) {
  TBrowserWindow *window = std::exchange(GWindow, nullptr);
  if (!window)
    return;
  if (saveSettings)
    window->SaveSettings();
  delete window;
}

QString TBrowserWindow::SettingsFile() {
  return QString::fromStdString(IdeGetConfigPath()) + QString::fromUtf8(SettingsFileName);
}

TBrowserWindow::TBrowserWindow() {
  setWindowTitle(QString::fromUtf8(WindowCaption));
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(DefaultWidth, DefaultHeight);

  QToolBar *bar = addToolBar("Address");
  bar->setMovable(false);
  FBack = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "Back");
  FForward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "Forward");
  FReload = bar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), "Reload");
  FStop = bar->addAction(style()->standardIcon(QStyle::SP_BrowserStop), "Stop");
  FAddress = new QLineEdit(bar);
  FAddress->setObjectName("dxBarEdit_Address");
  FAddress->setFixedWidth(400);
  bar->addWidget(FAddress);
  FStatus = new QLabel(this);
  statusBar()->addWidget(FStatus, 1);

  FView = new QWebEngineView(this);
  FView->setPage(new TBrowserPage(TBrowserRuntime::Instance().Profile(), FView));
  setCentralWidget(FView);

  connect(FBack, &QAction::triggered, FView, &QWebEngineView::back);
  connect(FForward, &QAction::triggered, FView, &QWebEngineView::forward);
  connect(FReload, &QAction::triggered, FView, &QWebEngineView::reload);
  connect(FStop, &QAction::triggered, FView, &QWebEngineView::stop);
  connect(FAddress, &QLineEdit::returnPressed, this, [this] { Navigate(FAddress->text()); });
  connect(FView, &QWebEngineView::urlChanged, this, [this](const QUrl &url) { FAddress->setText(url.toString()); });
  connect(FView, &QWebEngineView::loadStarted, this, [this] {
    FBusy = true;
    UpdateActions();
  });
  connect(FView, &QWebEngineView::loadFinished, this, [this] {
    FBusy = false;
    FStatus->clear();
    UpdateActions();
  });
  connect(FView->page(), &QWebEnginePage::linkHovered, this, [this](const QString &url) { FStatus->setText(url); });
  LoadSettings();
  UpdateActions();
}

TBrowserWindow::~TBrowserWindow() {
  if (GWindow == this)
    GWindow = nullptr;
  // The page goes before the view, as the engine wants it.
  delete FView;
}

void TBrowserWindow::Navigate(const QString &url) {
  FView->setUrl(QUrl::fromUserInput(url));
  FView->setVisible(true);
}

void TBrowserWindow::ResetZoomAndUserAgent() {
  FView->setZoomFactor(1.0);
  TBrowserRuntime::Instance().Profile()->setHttpUserAgent(QString());
}

void TBrowserWindow::UpdateActions() {
  FBack->setEnabled(FView->history()->canGoBack());
  FForward->setEnabled(FView->history()->canGoForward());
  FStop->setEnabled(FBusy);
}

void TBrowserWindow::LoadSettings() {
  if (!QFileInfo::exists(SettingsFile()))
    return;
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  settings.beginGroup("Window Position");
  const QRect current = geometry();
  setGeometry(settings.value("Left", current.left()).toInt(), settings.value("Top", current.top()).toInt(),
              settings.value("Width", current.width()).toInt(), settings.value("Height", current.height()).toInt());
  switch (settings.value("WindowState", 0).toInt()) {
  case 1:
    setWindowState(Qt::WindowMinimized);
    break;
  case 2:
    setWindowState(Qt::WindowMaximized);
    break;
  default:
    break;
  }
}

void TBrowserWindow::SaveSettings() {
  if (IdeGetConfigPath().empty())
    return;
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  settings.beginGroup("Window Position");
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  settings.setValue("Left", normal.left());
  settings.setValue("Top", normal.top());
  settings.setValue("Width", normal.width());
  settings.setValue("Height", normal.height());
  settings.setValue("WindowState", isMinimized() ? 1 : isMaximized() ? 2 : 0);
}

void TBrowserWindow::closeEvent(QCloseEvent *event) {
  event->accept();
  if (TDebugger::Exists())
    TDebugger::Instance().SetState(TDebuggerState::Idle);
  // Freed once the close has returned to the event loop.
  if (GWindow == this)
    GWindow = nullptr;
  SaveSettings();
  deleteLater();
}

void TBrowserWindow::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  FAddress->setFixedWidth(std::max(AddressMinimum, width() - AddressReserve));
}

} // namespace bravel::browserhost
