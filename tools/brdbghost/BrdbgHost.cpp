// brdbghost: a host program for the browser debugger library. It loads the
// library through the environment's own binding, launches a page in the
// library's window, answers the library's callbacks from its command line
// (script breakpoints, the stop-on-script-errors flag), and at every pause
// logs the position and the stack, evaluates the given expressions and
// steps over or resumes. With --screenshot it saves the window once the
// page has loaded and the engine has drawn it (or, when one is named, once
// it shows the given colour), and logs "window TITLE" of the window saved,
// "back 0|1", whether its Back button is enabled, and "errors 0|1",
// whether its "Errors" button is down (the console pane shown).
//
//   brdbghost [--library FILE] [--config DIR] --launch URL [--screenshot FILE]
//             [--wait-color RRGGBB] [--break FILE:LINE]... [--eval EXPR]...
//             [--steps N] [--step-command CODE] [--pauses N] [--stop-on-errors]
//             [--timeout MS] [--answer-dialogs TEXT [--stop-dialogs-at MESSAGE]]
//             [--wait-title PREFIX [--relaunch]] [--open-in TITLE] [--console-pick]
//             [--device N [--wait-zoom] [--scroll-buttons]] [--keys] [--until-loading]
//             [--color-scheme NAME [--change-scheme NAME]]
//   brdbghost [--library FILE] [--config DIR] --flow-layout [--flow-rounds N | --flow-lose-page]
//
// --time adds "steptime US" for each step: from the step command to the
// pause it ends in. --flow-rounds N then lays out 100 boxes N times, one
// box wider or narrower each time ("layouttime US" each), and runs N
// script round trips on a page of the host's own ("scripttime US" each),
// the cost of one call into the engine, the two in turns of 25.
//
// Lines are 0-based as the environment counts them. Log lines on standard
// output: "state OLD NEW", "paused FILE:LINE", "frame FILE:LINE FUNCTION",
// "eval EXPR = VALUE", "error TEXT"; before the launch, with breakpoints,
// "before launch: evaluate R buffer B state S" (an evaluation and the
// commands 0 and 4 while the session has not paused). --flow-layout lays out three visible
// blocks 100 pixels wide with margins of 10 and an invisible one in a
// container 250 pixels wide: "layout before ready R", "ready NAME" of the
// callback called, "layout R", "box I X Y". --flow-lose-page then ends the
// process of the library's hidden page (the engine's Page.crash through
// the DevTools endpoint the library opened, on the one page at
// "about:blank") and, once the engine reports it gone, lays out two blocks
// three times, one wider each time: "lost R X Y" of the first block.
// --answer-dialogs answers every script dialog of the library: "dialog
// MESSAGE" (with " [stop box]" when it offers to stop the page's dialogs),
// TEXT typed into its edits, the stop box ticked on the dialog whose
// message is the --stop-dialogs-at one, its first button pressed.
// --wait-title waits for the page's title to begin with PREFIX: "title T";
// with --relaunch the first such title ends the session, the address is
// launched again in a new window ("launched again") and its title waited
// for.
// --open-in presses the window's "View in TITLE" once the page has loaded
// (with --screenshot): "opened in TITLE".
// --console-pick waits for the window's console to list a script error,
// shows the console with its "Errors" button and chooses the first entry:
// "console TEXT", then "position FILE:LINE" of the place the library marks.
// --device chooses entry N of the window's "Device" menu once the first
// page has loaded ("device N"); --wait-zoom then waits for the viewport's
// zoom: "zoom Z" (two decimals) and "view LEFT TOP WIDTH HEIGHT". The host
// calls the library's idle export as the environment does.
// --scroll-buttons (with --wait-zoom) then waits for the page-down button beside the device's
// picture: "picture W H" (none when no picture shows), "scrollbuttons up U
// down D at X Y X Y" (shown flags, then the buttons' places); presses page
// down and waits for the page-up button: "scrolled up U down D"; the
// screenshot is taken then.
// --color-scheme NAME is the environment's colour scheme; --change-scheme
// changes it to another once the page has loaded (before the screenshot)
// and tells the library: "scheme changed to NAME". With --screenshot the
// colour of the address bar's top left is logged: "bar #RRGGBB".
// --until-loading ends once the window loads the address (the page need
// not come): "loading URL stop 0|1", whether Stop is enabled then.
// --keys presses Ctrl+Shift+L, then Ctrl+L in the page once it has loaded
// (with --screenshot): "keys NAME address|page" says where the focus went.
#include "debug/BrowserDebuggerLibrary.h"
#include "debug/IdeCallbacksApi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QWebSocket>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TBreak {
  std::string File;
  int32_t Line = 0;
};

