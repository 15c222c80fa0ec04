// The ribbon galleries' hover previews.
#include "shell/GalleryPreview.h"

namespace bravel::shell {

// Delays the effect of hovering over gallery items with single-shot timers and leaves the real
// work to callbacks given at construction. In the scheme class, hovering, clicking and closing
// record a pending scheme and start the timer, and Fire applies it. The theme class brackets a
// visit with Entered and Left, and Fire previews in between.
TSchemeGalleryPreview::TSchemeGalleryPreview(TCurrent current, TApply apply, int interval, QObject *parent)
    : QObject(parent), FCurrent(std::move(current)), FApply(std::move(apply)) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(interval);
  connect(&FTimer, &QTimer::timeout, this, [this] { Fire(); });
}

void TSchemeGalleryPreview::SwitchOn() {
  // A running timer is not restarted: hovers at 0 ms and 900 ms with the default interval give one
  // time-out at 1000 ms, for the second scheme.
  if (!FTimer.isActive())
    FTimer.start();
}

void TSchemeGalleryPreview::Opened() {
  FOpening = FCurrent ? FCurrent() : std::string();
  FClicked = false;
}

void TSchemeGalleryPreview::Hovered(const std::string &scheme) {
  if (scheme.empty())
    return;
  FPending = scheme;
  SwitchOn();
}

void TSchemeGalleryPreview::Clicked(const std::string &scheme) {
  FClicked = true;
  FPending = scheme;
  SwitchOn();
}

void TSchemeGalleryPreview::Closed() {
  if (!FClicked)
    FPending = FOpening;
  FClicked = false;
  SwitchOn();
}

void TSchemeGalleryPreview::Fire() {
  FTimer.stop();
  if (FPending.empty())
    return;
  const std::string scheme = FPending;
  // Closing on the scheme already in force ends here without a needless apply.
  if (!FCurrent || FCurrent() != scheme)
    if (FApply)
      FApply(scheme);
}

TThemeGalleryPreview::TThemeGalleryPreview(TSnapshot snapshot, TPreview preview, TRestore restore, int interval,
                                           QObject *parent)
    : QObject(parent), FSnapshot(std::move(snapshot)), FPreview(std::move(preview)), FRestore(std::move(restore)) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(interval);
  connect(&FTimer, &QTimer::timeout, this, [this] { Fire(); });
}

void TThemeGalleryPreview::Entered() {
  // Hovered may call this again; a second snapshot would capture a previewed theme instead of the
  // project's own.
  if (FInside)
    return;
  FInside = true;
  FClicked = false;
  FPreviewed = false;
  if (FSnapshot)
    FSnapshot();
}

void TThemeGalleryPreview::Hovered(const std::string &theme) {
  if (!FInside)
    Entered();
  FHovered = theme;
  FTimer.start(); // restarts a running timer
}

void TThemeGalleryPreview::Clicked() {
  FClicked = true;
  FTimer.stop();
}

void TThemeGalleryPreview::Left() {
  FTimer.stop();
  if (FInside && !FClicked && FPreviewed && FRestore)
    FRestore();
  FInside = false;
  FPreviewed = false;
  FHovered.clear();
}

void TThemeGalleryPreview::Fire() {
  FTimer.stop();
  if (!FInside || FClicked || FHovered.empty())
    return;
  if (FPreview)
    FPreview(FHovered);
  FPreviewed = true;
}

} // namespace bravel::shell
