// The wait window's surface as a small X11 window with its own connection,
// so the thread that owns it paints whatever the main thread is doing.
#include "platform/windowing/WaitSurface.h"

#include <cstdlib>
#include <cstring>

#include <QPainter>

#include <xcb/xcb.h>

namespace bravel::windowing {

namespace {

// Runs the wait window over its own xcb connection, from setup to input and painting. Connect
// opens the display and has the constructor create the window, its cursors and the Escape lookup,
// and it gives up with nullptr if the screen doesn't fit. Present keeps a copy of the client
// image, and PutClient draws the frame and that image to the window, so an expose is repainted
// from the kept copy. TakeEvents turns X events into surface events. Requests wait in xcb's
// buffer, which is why the methods that send them end with a flush.
constexpr uint32_t KeySymEscape = 0xFF1B;
// Glyphs of the standard cursor font.
constexpr uint16_t GlyphHand = 60;
constexpr uint16_t GlyphArrow = 68;
// Pixels on each side: one of dark edge and three of light fill. A 200 by 100 client area
// therefore needs bounds of 208 by 108.
constexpr int Frame = 4;

} // namespace

class TX11WaitSurface final : public TWaitSurface {
public:
  static std::unique_ptr<TX11WaitSurface> Connect() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
      return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and a
    // failed connection must still be disconnected.
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      return nullptr;
    }
    auto surface = std::unique_ptr<TX11WaitSurface>(new TX11WaitSurface(connection, screenNumber));
    // PutClient sends 24-bit-deep images, which the server rejects on a window of another depth.
    // Returning here destroys the surface, and its destructor closes the connection.
    if (surface->FScreen == nullptr || surface->FScreen->root_depth != 24)
      return nullptr;
    return surface;
  }

  // The window is 0 when no screen was found. The server frees the cursors itself once the
  // connection closes.
  ~TX11WaitSurface() override {
    if (FWindow)
      xcb_destroy_window(FConnection, FWindow);
    if (FGc)
      xcb_free_gc(FConnection, FGc);
    xcb_flush(FConnection);
    xcb_disconnect(FConnection);
  }

  int EventDescriptor() const override { return xcb_get_file_descriptor(FConnection); }

  void TakeEvents(std::vector<TSurfaceEvent> &events) override {
    // Polls until nothing is left: xcb may read several events from the socket at once, and those
    // still in its own queue would not make the descriptor readable again.
    while (xcb_generic_event_t *event = xcb_poll_for_event(FConnection)) {
      // The top bit only marks events sent by another client, so it is masked off.
      switch (event->response_type & 0x7F) {
      case XCB_EXPOSE:
        PutClient();
        events.push_back({TSurfaceEvent::TKind::Expose, 0, {}});
        break;
      case XCB_KEY_PRESS: {
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        // Other keys are dropped. If no keycode was found, the field stays 0, which no real key
        // has.
        if (key->detail == FEscapeKeycode)
          events.push_back({TSurfaceEvent::TKind::KeyDown, VirtualKeyEscape, {}});
        break;
      }
      case XCB_BUTTON_PRESS: {
        auto *button = reinterpret_cast<xcb_button_press_event_t *>(event);
        // Button 1 is the left one; wheel steps arrive as higher buttons and are ignored.
        if (button->detail == 1)
          events.push_back({TSurfaceEvent::TKind::LeftButtonDown, 0, ClientPoint(button->event_x, button->event_y)});
        break;
      }
      case XCB_MOTION_NOTIFY: {
        auto *motion = reinterpret_cast<xcb_motion_notify_event_t *>(event);
        events.push_back({TSurfaceEvent::TKind::MouseMove, 0, ClientPoint(motion->event_x, motion->event_y)});
        break;
      }
      // Errors of unchecked requests also end up here, as type 0.
      default:
        break;
      }
      std::free(event);
    }
    xcb_flush(FConnection);
  }

  void ShowAt(const TRect &bounds) override {
    FBounds = bounds;
    // The values must stand in the order of the mask's bits: x, y, width, height, stacking.
    const uint32_t values[] = {uint32_t(bounds.Left), uint32_t(bounds.Top), uint32_t(bounds.Width()),
                               uint32_t(bounds.Height()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(FConnection, FWindow,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    if (!FVisible) {
      xcb_map_window(FConnection, FWindow);
      FVisible = true;
    }
    // The window manager gives an unmanaged window no focus, so without this Escape would not
    // arrive. It must follow the mapping, as the server refuses focus to a window that isn't
    // viewable.
    xcb_set_input_focus(FConnection, XCB_INPUT_FOCUS_POINTER_ROOT, FWindow, XCB_CURRENT_TIME);
    xcb_flush(FConnection);
  }

  void Hide() override {
    if (!FVisible)
      return;
    xcb_unmap_window(FConnection, FWindow);
    FVisible = false;
    xcb_flush(FConnection);
  }

  bool Visible() const override { return FVisible; }

  TRect DesktopRect() const override { return {0, 0, FScreen->width_in_pixels, FScreen->height_in_pixels}; }

  int FrameWidth() const override { return Frame; }

  void Present(const QImage &client) override {
    FClient = client.convertToFormat(QImage::Format_RGB32);
    PutClient();
    xcb_flush(FConnection);
  }

  void SetHandCursor(bool hand) override {
    // FHand starts false, matching the arrow that MakeCursors sets, so the first call with false
    // sends nothing.
    if (hand == FHand)
      return;
    FHand = hand;
    const uint32_t cursor = hand ? FHandCursor : FArrowCursor;
    xcb_change_window_attributes(FConnection, FWindow, XCB_CW_CURSOR, &cursor);
    xcb_flush(FConnection);
  }

private:
  TX11WaitSurface(xcb_connection_t *connection, int screenNumber) : FConnection(connection) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen the display name asked for: ":0.1" gives number 1, so one step. If the
    // screens run out first, FScreen stays null and Connect drops the surface.
    for (int i = 0; i < screenNumber && it.rem; ++i)
      xcb_screen_next(&it);
    FScreen = it.rem ? it.data : nullptr;
    if (!FScreen)
      return;
    FWindow = xcb_generate_id(connection);
    // No background: every pixel comes from Present.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_POINTER_MOTION};
    // Starts as 1 by 1 and unmapped; ShowAt gives it its real place and size. Override-redirect,
    // the 1 among the values, keeps the window manager from framing or placing it.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, FWindow, FScreen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // WM_CLASS holds two null-ended strings, instance and class. sizeof also counts the last null,
    // giving 2 * 18 = 36 bytes.
    static const char className[] = "TThreadWaitWindow\0TThreadWaitWindow";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof className, className);
    FGc = xcb_generate_id(connection);
    xcb_create_gc(connection, FGc, FWindow, 0, nullptr);
    MakeCursors();
    FindEscapeKeycode();
    xcb_flush(connection);
  }

  // In the cursor font a shape's mask is the glyph after it, so 60 pairs with 61 and 68 with 69.
  // The cursors are black on a white mask and outlive the closed font.
  void MakeCursors() {
    const xcb_font_t font = xcb_generate_id(FConnection);
    xcb_open_font(FConnection, font, 6, "cursor");
    FHandCursor = xcb_generate_id(FConnection);
    xcb_create_glyph_cursor(FConnection, FHandCursor, font, font, GlyphHand, GlyphHand + 1, 0, 0, 0, 0xFFFF, 0xFFFF,
                            0xFFFF);
    FArrowCursor = xcb_generate_id(FConnection);
    xcb_create_glyph_cursor(FConnection, FArrowCursor, font, font, GlyphArrow, GlyphArrow + 1, 0, 0, 0, 0xFFFF,
                            0xFFFF, 0xFFFF);
    xcb_close_font(FConnection, font);
    xcb_change_window_attributes(FConnection, FWindow, XCB_CW_CURSOR, &FArrowCursor);
  }

  // Waits for one reply holding perCode symbols for each keycode in a row. With a lowest keycode
  // of 8 and 7 symbols per code, keycode 9 has entries 7 to 13. The first keycode with Escape in
  // any column wins; without a reply, Escape is never reported.
  void FindEscapeKeycode() {
    const xcb_setup_t *setup = xcb_get_setup(FConnection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        FConnection, xcb_get_keyboard_mapping(FConnection, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply)
      return;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    for (int code = 0; code < count && FEscapeKeycode == 0; ++code)
      for (int k = 0; k < perCode; ++k)
        if (syms[code * perCode + k] == KeySymEscape)
          FEscapeKeycode = xcb_keycode_t(setup->min_keycode + code);
    std::free(reply);
  }

  // X positions count from the window's corner, frame included: (10, 4) becomes (6, 0). Points on
  // the left or top frame come out negative.
  TPoint ClientPoint(int x, int y) const { return {x - Frame, y - Frame}; }

  void PutClient() {
    // An image presented while hidden is only kept; the expose after mapping draws it.
    if (!FVisible || FClient.isNull())
      return;
    QImage whole(FBounds.Width(), FBounds.Height(), QImage::Format_RGB32);
    whole.fill(QColor(0x80, 0x80, 0x80));
    {
      // The painter must end before the pixels are read below, hence the inner scope.
      QPainter painter(&whole);
      painter.fillRect(1, 1, whole.width() - 2, whole.height() - 2, QColor(0xF0, 0xF0, 0xF0));
      painter.drawImage(Frame, Frame, FClient);
    }
    // Rows in parts small enough for one request.
    const int rowBytes = int(whole.bytesPerLine());
    // At 400 pixels wide a row takes 1600 bytes, so 125 rows go per request, and 300 rows go as
    // 125, 125 and 50. The minimum of 1 keeps the loop advancing for very wide rows.
    const int rowsPerRequest = std::max(1, 200000 / rowBytes);
    for (int y = 0; y < whole.height(); y += rowsPerRequest) {
      const int rows = std::min(rowsPerRequest, whole.height() - y);
      xcb_put_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FWindow, FGc, uint16_t(whole.width()), uint16_t(rows), 0,
                    int16_t(y), 0, 24, uint32_t(rowBytes * rows), whole.constScanLine(y));
    }
  }

  xcb_connection_t *FConnection;
  xcb_screen_t *FScreen = nullptr;
  xcb_window_t FWindow = 0;
  xcb_gcontext_t FGc = 0;
  xcb_cursor_t FHandCursor = 0;
  xcb_cursor_t FArrowCursor = 0;
  xcb_keycode_t FEscapeKeycode = 0;
  bool FVisible = false;
  bool FHand = false;
  // The frame is included, as passed to ShowAt; PutClient sizes its image from it.
  TRect FBounds;
  QImage FClient;
};

std::unique_ptr<TWaitSurface> CreateX11WaitSurface() { return TX11WaitSurface::Connect(); }

} // namespace bravel::windowing