struct TOptions {
  std::string Library = BRAVEL_BRDBG_LIBRARY;
  std::string Config;
  std::string Url;
  std::string Screenshot;
  QColor WaitColor;
  std::vector<TBreak> Breaks;
  std::vector<std::string> Expressions;
  int Steps = 0;
  int Pauses = 0;
  bool StopOnErrors = false;
  int TimeOutMs = 60000;
  bool FlowLayout = false;
  int FlowRounds = 0;
  bool FlowLosePage = false;
  bool Time = false;
  int32_t StepCommand = BdStepOver;
  bool AnswerDialogs = false;
  std::string DialogAnswer;
  std::string StopDialogsAt;
  std::string WaitTitle;
  bool Relaunch = false;
  std::string OpenIn;
  bool ConsolePick = false;
  int Device = -1;
  bool WaitZoom = false;
  bool ScrollButtons = false;
  bool Keys = false;
  bool UntilLoading = false;
  std::string ColorScheme;
  std::string ChangeScheme;
};

TOptions GOptions;
std::vector<std::string> GFrames;
int GPausesSeen = 0;
int GStepsDone = 0;
bool GPageShown = false;
bool GTitleSeen = false;
bool GConsolePicked = false;
bool GDeviceChosen = false;
bool GZoomSeen = false;
bool GScrolled = false;
bool GLoadingSeen = false;
bool GRelaunched = false;
std::string GPausedAt;
std::chrono::steady_clock::time_point GStepSent;

long long MicrosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

void Log(const std::string &line) {
  std::cout << line << std::endl;
}

void Copy(char *buffer, int size, const std::string &text) {
  const size_t length = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
}

int Usage() {
  std::cerr << "usage: brdbghost [--library FILE] [--config DIR] --launch URL [--screenshot FILE]\n"
               "                 [--wait-color RRGGBB] [--break FILE:LINE]... [--eval EXPR]...\n"
               "                 [--steps N] [--pauses N] [--stop-on-errors] [--timeout MS]\n";
  return 2;
}

bool ParseArguments(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--library") {
      GOptions.Library = value();
    } else if (arg == "--config") {
      GOptions.Config = value();
      if (!GOptions.Config.empty() && GOptions.Config.back() != '/')
        GOptions.Config += '/';
    } else if (arg == "--launch") {
      GOptions.Url = value();
    } else if (arg == "--screenshot") {
      GOptions.Screenshot = value();
    } else if (arg == "--wait-color") {
      GOptions.WaitColor = QColor(QString::fromStdString("#" + value()));
    } else if (arg == "--break") {
      const std::string text = value();
      const size_t colon = text.rfind(':');
      if (colon == std::string::npos)
        return false;
      GOptions.Breaks.push_back({text.substr(0, colon), std::stoi(text.substr(colon + 1))});
    } else if (arg == "--eval") {
      GOptions.Expressions.push_back(value());
    } else if (arg == "--steps") {
      GOptions.Steps = std::stoi(value());
    } else if (arg == "--pauses") {
      GOptions.Pauses = std::stoi(value());
    } else if (arg == "--stop-on-errors") {
      GOptions.StopOnErrors = true;
    } else if (arg == "--step-command") {
      GOptions.StepCommand = static_cast<int32_t>(std::stol(value()));
    } else if (arg == "--flow-layout") {
      GOptions.FlowLayout = true;
    } else if (arg == "--flow-rounds") {
      GOptions.FlowRounds = std::stoi(value());
    } else if (arg == "--flow-lose-page") {
      GOptions.FlowLosePage = true;
    } else if (arg == "--time") {
      GOptions.Time = true;
    } else if (arg == "--answer-dialogs") {
      GOptions.AnswerDialogs = true;
      GOptions.DialogAnswer = value();
    } else if (arg == "--stop-dialogs-at") {
      GOptions.StopDialogsAt = value();
    } else if (arg == "--device") {
      GOptions.Device = std::stoi(value());
    } else if (arg == "--scroll-buttons") {
      GOptions.ScrollButtons = true;
    } else if (arg == "--color-scheme") {
      GOptions.ColorScheme = value();
    } else if (arg == "--change-scheme") {
      GOptions.ChangeScheme = value();
    } else if (arg == "--relaunch") {
      GOptions.Relaunch = true;
    } else if (arg == "--until-loading") {
      GOptions.UntilLoading = true;
    } else if (arg == "--keys") {
      GOptions.Keys = true;
    } else if (arg == "--wait-zoom") {
      GOptions.WaitZoom = true;
    } else if (arg == "--console-pick") {
      GOptions.ConsolePick = true;
    } else if (arg == "--open-in") {
      GOptions.OpenIn = value();
    } else if (arg == "--wait-title") {
      GOptions.WaitTitle = value();
    } else if (arg == "--timeout") {
      GOptions.TimeOutMs = std::stoi(value());
    } else {
      return false;
    }
  }
  return !GOptions.Url.empty() || GOptions.FlowLayout;
}

