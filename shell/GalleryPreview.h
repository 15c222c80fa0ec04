// Previews of the ribbon's galleries while the mouse rests on their items:
// the colour-scheme gallery applies a scheme 1000 ms after a hover and puts
// the opening scheme back when its drop-down closes without a click; the
// theme galleries preview a theme 400 ms after the mouse came to rest on it
// and restore the project's theme when the mouse leaves without a click.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QTimer>

namespace bravel::shell {

// The colour-scheme gallery. The timer is off at creation; switching it on
// while it runs keeps its schedule, so it fires 1000 ms after it was
// switched on with whatever scheme is pending then, and switches itself off.
class TSchemeGalleryPreview : public QObject {
public:
  using TCurrent = std::function<std::string()>;
  using TApply = std::function<void(const std::string &)>;
  TSchemeGalleryPreview(TCurrent current, TApply apply, int interval = 1000, QObject *parent = nullptr);

  // The drop-down opens: the current scheme is the opening scheme.
  void Opened();
  // The mouse rests on an item: its scheme is pending.
  void Hovered(const std::string &scheme);
  // A click on an item: its scheme is pending and stays so when the
  // drop-down closes.
  void Clicked(const std::string &scheme);
  // The drop-down closes: without a click the opening scheme is pending.
  void Closed();
  // The timer's time-out: applies the pending scheme (when it is not the
  // current one) and switches the timer off.
  void Fire();

  QTimer &Timer() { return FTimer; }
  const std::string &Pending() const { return FPending; }
  const std::string &OpeningScheme() const { return FOpening; }

private:
  void SwitchOn();

  TCurrent FCurrent;
  TApply FApply;
  QTimer FTimer;
  std::string FPending, FOpening;
  bool FClicked = false;
};

// A theme gallery (styles, colours, fonts, effects). Entering takes a
// snapshot of the project's theme; each hover restarts the 400 ms timer,
// whose time-out previews the hovered theme; leaving without a click
// restores the snapshot. A click keeps what it applies.
class TThemeGalleryPreview : public QObject {
public:
  using TSnapshot = std::function<void()>;
  using TPreview = std::function<void(const std::string &)>;
  using TRestore = std::function<void()>;
  TThemeGalleryPreview(TSnapshot snapshot, TPreview preview, TRestore restore, int interval = 400,
                       QObject *parent = nullptr);

  void Entered();
  void Hovered(const std::string &theme);
  void Clicked();
  void Left();
  void Fire();

  QTimer &Timer() { return FTimer; }
  // Whether a preview shows (and leaving restores).
  bool Previewing() const { return FPreviewed; }

private:
  TSnapshot FSnapshot;
  TPreview FPreview;
  TRestore FRestore;
  QTimer FTimer;
  std::string FHovered;
  bool FInside = false, FClicked = false, FPreviewed = false;
};

} // namespace bravel::shell
