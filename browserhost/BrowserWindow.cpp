// The built-in browser window.
#include "browserhost/BrowserWindow.h"

#include "browserhost/BrowserRuntime.h"
#include "browserhost/Debugger.h"
#include "browserhost/IdeCallbacks.h"
#include "browserhost/Messages.h"
#include "browserhost/PromptService.h"
#include "foundation/gui/ColorSchemes.h"
#include "platform/windowing/Canvas.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cmath>
#include <tuple>

namespace bravel::browserhost {
namespace {

// Shows the application under test in one main window around a web engine view, either filling the
// client panel or laid out inside a picture of a phone or tablet. CreateBrowserWindow makes the
// window and GWindow holds it until it is freed or the user closes it. Load signals and callers
// drive UpdateActions, which refreshes the buttons and puts script questions to the page; the
// answers arrive later, so their handlers first check that the device is still the one asked
// about. The runtime must be started before a window is made, because the constructor uses its
// profile. Window and outside-browser settings pass through an INI file.
TBrowserWindow *GWindow = nullptr;

// Size of the window when there are no settings yet.
constexpr int DefaultWidth = 925;
constexpr int DefaultHeight = 546;
// The address box leaves this much of the window's width to the rest of
// the bar, and is never narrower than the minimum.
constexpr int AddressReserve = 500;
constexpr int AddressMinimum = 100;
// The page-scroll buttons: their size, and their gap to the device's picture.
constexpr int ScrollButtonSize = 15;
constexpr int ScrollButtonGap = 40;
// The colour-scheme slots of the bars: the band under the environment's
// ribbon with the text of its document tabs, and the status bar's text.
constexpr int SlotBarTop = 1020;
constexpr int SlotBarBottom = 1021;
constexpr int SlotStatusText = 118;
constexpr int SlotBarText = 1028;

} // namespace

TBrowserWindow *BrowserWindow() { return GWindow; }

// The table belongs to the process, not to a window: a path the user picks in one window is still
// there for the next, and LoadSettings writes straight into it. An empty path is no file, so
// OpenInBrowser asks for the program.
std::vector<TOutsideBrowser> &OutsideBrowsers() {
  // Kinds as the settings file numbers them; the two without a program on
  // this system start with no path and are located by the user.
  static std::vector<TOutsideBrowser> browsers{{0, "Internet Explorer", ""},
                                               {1, "Firefox", "/usr/bin/firefox"},
                                               {2, "Opera", "/usr/bin/opera"},
                                               {3, "Safari", ""},
                                               {4, "Chrome", "/usr/bin/chromium"}};
  return browsers;
}

// The row number is the device index used by the menu, by SelectDevice's range check and by its
// family rule, so rows cannot be reordered alone. Left and Top are measured from the corner of the
// client panel, where the picture also lies. The zeros of row 0 place nothing, since index 0 is
// handled apart.
const TDeviceInfo DeviceInfos[5] = {
    {"", 0, 0, 0, 0, ""},
    {"Device_iPhone_Portrait.png", 19, 83, 176, 228,
     "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) AppleWebKit/420+ (KHTML, like Gecko) Version/3.0 "
     "Mobile/1A543a Safari/419.3"},
    {"Device_iPhone_Landscape.png", 71, 26, 261, 148,
     "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) AppleWebKit/420+ (KHTML, like Gecko) Version/3.0 "
     "Mobile/1A543a Safari/419.3"},
    {"Device_iPad_Portrait.png", 72, 133, 504, 621,
     "Mozilla/5.0 (iPad; U; CPU OS 3_2 like Mac OS X; en-us) AppleWebKit/531.21.10 (KHTML, like Gecko) "
     "Version/4.0.4 Mobile/7B334b Safari/531.21.10"},
    {"Device_iPad_Landscape.png", 79, 114, 676, 466,
     "Mozilla/5.0 (iPad; U; CPU OS 3_2 like Mac OS X; en-us) AppleWebKit/531.21.10 (KHTML, like Gecko) "
     "Version/4.0.4 Mobile/7B334b Safari/531.21.10"},
};

// Only a lone width setting with a whole number counts. For the 176 wide phone screen "width=640"
// gives 176 / 640 = 0.275. "width=device-width" and "width=640, initial-scale=1" both give 0,
// because the text after the first "=" must convert to a number as a whole.
double ViewportZoom(const QString &content, int screenWidth) {
  const qsizetype equals = content.indexOf(QLatin1Char('='));
  if (equals < 0)
    return 0;
  const QString upper = content.toUpper();
  if (upper.left(equals).trimmed() != "WIDTH")
    return 0;
  bool whole = false;
  const int width = upper.mid(equals + 1).trimmed().toInt(&whole);
  return whole && width > 0 ? double(screenWidth) / width : 0;
}

bool PageUpShown(int scrollY) { return scrollY > 0; }

// With a screen 621 high, zoom 0.5 and a body of 2000, an offset of 700 leaves 0.5 * 1300 = 650,
// so the button shows; at 800 the rest is 600, which fits, and it hides. A height of -1 stands for
// a page without a body and shows the button.
bool PageDownShown(int screenHeight, double zoom, int bodyHeight, int scrollY) {
  return bodyHeight < 0 || screenHeight < std::lround(zoom * (bodyHeight - scrollY));
}

QString OutsideBrowserURL(const QString &url) {
  const qsizetype hash = url.lastIndexOf(QLatin1Char('#'));
  return hash < 0 ? url : url.left(hash);
}

// Returns the existing window when there is one, with its page and device as they were. GWindow is
// set only after the constructor has returned, so code running inside the constructor still gets
// null from BrowserWindow().
TBrowserWindow &CreateBrowserWindow() {
  if (!GWindow)
    GWindow = new TBrowserWindow();
  return *GWindow;
}

void FreeBrowserWindow(bool saveSettings) {
  // GWindow is emptied before anything else, so BrowserWindow() already answers null while the
  // settings are saved and the window is destroyed. Calling this with no window does nothing.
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
  // Qt must not delete the window on close by itself; closeEvent arranges that with deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The address box does not exist yet, but Qt holds back the resize event of a hidden widget
  // until it is shown, so resizeEvent finds the box made.
  resize(DefaultWidth, DefaultHeight);

  QToolBar *bar = addToolBar("Address");
  FBar = bar;
  bar->setObjectName("Bar_Address");
  bar->setMovable(false);
  FBack = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "Back");
  FForward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "Forward");
  FReload = bar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), "Reload");
  FStop = bar->addAction(style()->standardIcon(QStyle::SP_BrowserStop), "Stop");
  FAddress = new QLineEdit(bar);
  FAddress->setObjectName("dxBarEdit_Address");
  FAddress->setFixedWidth(400);
  bar->addWidget(FAddress);
  // The buttons' order, each with its browser's kind.
  for (const auto &[title, kind] : {std::pair{"Internet Explorer", 0}, std::pair{"Firefox", 1},
                                    std::pair{"Safari", 3}, std::pair{"Opera", 2}, std::pair{"Chrome", 4}}) {
    QAction *action = bar->addAction(QString("View in %1").arg(title));
    // The init-capture copies the kind into the handler: a C++17 lambda cannot capture a
    // structured binding directly, and the handler is called long after the loop has ended.
    connect(action, &QAction::triggered, this, [this, kind = kind] { OpenInBrowser(kind); });
  }
  // The device menu: generic, the phone and the tablet both ways.
  auto *devices = new QToolButton(bar);
  devices->setObjectName("dxBarSubItem_Device");
  devices->setText("Device");
  devices->setPopupMode(QToolButton::InstantPopup);
  auto *menu = new QMenu(devices);
  for (const auto &[caption, index] : {std::pair{"Generic Browser", 0}, std::pair{"Apple iPhone", 1},
                                       std::pair{"Apple iPhone Landscape", 2}, std::pair{"Apple iPad", 3},
                                       std::pair{"Apple iPad Landscape", 4}}) {
    QAction *action = menu->addAction(caption);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, index = index] { SelectDevice(index); });
  }
  // The ticks are set anew at each opening because a click toggles a checkable action by itself,
  // even when SelectDevice then returns early for the device already shown. The position in the
  // menu serves as device index, so the actions must stay in the order 0 to 4.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    const QList<QAction *> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
      actions[i]->setChecked(i == FDevice);
  });
  devices->setMenu(menu);
  bar->addWidget(devices);
  FStatus = new QLabel(this);
  statusBar()->addWidget(FStatus, 1);

  // The client panel holds the device's picture and the page, which fills
  // it for the generic browser and sits in the device's screen otherwise.
  FClient = new QWidget(this);
  FClient->setObjectName("Panel_Client");
  FClient->setAutoFillBackground(true);
  FClient->setPalette(QPalette(Qt::white));
  // The panel is watched rather than the window, since its size also changes when the console pane
  // opens or closes.
  FClient->installEventFilter(this);
  setCentralWidget(FClient);
  FDeviceImage = new QLabel(FClient);
  FDeviceImage->setObjectName("Image_Device");
  FDeviceImage->hide();
  FView = new QWebEngineView(FClient);
  // The page is a child of the view and is deleted with it. It has to be set before the
  // connections to FView->page() further down, or they would go to another page.
  auto *page = new TBrowserPage(TBrowserRuntime::Instance().Profile(), FView);
  FView->setPage(page);
  // A new page has a viewport setting of its own, so a question put to the page before it must not
  // block the next one.
  connect(FView, &QWebEngineView::loadStarted, this, [this] { FViewportAsked = false; });
  // Beside a device's picture: a page up and a page down.
  for (auto [button, arrow, name, direction] : {std::tuple{&FScrollUp, Qt::UpArrow, "ScrollUp", -1},
                                                std::tuple{&FScrollDown, Qt::DownArrow, "ScrollDown", 1}}) {
    *button = new QToolButton(FClient);
    (*button)->setObjectName(name);
    (*button)->setArrowType(arrow);
    (*button)->setFixedSize(ScrollButtonSize, ScrollButtonSize);
    (*button)->hide();
    connect(*button, &QToolButton::clicked, this, [this, direction = direction] { ScrollByPage(direction); });
  }

  // The console: the page's script errors; choosing one marks its place.
  FConsole = new QDockWidget("Console", this);
  FConsole->setObjectName("DockPanel_Console");
  FConsole->setFeatures(QDockWidget::DockWidgetClosable);
  FErrors = new QListWidget(FConsole);
  FErrors->setObjectName("ConsoleErrors");
  FConsole->setWidget(FErrors);
  addDockWidget(Qt::BottomDockWidgetArea, FConsole);
  FConsole->hide();
  FShowErrors = new QToolButton(this);
  FShowErrors->setObjectName("ShowErrors");
  FShowErrors->setText("Errors");
  FShowErrors->setCheckable(true);
  statusBar()->addWidget(FShowErrors);
  connect(FShowErrors, &QToolButton::toggled, FConsole, &QDockWidget::setVisible);
  // Pane and button follow each other; this ends after one round because toggled is emitted only
  // on a change. Minimising the window also reports the pane as hidden, and without the check the
  // button would lose the state that SaveSettings stores.
  connect(FConsole, &QDockWidget::visibilityChanged, FShowErrors, [this](bool shown) {
    if (!isMinimized())
      FShowErrors->setChecked(shown);
  });
  page->OnScriptError = [this](const QString &message, int line, const QString &source) {
    auto *item = new QListWidgetItem(QString("%1 (%2:%3)").arg(message, source).arg(line), FErrors);
    item->setData(Qt::UserRole, source);
    item->setData(Qt::UserRole + 1, line);
  };
  connect(FErrors, &QListWidget::itemActivated, this, [](QListWidgetItem *item) {
    TDebugger::Instance().ShowErrorLocation(item->data(Qt::UserRole).toString().toStdString(),
                                            item->data(Qt::UserRole + 1).toInt() - 1);
  });

  connect(FBack, &QAction::triggered, FView, &QWebEngineView::back);
  connect(FForward, &QAction::triggered, FView, &QWebEngineView::forward);
  connect(FReload, &QAction::triggered, FView, &QWebEngineView::reload);
  connect(FStop, &QAction::triggered, FView, &QWebEngineView::stop);
  connect(FAddress, &QLineEdit::returnPressed, this, [this] { Navigate(FAddress->text()); });
  // Alt+D and Ctrl+L (those modifiers alone) anywhere in the window go to
  // the address box.
  for (const QKeySequence &keys : {QKeySequence(Qt::ALT | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_L)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] {
      FAddress->setFocus(Qt::ShortcutFocusReason);
      FAddress->selectAll();
    });
  connect(FView, &QWebEngineView::urlChanged, this, [this](const QUrl &url) { FAddress->setText(url.toString()); });
  connect(FView, &QWebEngineView::loadStarted, this, [this] {
    FBusy = true;
    UpdateActions();
  });
  // The signal's success flag is ignored, so a failed load ends the busy state too.
  connect(FView, &QWebEngineView::loadFinished, this, [this] {
    FBusy = false;
    FStatus->clear();
    // The blank page the debugger attaches on before the address loads is
    // no step back.
    QWebEngineHistory *history = FView->history();
    // Only the exact pair of the blank page and the current one is cleared; a history of a blank
    // page and two more is left alone. This comes before UpdateActions, so that Back is set from
    // the cleared history.
    if (history->count() == 2 && history->currentItemIndex() == 1 &&
        history->itemAt(0).url() == QUrl(QStringLiteral("about:blank")))
      history->clear();
    UpdateActions();
  });
  connect(FView->page(), &QWebEnginePage::linkHovered, this, [this](const QString &url) { FStatus->setText(url); });
  // These calls come last because they work on the finished parts: the scheme styles the bars, and
  // the settings open the console pane and check its button.
  ApplyColorScheme();
  LoadSettings();
  // Each window starts without the cookies an earlier page left.
  TBrowserRuntime::Instance().Profile()->cookieStore()->deleteAllCookies();
  UpdateActions();
}