QWidget *LibraryWindow() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (widget->windowTitle() == "Bravel Debug Browser" && widget->isVisible())
      return widget;
  return nullptr;
}

bool ShowsColor(const QImage &image, const QColor &color) {
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (image.pixelColor(x, y).rgb() == color.rgb())
        return true;
  return false;
}

bool Finished() {
  const bool screenshotDone = GOptions.Screenshot.empty() || GPageShown;
  const bool pausesDone = GPausesSeen >= GOptions.Pauses;
  const bool titleDone = GOptions.WaitTitle.empty() || GTitleSeen;
  const bool consoleDone = !GOptions.ConsolePick || GConsolePicked;
  const bool zoomDone = !GOptions.WaitZoom || GZoomSeen;
  const bool scrollDone = !GOptions.ScrollButtons || GScrolled;
  const bool loadingDone = !GOptions.UntilLoading || GLoadingSeen;
  return screenshotDone && pausesDone && titleDone && consoleDone && zoomDone && scrollDone && loadingDone;
}

void QuitWhenFinished() {
  if (Finished())
    QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
}

// The work of one pause, outside the library's call that reported it.
void HandlePause() {
  if (GOptions.Time && GStepsDone > 0)
    Log("steptime " + std::to_string(MicrosecondsSince(GStepSent)));
  ++GPausesSeen;
  Log("paused " + GPausedAt);
  for (const std::string &frame : GFrames)
    Log("frame " + frame);
  for (const std::string &expression : GOptions.Expressions) {
    std::vector<char> result(BdEvaluateResultSize, 0);
    if (bravel::debug::BdAPI_Evaluate(expression.c_str(), 5000, false, result.data(), 0, 0))
      Log("eval " + expression + " = " + std::string(result.data()));
    else
      Log("eval " + expression + " failed");
  }
  if (GStepsDone < GOptions.Steps) {
    ++GStepsDone;
    GStepSent = std::chrono::steady_clock::now();
    bravel::debug::BdAPI_RunCommand(GOptions.StepCommand);
  } else {
    bravel::debug::BdAPI_StartDebug();
  }
  QuitWhenFinished();
}

// Whether the page's area holds more than one colour: the engine has
// drawn its first frame of the page (before that the area is blank).
bool PageDrawn(QWidget &window, const QImage &image) {
  const QWebEngineView *view = window.findChild<QWebEngineView *>();
  if (!view)
    return true;
  const QRect area = QRect(view->mapTo(&window, QPoint(0, 0)), view->size()).intersected(image.rect());
  if (area.isEmpty())
    return true;
  const QRgb first = image.pixel(area.topLeft());
  for (int y = area.top(); y <= area.bottom(); y += 2)
    for (int x = area.left(); x <= area.right(); x += 2)
      if (image.pixel(x, y) != first)
        return true;
  return false;
}

// Polls of a page that stays one colour before its picture is taken as it is.
constexpr int BlankPagePolls = 60;

void TakeScreenshot() {
  static int polls = 0;
  QWidget *window = LibraryWindow();
  if (!window) {
    QTimer::singleShot(50, qApp, TakeScreenshot);
    return;
  }
  const QImage image = window->grab().toImage();
  const bool waiting = GOptions.WaitColor.isValid() ? !ShowsColor(image, GOptions.WaitColor)
                                                    : !PageDrawn(*window, image) && ++polls < BlankPagePolls;
  if (waiting) {
    QTimer::singleShot(50, qApp, TakeScreenshot);
    return;
  }
  Log("window " + window->windowTitle().toStdString());
  if (const auto *errors = window->findChild<QToolButton *>("ShowErrors"))
    Log(std::string("errors ") + (errors->isChecked() ? "1" : "0"));
  if (const QWidget *bar = window->findChild<QWidget *>("Bar_Address"))
    Log("bar " + image.pixelColor(bar->mapTo(window, QPoint(1, 1))).name().toStdString());
  for (const QAction *action : window->findChildren<QAction *>())
    if (action->text() == "Back")
      Log(std::string("back ") + (action->isEnabled() ? "1" : "0"));
  if (!image.save(QString::fromStdString(GOptions.Screenshot), "PNG")) {
    std::cerr << "brdbghost: cannot write " << GOptions.Screenshot << "\n";
    QApplication::exit(1);
    return;
  }
  Log("screenshot " + GOptions.Screenshot);
  GPageShown = true;
  QuitWhenFinished();
}

// Answers the library's script dialogs as they are shown.
class TDialogAnswerer : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched->objectName() == "MessageFormEx")
      if (auto *dialog = qobject_cast<QDialog *>(watched)) {
        QPointer<QDialog> target = dialog;
        QTimer::singleShot(0, dialog, [target] {
          if (target)
            Answer(*target);
        });
      }
    return false;
  }

