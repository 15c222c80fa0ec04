// The built-in browser window in which the environment runs the
// application under test.
#pragma once

#include <QMainWindow>
#include <QString>

#include <vector>

class QLineEdit;
class QAction;
class QDockWidget;
class QLabel;
class QListWidget;
class QToolBar;
class QToolButton;
class QWebEngineView;

namespace bravel::browserhost {

// An outside browser the page can be opened in: kinds 0 to 4 in the
// order of the window's buttons' list.
struct TOutsideBrowser {
  int Kind = 0;
  QString Title;
  QString Path;
};

// A device the window emulates: the screen area inside its picture and the
// user agent its pages see. Row 0 is the generic browser.
struct TDeviceInfo {
  const char *Picture;
  int Left, Top, Width, Height;
  const char *UserAgent;
};
extern const TDeviceInfo DeviceInfos[5];
// The zoom a viewport content gives a device screen of that width: width
// ÷ the content's whole-number width; 0 when the content sets none (no
// "=", another setting, or more than a width).
double ViewportZoom(const QString &content, int screenWidth);

// The page-scroll buttons with a device shown: up when the page is scrolled
// down; down unless the body is known (bodyHeight >= 0) and the rest of it
// below the scroll offset, zoomed, fits the device's screen height.
bool PageUpShown(int scrollY);
bool PageDownShown(int screenHeight, double zoom, int bodyHeight, int scrollY);

// The outside browsers of the process, with their initial paths.
std::vector<TOutsideBrowser> &OutsideBrowsers();
// The address handed to an outside browser: the URL without its fragment.
QString OutsideBrowserURL(const QString &url);

// Created by the launch export, freed at the end of the debug session, at
// finalisation or when the user closes it. Main thread only.
class TBrowserWindow : public QMainWindow {
public:
  TBrowserWindow();
  ~TBrowserWindow() override;

  // The address the environment gave last.
  const QString &URL() const { return FURL; }
  void SetURL(const QString &url) { FURL = url; }
  void Navigate(const QString &url);
  void ResetZoomAndUserAgent();
  QWebEngineView *View() const { return FView; }

  // Opens the page, without its fragment, in the outside browser of that
  // kind: the program started with the URL as its one argument (no shell).
  void OpenInBrowser(int kind);
  // Emulates device 0 (generic) to 4: the page shown in the device's
  // screen area with its user agent (reloaded when the family changes).
  void SelectDevice(int index);
  int Device() const { return FDevice; }

  void LoadSettings();
  void SaveSettings();
  void UpdateActions();
  // Takes the environment's colour scheme, when it names one the library
  // knows, into the window's bars.
  void ApplyColorScheme();
  // The scheme the bars show; empty while they keep their own look.
  const QString &ColorSchemeName() const { return FColorScheme; }

  // The settings file: "BRNDebug3.ini" in the environment's configuration
  // folder.
  static QString SettingsFile();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QWebEngineView *FView = nullptr;
  QLineEdit *FAddress = nullptr;
  QLabel *FStatus = nullptr;
  QDockWidget *FConsole = nullptr;
  QListWidget *FErrors = nullptr;
  QToolButton *FShowErrors = nullptr;
  QWidget *FClient = nullptr;
  QLabel *FDeviceImage = nullptr;
  int FDevice = 0;
  bool FViewportApplied = true;
  bool FViewportAsked = false;
  // The page-scroll buttons beside a device's picture.
  QToolButton *FScrollUp = nullptr;
  QToolButton *FScrollDown = nullptr;
  bool FScrollAsked = false;
  void PlaceView();
  void ApplyViewport();
  void UpdateScrollButtons();
  void ScrollByPage(int direction);
  QAction *FBack = nullptr;
  QAction *FForward = nullptr;
  QAction *FReload = nullptr;
  QAction *FStop = nullptr;
  QString FURL;
  bool FBusy = false;
  QToolBar *FBar = nullptr;
  QString FColorScheme;
};

// The window of the process, or null; the exports own it.
TBrowserWindow *BrowserWindow();
TBrowserWindow &CreateBrowserWindow();
// Frees the window, after saving its settings when asked.
void FreeBrowserWindow(bool saveSettings);

} // namespace bravel::browserhost
