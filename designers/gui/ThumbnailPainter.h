// Thumbnails of designed items: the item's own picture (its live surface
// while open, else the picture saved with it) and the whole picture of a
// form as it shows, with the forms around it and the forms inside it.
#pragma once

#include <QImage>
#include <QSize>

#include <string>

#include "designers/gui/BackgroundPainter.h"
#include "project/PageStates.h"

namespace bravel::windowing {
class TCanvas;
}

namespace bravel::designers {
class TBRDesignedForm;
}

namespace bravel::project {
class TBRProjectItem;
}

namespace bravel::designers::gui {

// The item's thumbnail with its top-left corner at (x, y) of the canvas, in
// design pixels: the open item's design (not while it closes), else the
// rendered picture of the item's thumbnail file (read when the item holds
// none yet). An item already being drawn further up (forms shown in each
// other) draws nothing. The designers' start-up step makes it the items' drawer.
void DrawDesignedThumbnail(TBRDesignedForm &item, windowing::TCanvas &canvas, int x, int y);

// Paints an item's whole thumbnail into a picture: the layers behind it
// (the application's background, the forms it is shown in, outermost
// first), the item's own thumbnail, then for a form or report each of its
// sub-forms' thumbnails at its place, clipped to it (and theirs in turn,
// each document once): the form a page state shows in that sub-form, else
// the sub-form's own. Main thread.
class TThumbnailPainter : public TBackgroundPainter {
public:
  // The content is the outermost container's size (the item's own when it
  // is shown in no form); the paint rectangle the picture's at the zoom.
  // states: a page's state text (TPageStates), empty for none.
  TThumbnailPainter(QPainter &canvas, TBRDesignedForm &item, const std::string &states, double zoom,
                    QSize pictureSize);
  void Paint() override;

  TBRDesignedForm &Item;
  project::TPageStates States;
};

// The item's content size in whole pixels (0, 0 when it has none).
QSize ItemContentPixels(TBRDesignedForm &item);

// The picture of the item's whole thumbnail at zoom 1, the size of its
// outermost container, smaller when that is longer than MaxThumbnailSide
// pixels (at most that on its longer side); a null image when the item has
// no content size.
constexpr int MaxThumbnailSide = 4096;
QImage RenderThumbnail(TBRDesignedForm &item, const std::string &states = {});

// The picture the project view shows for an item: the whole thumbnail of a
// designed item that is open or has a saved picture; a null image for any
// other item (it keeps its kind's icon).
QImage ProjectViewThumbnail(project::TBRProjectItem &item);

} // namespace bravel::designers::gui