private:
  static void Answer(QDialog &dialog) {
    const auto *message = dialog.findChild<QLabel *>("Message");
    const std::string text = message ? message->text().trimmed().toStdString() : std::string();
    auto *stop = dialog.findChild<QCheckBox *>("CheckBox");
    Log("dialog " + text + (stop ? " [stop box]" : ""));
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
      edit->setText(QString::fromStdString(GOptions.DialogAnswer));
    if (stop && text == GOptions.StopDialogsAt)
      stop->setChecked(true);
    if (auto *button = dialog.findChild<QPushButton *>("Button0"))
      button->click();
  }
};

// Presses the address keys in the page and says where the focus went.
void PressKeys() {
  QWidget *window = LibraryWindow();
  QWebEngineView *view = window ? window->findChild<QWebEngineView *>() : nullptr;
  auto *address = window ? window->findChild<QLineEdit *>("dxBarEdit_Address") : nullptr;
  if (!view || !address)
    return;
  // Without a window manager the window is made the active one here.
  window->activateWindow();
  QApplication::setActiveWindow(window);
  const auto press = [&](const char *name, Qt::KeyboardModifiers modifiers) {
    view->setFocus();
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QTest::keyClick(target, Qt::Key_L, modifiers);
    Log(std::string("keys ") + name + (address->hasFocus() ? " address" : " page"));
  };
  press("ctrl+shift+l", Qt::ControlModifier | Qt::ShiftModifier);
  press("ctrl+l", Qt::ControlModifier);
}

// Waits for the page's zoom to leave 1.
void WatchScrollButtons();

void WatchZoom() {
  QWidget *window = LibraryWindow();
  QWebEngineView *view = window ? window->findChild<QWebEngineView *>() : nullptr;
  if (!view || view->zoomFactor() == 1.0) {
    QTimer::singleShot(50, qApp, WatchZoom);
    return;
  }
  char zoom[32];
  std::snprintf(zoom, sizeof zoom, "%.2f", view->zoomFactor());
  Log(std::string("zoom ") + zoom);
  const QRect area = view->geometry();
  Log("view " + std::to_string(area.left()) + " " + std::to_string(area.top()) + " " +
      std::to_string(area.width()) + " " + std::to_string(area.height()));
  GZoomSeen = true;
  // The page has loaded again with the device's user agent and zoom.
  if (GOptions.ScrollButtons)
    WatchScrollButtons();
  QuitWhenFinished();
}

std::string ScrollButtonState(QWidget &window) {
  auto *up = window.findChild<QToolButton *>("ScrollUp");
  auto *down = window.findChild<QToolButton *>("ScrollDown");
  if (!up || !down)
    return "";
  return "up " + std::to_string(up->isVisible()) + " down " + std::to_string(down->isVisible());
}

// Waits for the page-scroll buttons: page down first, then, once pressed,
// page up.
void WatchScrollButtons() {
  QWidget *window = LibraryWindow();
  auto *up = window ? window->findChild<QToolButton *>("ScrollUp") : nullptr;
  auto *down = window ? window->findChild<QToolButton *>("ScrollDown") : nullptr;
  if (!up || !down || !down->isVisible()) {
    QTimer::singleShot(50, qApp, WatchScrollButtons);
    return;
  }
  if (auto *picture = window->findChild<QLabel *>("Image_Device"); picture && picture->isVisible())
    Log("picture " + std::to_string(picture->pixmap().width()) + " " + std::to_string(picture->pixmap().height()));
  Log("scrollbuttons " + ScrollButtonState(*window) + " at " + std::to_string(up->x()) + " " +
      std::to_string(up->y()) + " " + std::to_string(down->x()) + " " + std::to_string(down->y()));
  down->click();
  const std::function<bool()> scrolled = [] {
    QWidget *shown = LibraryWindow();
    auto *pageUp = shown ? shown->findChild<QToolButton *>("ScrollUp") : nullptr;
    if (!pageUp || !pageUp->isVisible())
      return false;
    Log("scrolled " + ScrollButtonState(*shown));
    GScrolled = true;
    if (!GOptions.Screenshot.empty())
      TakeScreenshot();
    QuitWhenFinished();
    return true;
  };
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [scrolled, poll] {
    if (!scrolled())
      QTimer::singleShot(50, qApp, *poll);
  };
  QTimer::singleShot(50, qApp, *poll);
}

