// Screenshot check of the wait window on a real X display: the main thread
// shows a text and then blocks for 1.5 s; a screenshot taken 1.2 s after the
// show must find the 350-pixel window centred on its owner and painted.
// Run it under xvfb-run; exit code 0 when the check passes, 1 when it fails,
// 77 when there is no display. With a file name argument the screenshot is
// saved there as PNG.
#include "foundation/gui/WaitWindow.h"

#include "foundation/MainThread.h"
#include "platform/windowing/Application.h"
#include "platform/windowing/Canvas.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

using namespace bravel;
using Clock = std::chrono::steady_clock;

constexpr QRgb OwnerColour = 0xFF204080;

// The whole screen through a connection of our own.
QImage GrabScreen() {
  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return {};
  }
  xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_get_image_reply_t *reply = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                    screen->height_in_pixels, ~0u),
      nullptr);
  QImage image;
  if (reply) {
    const QImage view(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                      QImage::Format_RGB32);
    image = view.copy();
    std::free(reply);
  }
  xcb_disconnect(connection);
  return image;
}

int Check(const QImage &shot, const windowing::TRect &owner) {
  const windowing::TRect expected = foundation::gui::WaitWindowBounds(owner, 4);
  const int row = owner.Top + owner.Height() / 2;
  int first = -1, last = -1;
  for (int x = owner.Left; x < owner.Right; ++x) {
    if ((shot.pixel(x, row) | 0xFF000000) != OwnerColour) {
      if (first < 0)
        first = x;
      last = x;
    }
  }
  std::printf("owner %d,%d %dx%d; expected window at %d,%d %dx%d; found columns %d..%d on row %d\n", owner.Left,
              owner.Top, owner.Width(), owner.Height(), expected.Left, expected.Top, expected.Width(),
              expected.Height(), first, last, row);
  if (first != expected.Left || last - first + 1 != foundation::gui::WaitWindowWidth) {
    std::printf("FAIL: the wait window is not 350 pixels wide and centred on its owner\n");
    return 1;
  }
  int column = expected.Left + expected.Width() / 2, top = -1, bottom = -1;
  for (int y = owner.Top; y < owner.Bottom; ++y)
    if ((shot.pixel(column, y) | 0xFF000000) != OwnerColour) {
      if (top < 0)
        top = y;
      bottom = y;
    }
  if (top != expected.Top || bottom != expected.Bottom - 1) {
    std::printf("FAIL: rows %d..%d instead of %d..%d\n", top, bottom, expected.Top, expected.Bottom - 1);
    return 1;
  }
  // Painted: the gradient gives many shades and the text more still.
  std::set<QRgb> colours;
  for (int y = expected.Top + 4; y < expected.Bottom - 4; ++y)
    for (int x = expected.Left + 4; x < expected.Right - 4; ++x)
      colours.insert(shot.pixel(x, y));
  std::printf("%zu colours inside the window\n", colours.size());
  if (colours.size() < 8) {
    std::printf("FAIL: the window is blank\n");
    return 1;
  }
  std::printf("PASS\n");
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const char *display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("no display\n");
    return 77;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  foundation::RecordMainThread();
  int qtArgc = 1;
  windowing::TApplication app(qtArgc, argv);

  QWidget owner;
  owner.setWindowFlag(Qt::FramelessWindowHint);
  owner.setAutoFillBackground(true);
  QPalette palette = owner.palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(OwnerColour));
  owner.setPalette(palette);
  owner.setGeometry(100, 80, 640, 480);
  owner.show();
  const Clock::time_point exposeBy = Clock::now() + std::chrono::seconds(5);
  while ((!owner.windowHandle() || !owner.windowHandle()->isExposed()) && Clock::now() < exposeBy)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Let the first paint reach the server.
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const windowing::TRect ownerRect = windowing::FromQRect(owner.frameGeometry());

  foundation::gui::StartWaitWindow();
  foundation::gui::SetWaitWindowOwner(&owner);
  const bool first = foundation::gui::ShowWaitWindow("Opening project, please wait...", false, false);
  const Clock::time_point shown = Clock::now();
  QImage shot;
  std::thread camera([&] {
    std::this_thread::sleep_until(shown + std::chrono::milliseconds(1200));
    shot = GrabScreen();
  });
  // The main thread is busy and paints nothing meanwhile.
  std::this_thread::sleep_until(shown + std::chrono::milliseconds(1500));
  camera.join();
  foundation::gui::HideWaitWindow(first, true);
  foundation::gui::StopWaitWindow();

  if (shot.isNull()) {
    std::printf("FAIL: no screenshot\n");
    return 1;
  }
  if (argc > 1)
    shot.save(argv[1], "PNG");
  return Check(shot, ownerRect);
}