// Without a scheme name, or with one the manager does not find, the bars and FColorScheme keep
// what they had. Otherwise the slot colours are written into style sheets as "#rrggbb" text.
void TBrowserWindow::ApplyColorScheme() {
  const std::string name = IdeGetCurrentColorSchemeName();
  if (name.empty())
    return;
  // The library's own copy of the scheme manager, with the built-in
  // schemes and those installed in the environment's schemes folder.
  foundation::gui::TColorSchemeManager &schemes = foundation::gui::ColorSchemeManager();
  const foundation::gui::TColorScheme *scheme = schemes.FindScheme(name);
  if (!scheme)
    return;
  const auto colour = [scheme](int slot) {
    return windowing::ToQColor(scheme->GetPartColor(slot, foundation::gui::vsNormal)).name();
  };
  FColorScheme = QString::fromStdString(scheme->Name());
  // The address bar as the environment's band under its ribbon, the status
  // bar as the foot of its document area.
  FBar->setStyleSheet(QString("QToolBar#Bar_Address{border:0;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                              "stop:0 %1,stop:1 %2);} QToolBar#Bar_Address QToolButton{color:%3;}")
                          .arg(colour(SlotBarTop), colour(SlotBarBottom), colour(SlotBarText)));
  statusBar()->setStyleSheet(QString("QStatusBar{background:%1;} QStatusBar QLabel{color:%2;}")
                                 .arg(colour(foundation::gui::SlotDocumentClientBottom), colour(SlotStatusText)));
}