// Waits for the page's title in the library's window; with --relaunch, the
// first one seen ends the debug session and launches the address again in
// a new window, whose title is waited for then.
bool WatchTitle() {
  QWidget *window = LibraryWindow();
  QWebEngineView *view = window ? window->findChild<QWebEngineView *>() : nullptr;
  if (!view)
    return false;
  QObject::connect(view, &QWebEngineView::titleChanged, qApp, [](const QString &title) {
    if (GTitleSeen || !title.startsWith(QString::fromStdString(GOptions.WaitTitle)))
      return;
    Log("title " + title.toStdString());
    if (GOptions.Relaunch && !GRelaunched) {
      GRelaunched = true;
      QTimer::singleShot(0, qApp, [] {
        bravel::debug::BdAPI_EndDebug();
        if (!bravel::debug::BdAPI_LaunchBrowser(GOptions.Url) || !WatchTitle())
          QApplication::exit(1);
        Log("launched again");
      });
      return;
    }
    GTitleSeen = true;
    QuitWhenFinished();
  });
  return true;
}

// Chooses the console's first script error once it is listed.
void PickConsoleError() {
  QWidget *window = LibraryWindow();
  auto *errors = window ? window->findChild<QListWidget *>("ConsoleErrors") : nullptr;
  if (!errors || errors->count() == 0) {
    QTimer::singleShot(50, qApp, PickConsoleError);
    return;
  }
  if (auto *button = window->findChild<QToolButton *>("ShowErrors"))
    button->click();
  Log("console " + errors->item(0)->text().toStdString());
  emit errors->itemActivated(errors->item(0));
  GConsolePicked = true;
  QuitWhenFinished();
}

#pragma pack(push, 1)
struct TBox {
  int32_t X, Y, Width, Height, MarginLeft, MarginTop, MarginRight, MarginBottom;
  uint8_t Visible, HorizontalPlacement, VerticalPlacement;
};
#pragma pack(pop)
static_assert(sizeof(TBox) == 35);

// One script round trip waited for as a synchronous caller waits (the
// library's layout call does the same); false when the page's process is
// gone (it answers at once with nothing: not a round trip).
bool ScriptRound(QWebEnginePage *page) {
  QEventLoop loop;
  bool done = false;
  bool answered = false;
  page->runJavaScript(QStringLiteral("document.body.childElementCount"), [&](const QVariant &answer) {
    done = true;
    answered = answer.isValid();
    loop.quit();
  });
  if (!done)
    loop.exec();
  return answered;
}

// 100 boxes of varied sizes laid out N times and N script round trips on a
// page of this program, the reference for one call into the engine, taken
// in turns of a few dozen each: a change in the machine's load over the
// run reaches both alike, and each side still runs its calls one after
// the other as before.
void TimeFlowRounds(QWebEnginePage *page) {
  constexpr int Turn = 25;
  std::vector<TBox> boxes;
  for (int i = 0; i < 100; ++i)
    boxes.push_back(TBox{-1, -1, 40 + (i * 37) % 120, 20 + (i * 13) % 60, 4, 4, 4, 4, 1, 0, 0});
  // Laid out once first: the page then holds every block.
  bravel::debug::BdAPI_FlowLayout(boxes.data(), int32_t(boxes.size()), 800, 2000);
  for (int done = 0; done < GOptions.FlowRounds; done += Turn) {
    const int rounds = std::min(Turn, GOptions.FlowRounds - done);
    for (int round = done; round < done + rounds; ++round) {
      // One block changes its width each call, as a designer lays out
      // again when the user resizes a control.
      boxes[size_t(round) % boxes.size()].Width += round % 2 ? -3 : 3;
      const auto start = std::chrono::steady_clock::now();
      bravel::debug::BdAPI_FlowLayout(boxes.data(), int32_t(boxes.size()), 800, 2000);
      Log("layouttime " + std::to_string(MicrosecondsSince(start)));
    }
    for (int round = 0; round < rounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      const bool answered = ScriptRound(page);
      Log((answered ? "scripttime " : "scriptlost ") + std::to_string(MicrosecondsSince(start)));
    }
  }
  QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
}

void TimeFlowLayout() {
  auto *page = new QWebEnginePage(qApp);
  QObject::connect(page, &QWebEnginePage::loadFinished, qApp, [page](bool) {
    // One call first: the page's script context is made by the first.
    // From a timer: a wait begun in a zero-delay call posted from the
    // engine's answer may never get its own.
    page->runJavaScript(QStringLiteral("0"), [page](const QVariant &) {
      QTimer::singleShot(1, qApp, [page] { TimeFlowRounds(page); });
    });
  });
  page->setHtml(QStringLiteral("<html><body><div></div></body></html>"));
}

// Lays out after the hidden page's process is gone: the records stay as
// they were, and each call comes back without waiting for an answer.
void LayoutAfterLoss() {
  static bool done = false;
  if (std::exchange(done, true))
    return;
  std::vector<TBox> boxes(2, TBox{-1, -1, 100, 50, 10, 10, 10, 10, 1, 0, 0});
  for (int round = 0; round < 3; ++round) {
    boxes[0].Width = 101 + round;
    const uint8_t ready = bravel::debug::BdAPI_FlowLayout(boxes.data(), int32_t(boxes.size()), 250, 400);
    Log("lost " + std::to_string(ready) + " " + std::to_string(boxes[0].X) + " " + std::to_string(boxes[0].Y));
  }
  QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
}

