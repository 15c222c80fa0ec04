// The snapshot pictures of designed items (forms, reports, pages, widgets):
// the item's designer painted into two recorded drawings (Qt's picture
// format), kept in the item's thumbnail file. The first is painted with the
// theme's colours as placeholders that name the theme colour (so a later
// theme can be put in), the second with the current theme's colours.
#pragma once

#include <functional>
#include <string>

#include <QSize>

class QPicture;
class QWidget;

namespace bravel::project {
class TBRProjectItem;
class TItemEditorFrame;
} // namespace bravel::project

namespace bravel::project::gui {

// The widget that shows a frame's design and the design's size in pixels;
// a null widget for frames without one.
struct TSnapshotView {
  QWidget *Widget = nullptr;
  QSize DesignSize;
};
// The designers' answer, which the program's start-up registers
// (foundation/ServiceRegistry.h); without one no snapshots are made. Main
// thread.
class TSnapshotViewLookup {
public:
  virtual ~TSnapshotViewLookup() = default;
  virtual TSnapshotView SnapshotView(TItemEditorFrame &frame) = 0;
  // Whether the views paint theme colours as placeholders that name them
  // (true) or as the current theme's colours; the setting it replaces.
  virtual bool SetColorPlaceholders(bool placeholders) = 0;
};

// Paints the item's snapshots into its thumbnail pictures (the item's
// MetaContent; saving the item writes them). Clears them first; nothing more
// for kinds without a design or a frame without a view. An item without an
// editor is opened hidden for it and closed again. Main thread.
void MakeItemSnapshot(TBRProjectItem &item);

// A picture's bytes and back (an empty or damaged text gives an empty
// picture).
std::string PictureBytes(const QPicture &picture);
bool PictureFromBytes(const std::string &bytes, QPicture &picture);

} // namespace bravel::project::gui
