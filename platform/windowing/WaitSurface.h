// Where the wait window appears: a small X11 window owned by the wait
// window's own thread when a display exists, or an image in memory when none
// does. Neither touches Qt's widgets, so the surface keeps painting while the
// main thread is busy.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <QImage>

#include "platform/windowing/Geometry.h"

namespace bravel::windowing {

// Virtual key code of the Escape key, as surfaces report it.
inline constexpr int VirtualKeyEscape = 0x1B;

struct TSurfaceEvent {
  enum class TKind { Expose, KeyDown, LeftButtonDown, MouseMove };
  TKind Kind = TKind::Expose;
  int Key = 0;             // KeyDown: the virtual key code
  TPoint Position;         // buttons and moves: client coordinates
};

// Threads: created, used and destroyed on the one thread that owns it.
class TWaitSurface {
public:
  virtual ~TWaitSurface() = default;
  // A descriptor that becomes readable when events arrive; -1 for none.
  virtual int EventDescriptor() const = 0;
  // Appends the events that arrived since the last call.
  virtual void TakeEvents(std::vector<TSurfaceEvent> &events) = 0;
  // Shown topmost at the screen rectangle (frame included).
  virtual void ShowAt(const TRect &bounds) = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // The whole screen.
  virtual TRect DesktopRect() const = 0;
  // Width of the frame drawn around the client area.
  virtual int FrameWidth() const = 0;
  // Puts the painted client area on screen.
  virtual void Present(const QImage &client) = 0;
  virtual void SetHandCursor(bool hand) = 0;
};

// What a test sees of an image surface, and the input it feeds it. Any thread.
class TImageSurfaceProbe {
public:
  struct TState {
    bool Visible = false;
    int ShowCount = 0;   // times it went from hidden to shown
    TRect Bounds;
    bool HandCursor = false;
    QImage Client;       // the last presented client area
  };
  TState State() const;
  void Inject(const TSurfaceEvent &event);
  void SetDesktopRect(const TRect &rect);

private:
  friend class TImageWaitSurface;
  mutable std::mutex FMutex;
  TState FState;
  std::vector<TSurfaceEvent> FInput;
  TRect FDesktop = {0, 0, 1024, 768};
  int FWakeFd = -1;
};

// A surface in memory, reporting to the probe (which must outlive it).
std::unique_ptr<TWaitSurface> CreateImageWaitSurface(std::shared_ptr<TImageSurfaceProbe> probe);
// A real window on the display named by DISPLAY; nullptr when there is none.
std::unique_ptr<TWaitSurface> CreateX11WaitSurface();

} // namespace bravel::windowing