// Ends the process of the library's hidden page through the engine's
// DevTools endpoint, which the library names in the process's
// environment; lays out again once the engine says the page is gone.
void LoseLayoutPage() {
  auto *network = new QNetworkAccessManager(qApp);
  network->setProxy(QNetworkProxy::NoProxy);
  const QString endpoint = qEnvironmentVariable("QTWEBENGINE_REMOTE_DEBUGGING");
  QNetworkReply *reply = network->get(QNetworkRequest(QUrl("http://" + endpoint + "/json/list")));
  QObject::connect(reply, &QNetworkReply::finished, qApp, [reply] {
    reply->deleteLater();
    QString socketUrl;
    for (const QJsonValue &entry : QJsonDocument::fromJson(reply->readAll()).array()) {
      const QJsonObject target = entry.toObject();
      if (target.value("type").toString() == "page" && target.value("url").toString() == "about:blank")
        socketUrl = target.value("webSocketDebuggerUrl").toString();
    }
    if (socketUrl.isEmpty()) {
      Log("no layout page");
      QApplication::exit(1);
      return;
    }
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, qApp);
    socket->setProxy(QNetworkProxy::NoProxy);
    QObject::connect(socket, &QWebSocket::connected, socket,
                     [socket] { socket->sendTextMessage(R"({"id":1,"method":"Page.crash","params":{}})"); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [](const QString &text) {
      if (QJsonDocument::fromJson(text.toUtf8()).object().value("method").toString() == "Inspector.targetCrashed")
        QTimer::singleShot(1, qApp, LayoutAfterLoss);
    });
    socket->open(QUrl(socketUrl));
  });
}

void FlowLayoutReady(const char *name) {
  Log(std::string("ready ") + name);
  if (std::strcmp(name, "second") != 0)
    return;
  std::vector<TBox> boxes(4, TBox{-1, -1, 100, 50, 10, 10, 10, 10, 1, 0, 0});
  boxes[3].Visible = 0;
  const uint8_t ready = bravel::debug::BdAPI_FlowLayout(boxes.data(), 4, 250, 400);
  Log("layout " + std::to_string(ready));
  for (size_t i = 0; i < boxes.size(); ++i)
    Log("box " + std::to_string(i) + " " + std::to_string(boxes[i].X) + " " + std::to_string(boxes[i].Y));
  // Laid out again with the first block wider, the third hidden and the
  // last gone: what changed moves the rest.
  boxes.pop_back();
  boxes[0].Width = 200;
  boxes[2].Visible = 0;
  bravel::debug::BdAPI_FlowLayout(boxes.data(), int32_t(boxes.size()), 250, 400);
  for (size_t i = 0; i < boxes.size(); ++i)
    Log("again " + std::to_string(i) + " " + std::to_string(boxes[i].X) + " " + std::to_string(boxes[i].Y));
  // The third shown again: the blocks before it keep their places; then
  // laid out once more without a change.
  boxes[2].Visible = 1;
  for (const char *round : {"shown", "same"}) {
    for (TBox &box : boxes)
      box.X = box.Y = -1;
    bravel::debug::BdAPI_FlowLayout(boxes.data(), int32_t(boxes.size()), 250, 400);
    for (size_t i = 0; i < boxes.size(); ++i)
      Log(std::string(round) + " " + std::to_string(i) + " " + std::to_string(boxes[i].X) + " " +
          std::to_string(boxes[i].Y));
  }
  // A negative left margin puts the first block's border box left of the
  // container's edge.
  boxes[0].MarginLeft = -5;
  bravel::debug::BdAPI_FlowLayout(boxes.data(), int32_t(boxes.size()), 250, 400);
  for (size_t i = 0; i < boxes.size(); ++i)
    Log("negative " + std::to_string(i) + " " + std::to_string(boxes[i].X) + " " + std::to_string(boxes[i].Y));
  // Once ready, a callback is called at once.
  bravel::debug::BdAPI_FlowLayoutInit([] { FlowLayoutReady("third"); });
  if (GOptions.FlowLosePage) {
    LoseLayoutPage();
    return;
  }
  if (GOptions.FlowRounds > 0) {
    QTimer::singleShot(0, qApp, TimeFlowLayout);
    return;
  }
  QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
}

void StartFlowLayout() {
  TBox box{-1, -1, 100, 50, 0, 0, 0, 0, 1, 0, 0};
  Log("layout before ready " + std::to_string(bravel::debug::BdAPI_FlowLayout(&box, 1, 250, 400)) + " " +
      std::to_string(box.X));
  bravel::debug::BdAPI_FlowLayoutInit([] { FlowLayoutReady("first"); });
  bravel::debug::BdAPI_FlowLayoutInit([] { FlowLayoutReady("second"); });
}

} // namespace