TBrowserWindow::~TBrowserWindow() {
  // FreeBrowserWindow and closeEvent have cleared GWindow by now, and after a close a newer window
  // may already be in it. The comparison leaves that one alone.
  if (GWindow == this)
    GWindow = nullptr;
  // The page goes before the view, as the engine wants it.
  delete FView;
}

// Accepts what a user types, so an address without a scheme gets one. FURL is not changed here: it
// stays the address given through SetURL, to which a change of device family returns.
void TBrowserWindow::Navigate(const QString &url) {
  FView->setUrl(QUrl::fromUserInput(url));
  FView->setVisible(true);
}

// The user agent belongs to the profile, not to the page, and a null string brings back the
// engine's default. The selected device stays as it is.
void TBrowserWindow::ResetZoomAndUserAgent() {
  FView->setZoomFactor(1.0);
  TBrowserRuntime::Instance().Profile()->setHttpUserAgent(QString());
}

// An unknown kind does nothing. A path chosen in the dialog goes into the shared table through the
// reference and is saved with the other settings. When the user cancels, an empty path ends the
// call, while an old path that is not a file is still tried.
void TBrowserWindow::OpenInBrowser(int kind) {
  for (TOutsideBrowser &browser : OutsideBrowsers()) {
    if (browser.Kind != kind)
      continue;
    if (!QFileInfo(browser.Path).isFile()) {
      const QString chosen = QFileDialog::getOpenFileName(this, "Locate " + browser.Title, browser.Path);
      if (!chosen.isEmpty())
        browser.Path = chosen;
    }
    if (browser.Path.isEmpty())
      return;
    // Whether it starts is not reported.
    QProcess::startDetached(browser.Path, {OutsideBrowserURL(FView->url().toString(QUrl::FullyEncoded))},
                            QFileInfo(browser.Path).absolutePath());
    return;
  }
}

