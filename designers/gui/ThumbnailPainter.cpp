// Thumbnails of designed items.
#include "designers/gui/ThumbnailPainter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QPainter>
#include <QPicture>

#include "controls/Container.h"
#include "controls/FormSection.h"
#include "controls/gui/DesignPainter.h"
#include "designers/DesignedForm.h"
#include "designers/WebDocumentItem.h"
#include "designers/gui/DesignerFrame.h"
#include "foundation/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windowing/Canvas.h"
#include "project/Project.h"
#include "project/ProjectItemMetaContent.h"

namespace bravel::designers::gui {

namespace {

// The items whose thumbnails are being drawn, innermost last.
std::vector<const TBRDesignedForm *> &ItemsBeingDrawn() {
  // One list serves all nested draws, which is how an inner DrawDesignedThumbnail call can tell
  // that an outer one is already busy with the same item.
  static std::vector<const TBRDesignedForm *> items;
  return items;
}

// Keeps an item on the list for the length of a scope, also when drawing throws. The destructor
// removes the last entry without checking which it is, so these objects must be destroyed in
// reverse order of creation. A copy would remove an entry twice, hence the deleted copy
// operations.
class TDrawingItem {
public:
  explicit TDrawingItem(const TBRDesignedForm &item) { ItemsBeingDrawn().push_back(&item); }
  ~TDrawingItem() { ItemsBeingDrawn().pop_back(); }
  TDrawingItem(const TDrawingItem &) = delete;
  TDrawingItem &operator=(const TDrawingItem &) = delete;
};

// Set while the project view's picture is painted: items draw what was
// saved when they have a saved picture, their live design otherwise.
bool &SavedPicturesFirst() {
  // ProjectViewThumbnail raises the flag and DrawDesignedThumbnail reads it, so it also holds for
  // items drawn from within other items.
  static bool saved = false;
  return saved;
}

bool HasSavedPicture(TBRDesignedForm &item) {
  if (!item.MetaContent)
    return false;
  // Asking loads the file on first need, so the query can change MetaContent. A file that cannot
  // be read counts as having no picture.
  if (item.MetaContent->IsEmpty()) {
    try {
      item.MetaContent->LoadFromFile();
    } catch (const std::exception &) {
      return false;
    }
  }
  return item.MetaContent->RenderedSnapshot && !item.MetaContent->RenderedSnapshot->empty();
}

bool BeingDrawn(const TBRDesignedForm &item) {
  const auto &items = ItemsBeingDrawn();
  // Compares addresses, not names: the question is whether this very object is being drawn.
  return std::find(items.begin(), items.end(), &item) != items.end();
}

void DrawLiveDesign(TDesignedFormDesignerFrame &frame, QPainter &painter, int x, int y) {
  controls::TBRWinContainer *root = frame.DesignRoot();
  if (!root)
    return;
  const QSize size(MicronsToPixels(frame.ContentWidth()), MicronsToPixels(frame.ContentHeight()));
  painter.fillRect(QRect(QPoint(x, y), size), Qt::white);
  // Intersecting keeps a clip the caller has set, such as a sub-form's rectangle. The clip is not
  // undone here; DrawDesignedThumbnail's save and restore around this call does that.
  painter.setClipRect(QRect(QPoint(x, y), size), Qt::IntersectClip);
  windowing::TCanvas canvas(painter);
  controls::gui::TPaintOptions options;
  options.ShowBoundingRect = false;
  options.Offscreen = true;
  // Only the root's children are rendered, on the white ground filled above. Their positions are
  // relative to the root, so x and y are added to each.
  for (const controls::TBRControl *child : root->Children())
    controls::gui::RenderControlTree(*child, canvas, x + child->Left(), y + child->Top(), true, options);
}

void DrawSavedPicture(TBRDesignedForm &item, QPainter &painter, int x, int y) {
  if (!item.MetaContent)
    return;
  if (item.MetaContent->IsEmpty()) {
    try {
      item.MetaContent->LoadFromFile();
    } catch (const std::exception &) {
      // An unreadable thumbnail file shows nothing.
      return;
    }
  }
  if (!item.MetaContent->RenderedSnapshot || item.MetaContent->RenderedSnapshot->empty())
    return;
  // The snapshot is the data of a QPicture, that is, recorded drawing commands. They are replayed
  // under the painter's current scale instead of being resized as pixels.
  const std::string &bytes = *item.MetaContent->RenderedSnapshot;
  QPicture picture;
  picture.setData(bytes.data(), unsigned(bytes.size()));
  if (picture.isNull())
    return;
  painter.drawPicture(x, y, picture);
}

} // namespace

void DrawDesignedThumbnail(TBRDesignedForm &item, windowing::TCanvas &canvas, int x, int y) {
  // Ends the recursion when an item contains itself, directly or through others: the inner
  // occurrence draws nothing. The test must come before TDrawingItem adds the item, or it would
  // find itself.
  if (BeingDrawn(item))
    return;
  TDrawingItem drawing(item);
  QPainter &painter = canvas.Painter();
  painter.save();
  try {
    auto *frame = dynamic_cast<TDesignedFormDesignerFrame *>(item.Surface());
    // The live design needs an open editor that is not closing and a designer frame. It still
    // gives way to the saved picture when saved pictures come first and there is one; without one
    // the open design is drawn.
    if (item.Editor && !item.Closing && frame && !(SavedPicturesFirst() && HasSavedPicture(item)))
      DrawLiveDesign(*frame, painter, x, y);
    else
      DrawSavedPicture(item, painter, x, y);
  } catch (...) {
    // QPainter does not undo a save by itself, so the caller would get its painter back with a
    // changed clip if this were left out.
    painter.restore();
    throw;
  }
  painter.restore();
}

QSize ItemContentPixels(TBRDesignedForm &item) {
  int32_t width = 0, height = 0;
  item.GetContentSize(width, height);
  return QSize(MicronsToPixels(width), MicronsToPixels(height));
}

namespace {

// The outermost container's size: each form the item is shown in replaces
// it, walking outwards (each form once).
QSize OutermostContentSize(TBRDesignedForm &item) {
  QSize size = ItemContentPixels(item);
  if (!item.Project)
    return size;
  // Names already passed, so that containers placed in each other end the walk with the last size
  // found. If A sits in B of 800 by 600 and B in C of 1000 by 700, the result is 1000 by 700.
  std::vector<std::string> visited{item.GetName()};
  std::string name = item.GetName();
  TFormPlacement placement;
  while (FindFormPlacement(*item.Project, name, placement)) {
    if (std::any_of(visited.begin(), visited.end(),
                    [&](const std::string &seen) { return rtl::SameText(seen, placement.Container); }))
      break;
    visited.push_back(placement.Container);
    size = QSize(placement.Width, placement.Height);
    name = placement.Container;
  }
  return size;
}

// The document's sub-forms at their places, clipped to them, and theirs
// in turn; documents already on the way in are skipped.
void PaintSubForms(TBRDesignedForm &item, QPainter &painter, project::TPageStates &states,
                   std::vector<const TBRDesignedForm *> &path) {
  // Only web documents have sub-forms to paint; for other items the function returns before
  // touching the path.
  auto *document = dynamic_cast<TBRWebDocument *>(&item);
  if (!document || !item.Project)
    return;
  // The path holds just the documents on the current branch, and the pop at the end removes this
  // one again. The same form can thus appear twice side by side, but not inside itself.
  path.push_back(&item);
  for (const std::string &line : NonEmptyLines(document->GetSubForms())) {
    controls::TSubFormInfoRec record;
    if (!controls::ParseSubFormInfo(line, record))
      continue;
    std::string form = record.Form;
    // A recorded page state decides which form this sub-form shows; without one it is the form
    // named in the document.
    if (const project::TPageStateInfo *state = states.Find(item.GetName(), record.Name))
      form = state->ShownForm;
    auto *shown = dynamic_cast<TBRWebDocument *>(item.Project->FindItem(form));
    if (!shown || std::find(path.begin(), path.end(), shown) != path.end())
      continue;
    painter.save();
    // Moves the origin to the sub-form's corner, so the clip and the drawing below start at 0, 0.
    // Nested sub-forms add their offsets to it, and the intersected clip keeps them inside the
    // outer ones.
    painter.translate(record.Left, record.Top);
    painter.setClipRect(QRect(0, 0, record.Width, record.Height), Qt::IntersectClip);
    windowing::TCanvas canvas(painter);
    shown->DrawThumbnail(canvas, 0, 0);
    // Comes after the form's own picture so that its sub-forms lie on top, and before the restore
    // so that the offset and clip still apply.
    PaintSubForms(*shown, painter, states, path);
    painter.restore();
  }
  path.pop_back();
}

} // namespace

// The base works with the size before zooming, so the picture size is divided by the zoom: 400 by
// 300 at 0.5 becomes 800 by 600.
TThumbnailPainter::TThumbnailPainter(QPainter &canvas, TBRDesignedForm &item, const std::string &states, double zoom,
                                     QSize pictureSize)
    : TBackgroundPainter(canvas, zoom, QSize(int(std::lround(pictureSize.width() / zoom)),
                                             int(std::lround(pictureSize.height() / zoom))),
                         OutermostContentSize(item)),
      Item(item) {
  Project = item.Project;
  States.LoadFromString(states);
  TBackground application;
  const bool defined = ApplicationBackground(item.Project, application);
  BuildLayers(*this, item.Project, item.GetName(), defined ? &application : nullptr);
  const std::string resources = item.Project ? item.Project->GetResourceFolder(true) : std::string();
  // The lambda captures the folder by value because it is kept and called after the constructor's
  // local has gone.
  ResolvePath = [resources](const std::string &name, TBackgroundImageKind kind) {
    return BackgroundImageFile(name, kind, resources, foundation::SystemFolder());
  };
}

void TThumbnailPainter::Paint() {
  // The background has to be painted first, as the item and then its sub-forms are drawn over it.
  TBackgroundPainter::Paint();
  Canvas.save();
  Canvas.scale(Zoom, Zoom);
  // Set after the scaling, so PaintSize is taken in unzoomed pixels.
  Canvas.setClipRect(QRect(QPoint(0, 0), PaintSize), Qt::IntersectClip);
  windowing::TCanvas canvas(Canvas);
  Item.DrawThumbnail(canvas, 0, 0);
  std::vector<const TBRDesignedForm *> path;
  PaintSubForms(Item, Canvas, States, path);
  Canvas.restore();
}

QImage RenderThumbnail(TBRDesignedForm &item, const std::string &states) {
  const QSize content = ItemContentPixels(item);
  if (content.isEmpty())
    return {};
  // A design of any size gets its picture: one longer than the limit is
  // drawn smaller (at full size it would be gigabytes).
  const int longer = std::max(content.width(), content.height());
  // The longer side decides, which keeps the proportions: one twice MaxThumbnailSide gives a zoom
  // of 0.5. Smaller designs are not enlarged.
  const double zoom = longer > MaxThumbnailSide ? double(MaxThumbnailSide) / longer : 1.0;
  // The short side of a very narrow design could round to 0 and make the image null, so each side
  // is at least one pixel.
  const QSize size = zoom < 1.0 ? QSize(std::max(1, int(std::lround(content.width() * zoom))),
                                        std::max(1, int(std::lround(content.height() * zoom))))
                                : content;
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull())
    return {};
  // A new QImage has undefined content, so it is filled before anything is drawn.
  picture.fill(Qt::white);
  QPainter painter(&picture);
  TThumbnailPainter thumbnail(painter, item, states, zoom, size);
  thumbnail.Paint();
  return picture;
}

QImage ProjectViewThumbnail(project::TBRProjectItem &item) {
  auto *designed = dynamic_cast<TBRDesignedForm *>(&item);
  if (!designed || !item.MetaContent)
    return {};
  // The same conditions under which DrawDesignedThumbnail can use the live design. With neither
  // that nor a saved picture, an empty image is returned.
  const bool open = item.Editor && !item.Closing && dynamic_cast<TDesignedFormDesignerFrame *>(designed->Surface());
  if (!HasSavedPicture(*designed) && !open)
    return {};
  // What was saved, so that a save shows in the view as the project's
  // next opening will.
  struct TSavedFirst {
    // Takes the old value before the constructor body raises the flag. The destructor puts it back
    // even when rendering throws, and a nested call does not clear the flag of an outer one.
    bool Was = SavedPicturesFirst();
    TSavedFirst() { SavedPicturesFirst() = true; }
    ~TSavedFirst() { SavedPicturesFirst() = Was; }
  } savedFirst;
  return RenderThumbnail(*designed);
}

} // namespace bravel::designers::gui