// The callbacks the library asks of its host.
extern "C" {

__attribute__((visibility("default"))) void IDEAPI_DebuggerStateChange(uint8_t, uint8_t oldState, uint8_t newState) {
  Log("state " + std::to_string(oldState) + " " + std::to_string(newState));
}
__attribute__((visibility("default"))) void IDEAPI_ResetExecutionLine(uint8_t) {}
__attribute__((visibility("default"))) uint8_t IDEAPI_SetExecutionLine(uint8_t, const char *fileName, int32_t line,
                                                                       uint8_t, uint8_t) {
  GPausedAt = std::string(fileName) + ":" + std::to_string(line);
  Log("position " + GPausedAt);
  return 1;
}
__attribute__((visibility("default"))) uint8_t IDEAPI_GetCurrentDomain() { return 1; }
__attribute__((visibility("default"))) int32_t IDEAPI_GetBreakpointCount() {
  return static_cast<int32_t>(GOptions.Breaks.size());
}
// Handles are the break's index plus one.
__attribute__((visibility("default"))) void IDEAPI_GetBreakpointHandle(int32_t index, uint32_t *handle) {
  *handle = static_cast<uint32_t>(index + 1);
}
__attribute__((visibility("default"))) uint8_t IDEAPI_GetBreakpointCoord(uint32_t handle, uint8_t kind, char *fileName,
                                                                         int32_t *line) {
  if (kind != 1 || handle == 0 || handle > GOptions.Breaks.size())
    return 0;
  Copy(fileName, IdeShortBufferSize, GOptions.Breaks[handle - 1].File);
  *line = GOptions.Breaks[handle - 1].Line;
  return 1;
}
__attribute__((visibility("default"))) void IDEAPI_SetBreakpointAsInvalid(uint32_t handle) {
  Log("invalid breakpoint " + std::to_string(handle));
}
__attribute__((visibility("default"))) void IDEAPI_StackFramesBeginUpdate() { GFrames.clear(); }
__attribute__((visibility("default"))) void IDEAPI_AddStackFrame(uint8_t, const char *fileName, int32_t line,
                                                                 const char *caption) {
  // The first entry carries the number of frames only.
  if (*fileName == 0 && *caption == 0)
    return;
  GFrames.push_back(std::string(fileName) + ":" + std::to_string(line) + " " + caption);
}
__attribute__((visibility("default"))) void IDEAPI_StackFramesEndUpdate() {}
__attribute__((visibility("default"))) void IDEAPI_RecalculateWatches() {
  // Called once per new pause, after the position and the stack.
  QTimer::singleShot(0, qApp, HandlePause);
}
__attribute__((visibility("default"))) uint8_t IDEAPI_GetDbgStopOnScriptErrorsFlag() {
  return GOptions.StopOnErrors ? 1 : 0;
}
__attribute__((visibility("default"))) void IDEAPI_ReportRuntimeError(const char *text) {
  Log(std::string("error ") + text);
}
__attribute__((visibility("default"))) void IDEAPI_GetConfigPath(char *buffer) {
  Copy(buffer, IdeLongBufferSize, GOptions.Config);
}
__attribute__((visibility("default"))) void IDEAPI_GetCurrentColorSchemeName(char *buffer) {
  Copy(buffer, IdeLongBufferSize, GOptions.ColorScheme);
}
__attribute__((visibility("default"))) void IDEAPI_HandleMessage() { QApplication::processEvents(); }

} // extern "C"