// Can be called repeatedly: the viewport is looked at only for a device, after loading and until
// it has been applied, and both page questions hold back while one is open.
void TBrowserWindow::UpdateActions() {
  FBack->setEnabled(FView->history()->canGoBack());
  FForward->setEnabled(FView->history()->canGoForward());
  FStop->setEnabled(FBusy);
  if (FDevice != 0 && !FViewportApplied && !FBusy)
    ApplyViewport();
  UpdateScrollButtons();
}

void TBrowserWindow::UpdateScrollButtons() {
  if (FDevice == 0) {
    FScrollUp->hide();
    FScrollDown->hide();
    return;
  }
  // The page answers later; one question at a time.
  if (FScrollAsked)
    return;
  FScrollAsked = true;
  const int device = FDevice;
  FView->page()->runJavaScript(
      "[window.scrollY, document.body ? document.body.offsetHeight : -1]", [this, device](const QVariant &answer) {
        // Cleared before the checks, so that an answer for an earlier device, or an unusable one,
        // still allows the next question.
        FScrollAsked = false;
        const QVariantList values = answer.toList();
        if (device != FDevice || values.size() != 2)
          return;
        const int scrollY = int(std::lround(values[0].toDouble()));
        FScrollUp->setVisible(PageUpShown(scrollY));
        FScrollDown->setVisible(
            PageDownShown(DeviceInfos[device].Height, FView->zoomFactor(), values[1].toInt(), scrollY));
      });
}

