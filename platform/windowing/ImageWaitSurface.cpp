// The wait window's surface in memory, for runs without a display.
#include "platform/windowing/WaitSurface.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace bravel::windowing {

// Stands in for a screen by keeping what the surface is told in a probe that other threads can
// read and feed. Input goes from Inject into the probe's queue and wakes the owner through an
// eventfd, and TakeEvents then moves it out. Output goes the other way: ShowAt, Hide, Present and
// SetHandCursor write the state that State copies. The probe's mutex guards both directions.
TImageSurfaceProbe::TState TImageSurfaceProbe::State() const {
  std::lock_guard lock(FMutex);
  return FState;
}

void TImageSurfaceProbe::Inject(const TSurfaceEvent &event) {
  std::lock_guard lock(FMutex);
  FInput.push_back(event);
  if (FWakeFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(FWakeFd, &one, sizeof one);
  }
}

void TImageSurfaceProbe::SetDesktopRect(const TRect &rect) {
  std::lock_guard lock(FMutex);
  FDesktop = rect;
}

class TImageWaitSurface final : public TWaitSurface {
public:
  explicit TImageWaitSurface(std::shared_ptr<TImageSurfaceProbe> probe)
      : FProbe(std::move(probe)), FFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    std::lock_guard lock(FProbe->FMutex);
    FProbe->FWakeFd = FFd;
    // Only the shown state starts afresh; the desktop rectangle and input already queued in the
    // probe carry over.
    FProbe->FState = {};
  }
  ~TImageWaitSurface() override {
    {
      // Detached under the lock before the close, so Inject cannot write to a closed or reused
      // descriptor.
      std::lock_guard lock(FProbe->FMutex);
      FProbe->FWakeFd = -1;
    }
    if (FFd >= 0)
      ::close(FFd);
  }

  int EventDescriptor() const override { return FFd; }

  void TakeEvents(std::vector<TSurfaceEvent> &events) override {
    uint64_t count = 0;
    // Resets the counter before the queue is taken. In the other order, an event injected in
    // between would lose its wake and sit unseen.
    [[maybe_unused]] const ssize_t got = ::read(FFd, &count, sizeof count);
    std::lock_guard lock(FProbe->FMutex);
    events.insert(events.end(), FProbe->FInput.begin(), FProbe->FInput.end());
    FProbe->FInput.clear();
  }

  void ShowAt(const TRect &bounds) override {
    std::lock_guard lock(FProbe->FMutex);
    // Showing a visible surface again only moves it: show, show, hide, show counts 2.
    if (!FProbe->FState.Visible)
      ++FProbe->FState.ShowCount;
    FProbe->FState.Visible = true;
    FProbe->FState.Bounds = bounds;
  }

  void Hide() override {
    std::lock_guard lock(FProbe->FMutex);
    FProbe->FState.Visible = false;
  }

  bool Visible() const override {
    std::lock_guard lock(FProbe->FMutex);
    return FProbe->FState.Visible;
  }

  TRect DesktopRect() const override {
    std::lock_guard lock(FProbe->FMutex);
    return FProbe->FDesktop;
  }

  int FrameWidth() const override { return 4; }

  void Present(const QImage &client) override {
    std::lock_guard lock(FProbe->FMutex);
    FProbe->FState.Client = client.copy();
  }

  void SetHandCursor(bool hand) override {
    std::lock_guard lock(FProbe->FMutex);
    FProbe->FState.HandCursor = hand;
  }

private:
  std::shared_ptr<TImageSurfaceProbe> FProbe;
  int FFd;
};

std::unique_ptr<TWaitSurface> CreateImageWaitSurface(std::shared_ptr<TImageSurfaceProbe> probe) {
  return std::make_unique<TImageWaitSurface>(std::move(probe));
}

} // namespace bravel::windowing