int main(int argc, char **argv) {
  if (!ParseArguments(argc, argv))
    return Usage();
  // The engine shares its drawing contexts with the application's.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  bravel::debug::SetBrowserDebuggerLibraryPath(GOptions.Library);
  bravel::debug::LoadBrowserDebuggerLibrary();
  if (!bravel::debug::BrowserDebuggerLibraryLoaded()) {
    std::cerr << "brdbghost: cannot load " << GOptions.Library << "\n";
    return 1;
  }
  if (GOptions.FlowLayout) {
    StartFlowLayout();
    QTimer::singleShot(GOptions.TimeOutMs, qApp, [] { QApplication::exit(3); });
    const int code = QApplication::exec();
    bravel::debug::UnloadBrowserDebuggerLibrary();
    return code;
  }
  if (!GOptions.Breaks.empty() && !bravel::debug::BdAPI_StartDebug()) {
    std::cerr << "brdbghost: the debug session does not start\n";
    return 1;
  }
  if (!GOptions.Breaks.empty()) {
    char buffer[BdEvaluateResultSize];
    std::memset(buffer, 'x', sizeof buffer);
    buffer[3] = 0;
    const uint8_t evaluated = bravel::debug::BdAPI_Evaluate("1+1", 1000, false, buffer, 0, 0);
    bravel::debug::BdAPI_RunCommand(0);
    bravel::debug::BdAPI_RunCommand(4);
    Log("before launch: evaluate " + std::to_string(evaluated) + " buffer " + buffer + " state " +
        std::to_string(bravel::debug::BdAPI_GetDebuggerstate()));
  }
  if (!bravel::debug::BdAPI_LaunchBrowser(GOptions.Url)) {
    std::cerr << "brdbghost: the browser does not start\n";
    return 1;
  }
  TDialogAnswerer answerer;
  if (GOptions.AnswerDialogs)
    app.installEventFilter(&answerer);
  if (GOptions.ConsolePick)
    QTimer::singleShot(0, qApp, PickConsoleError);
  // The environment's idle handler calls the library while a session runs.
  QTimer idle;
  QObject::connect(&idle, &QTimer::timeout, qApp, [] { bravel::debug::BdAPI_Idle(); });
  idle.start(50);
  if (GOptions.Device >= 0) {
    QWidget *window = LibraryWindow();
    QWebEngineView *view = window ? window->findChild<QWebEngineView *>() : nullptr;
    if (!view) {
      std::cerr << "brdbghost: no browser window\n";
      return 1;
    }
    QObject::connect(view, &QWebEngineView::loadFinished, qApp, [] {
      if (GDeviceChosen)
        return;
      GDeviceChosen = true;
      QWidget *shown = LibraryWindow();
      auto *button = shown ? shown->findChild<QToolButton *>("dxBarSubItem_Device") : nullptr;
      if (!button || !button->menu() || button->menu()->actions().size() <= GOptions.Device)
        return;
      button->menu()->actions().at(GOptions.Device)->trigger();
      Log("device " + std::to_string(GOptions.Device));
      if (GOptions.WaitZoom)
        WatchZoom();
    });
  }
  if (GOptions.UntilLoading) {
    QWidget *window = LibraryWindow();
    QWebEngineView *view = window ? window->findChild<QWebEngineView *>() : nullptr;
    if (!view) {
      std::cerr << "brdbghost: no browser window\n";
      return 1;
    }
    QObject::connect(view, &QWebEngineView::loadStarted, qApp, [view] {
      // Seen once the window's own handling of the start has run.
      QTimer::singleShot(0, qApp, [view] {
        const QString url = view->url().toString();
        if (GLoadingSeen || url != QString::fromStdString(GOptions.Url))
          return;
        bool stop = false;
        if (QWidget *shown = LibraryWindow())
          for (const QAction *action : shown->findChildren<QAction *>())
            if (action->text() == "Stop")
              stop = action->isEnabled();
        Log("loading " + url.toStdString() + " stop " + (stop ? "1" : "0"));
        GLoadingSeen = true;
        QuitWhenFinished();
      });
    });
  }
  if (!GOptions.WaitTitle.empty() && !WatchTitle()) {
    std::cerr << "brdbghost: no browser window\n";
    return 1;
  }
  if (!GOptions.Screenshot.empty()) {
    QWidget *window = LibraryWindow();
    QWebEngineView *view = window ? window->findChild<QWebEngineView *>() : nullptr;
    if (!view) {
      std::cerr << "brdbghost: no browser window\n";
      return 1;
    }
    QObject::connect(view, &QWebEngineView::loadFinished, qApp, [](bool ok) {
      Log(ok ? "loaded" : "load failed");
      if (GOptions.Keys)
        PressKeys();
      if (!GOptions.OpenIn.empty())
        if (QWidget *shown = LibraryWindow())
          for (QAction *action : shown->findChildren<QAction *>())
            if (action->text() == QString::fromStdString("View in " + GOptions.OpenIn)) {
              action->trigger();
              Log("opened in " + GOptions.OpenIn);
            }
      if (!GOptions.ChangeScheme.empty()) {
        // The environment's scheme changes while the window shows.
        GOptions.ColorScheme = GOptions.ChangeScheme;
        bravel::debug::BdAPI_ColorSchemeChanged();
        Log("scheme changed to " + GOptions.ChangeScheme);
      }
      // With the scroll buttons the picture is taken once they were used.
      if (!GOptions.ScrollButtons)
        TakeScreenshot();
    });
  }
  bool timedOut = false;
  QTimer::singleShot(GOptions.TimeOutMs, qApp, [&timedOut] {
    timedOut = true;
    QApplication::exit(3);
  });
  const int code = QApplication::exec();
  bravel::debug::BdAPI_EndDebug();
  bravel::debug::UnloadBrowserDebuggerLibrary();
  if (timedOut)
    std::cerr << "brdbghost: timed out\n";
  return code;
}