// The direction is -1 for up and 1 for down. innerHeight is measured in the page's own units, so a
// click moves by one visible screen at any zoom.
void TBrowserWindow::ScrollByPage(int direction) {
  FView->page()->runJavaScript(QString("window.scrollBy(0, %1 * window.innerHeight)").arg(direction));
}

void TBrowserWindow::SelectDevice(int index) {
  if (index == FDevice || index < 0 || index > 4)
    return;
  const auto family = [](int device) { return device == 0 ? 0 : device <= 2 ? 1 : 2; };
  // Must be worked out before FDevice takes the new index. Turning the phone from 1 to 2 stays in
  // family 1 and keeps page, zoom and user agent; going from 2 to 3 changes family and loads the
  // address again.
  const bool sameFamily = family(index) == family(FDevice);
  FDevice = index;
  if (!sameFamily) {
    FView->setZoomFactor(1.0);
    // With the old page's viewport content emptied, a question that still reaches that page finds
    // no "=" and applies no zoom from it.
    FView->page()->runJavaScript("(function(){var m=document.getElementsByTagName('META');"
                                 "for(var i=0;i<m.length;i++)if((m[i].name||'').toLowerCase()=='viewport')"
                                 "{m[i].content='';break;}})()");
  }
  if (index == 0) {
    TBrowserRuntime::Instance().Profile()->setHttpUserAgent(QString());
    FView->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, true);
    FDeviceImage->hide();
    PlaceView();
    Navigate(FURL);
    return;
  }
  // Also reset when a device is merely turned, since the zoom depends on the screen's width:
  // "width=640" gives 176 / 640 = 0.275 upright and 261 / 640, about 0.41, on its side.
  FViewportApplied = false;
  FViewportAsked = false;
  const TDeviceInfo &device = DeviceInfos[index];
  // The device's picture from "Buttons" beside the library, when it ships.
  const QPixmap picture(QString::fromStdString(LibraryFolder()) + "/Buttons/" + device.Picture);
  FDeviceImage->setPixmap(picture);
  FDeviceImage->setVisible(!picture.isNull());
  FDeviceImage->adjustSize();
  // Right of the picture (of the screen's margins when there is none), at
  // the screen's top and bottom.
  const int pictureWidth = picture.isNull() ? 2 * device.Left + device.Width : picture.width();
  const int x = FDeviceImage->x() + pictureWidth + ScrollButtonGap;
  FScrollUp->move(x, device.Top);
  FScrollDown->move(x, device.Top + device.Height - ScrollButtonSize);
  FScrollUp->raise();
  FScrollDown->raise();
  if (!sameFamily) {
    // A device's screen shows the page without the browser's scroll bars.
    FView->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // Set before the address is loaded, so that the request already carries the device's user
    // agent.
    TBrowserRuntime::Instance().Profile()->setHttpUserAgent(QString::fromUtf8(device.UserAgent));
    Navigate(FURL);
  }
  PlaceView();
}

// The generic view follows the panel's size; a device's screen keeps its fixed place however large
// the window is.
void TBrowserWindow::PlaceView() {
  if (FDevice == 0) {
    FView->setGeometry(FClient->rect());
    return;
  }
  const TDeviceInfo &device = DeviceInfos[FDevice];
  FView->setGeometry(device.Left, device.Top, device.Width, device.Height);
  FView->raise();
}

// FViewportAsked marks an open question and FViewportApplied a settled one. Content with a "="
// settles it even if ViewportZoom returns 0, as for "width=device-width"; the zoom then stays as
// it was.
void TBrowserWindow::ApplyViewport() {
  if (FViewportAsked)
    return;
  FViewportAsked = true;
  const int device = FDevice;
  FView->page()->runJavaScript(
      "(function(){var m=document.getElementsByTagName('META');"
      "for(var i=0;i<m.length;i++)if((m[i].name||'').toLowerCase()=='viewport')return m[i].content;return null;})()",
      [this, device](const QVariant &answer) {
        if (device != FDevice || FViewportApplied)
          return;
        const QString content = answer.toString();
        if (!content.contains(QLatin1Char('='))) {
          // Asked again on a later idle: the page may still set it.
          FViewportAsked = false;
          return;
        }
        FViewportApplied = true;
        if (const double zoom = ViewportZoom(content, DeviceInfos[device].Width); zoom > 0)
          FView->setZoomFactor(zoom);
      });
}

bool TBrowserWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FClient && event->type() == QEvent::Resize)
    PlaceView();
  return QMainWindow::eventFilter(watched, event);
}

// A missing file or key leaves the present value in place. The geometry is set before the window
// state, so that a maximised window has its saved size to return to.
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
  settings.endGroup();
  // The console pane as it was left; the "Errors" button follows it.
  if (settings.value("DockPanel_Console/Visible", false).toBool()) {
    // The window is still hidden when the constructor loads the settings, so the pane's visibility
    // signal cannot be relied on to check the button.
    FConsole->show();
    FShowErrors->setChecked(true);
  }
  // At most "Count" browsers, in the list's order.
  const int count = settings.value("Browsers/Count", 0).toInt();
  std::vector<TOutsideBrowser> &browsers = OutsideBrowsers();
  // The sections are named by kind, but the limit counts table rows: a count of 3 reads kinds 0 to
  // 2 and leaves the others at their present values. A count above the table's size is cut to it.
  for (int i = 0; i < count && i < static_cast<int>(browsers.size()); ++i) {
    TOutsideBrowser &browser = browsers[static_cast<size_t>(i)];
    const QString section = QString("Browser%1/").arg(browser.Kind);
    browser.Path = settings.value(section + "Path", browser.Path).toString();
    browser.Title = settings.value(section + "Title", browser.Title).toString();
  }
}

void TBrowserWindow::SaveSettings() {
  // With no configuration folder the bare file name would land in the process's working directory,
  // so nothing is written.
  if (IdeGetConfigPath().empty())
    return;
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  settings.setValue("DockPanel_Console/Visible", FShowErrors->isChecked());
  settings.beginGroup("Window Position");
  // For a maximised or minimised window this is the size it returns to, not the one it has now;
  // the state itself is stored separately below.
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  settings.setValue("Left", normal.left());
  settings.setValue("Top", normal.top());
  settings.setValue("Width", normal.width());
  settings.setValue("Height", normal.height());
  settings.setValue("WindowState", isMinimized() ? 1 : isMaximized() ? 2 : 0);
  settings.endGroup();
  const std::vector<TOutsideBrowser> &browsers = OutsideBrowsers();
  settings.setValue("Browsers/Count", static_cast<int>(browsers.size()));
  for (const TOutsideBrowser &browser : browsers) {
    const QString section = QString("Browser%1/").arg(browser.Kind);
    settings.setValue(section + "Path", browser.Path);
    settings.setValue(section + "Title", browser.Title);
  }
}

void TBrowserWindow::closeEvent(QCloseEvent *event) {
  event->accept();
  if (TDebugger::Exists())
    TDebugger::Instance().SetState(TDebuggerState::Idle);
  // Freed once the close has returned to the event loop.
  if (GWindow == this)
    GWindow = nullptr;
  // The object lives on until the event loop deletes it, so its widgets can still be read here.
  // With GWindow already empty, CreateBrowserWindow may make a new window in the meantime.
  SaveSettings();
  deleteLater();
}

void TBrowserWindow::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  // At the default width of 925 the box gets 425; from 600 downwards it stays at 100.
  FAddress->setFixedWidth(std::max(AddressMinimum, width() - AddressReserve));
}

} // namespace bravel::browserhost
