/*
 * Records a designed item's view into two QPicture drawings and stores their bytes in the item's
 * MetaContent. MakeItemSnapshot picks a frame of the item's editor, asks the registered
 * TSnapshotViewLookup for the widget and design size, and paints twice, with placeholder colours
 * and with theme colours. The colour setting belongs to the lookup and is shared, so each painting
 * puts the former value back, also when it throws.
 */
#include "project/gui/ItemSnapshots.h"

#include <QPainter>
#include <QPicture>
#include <QWidget>

#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemMetaContent.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project::gui {

namespace {

TSnapshotViewLookup *Lookup() { return foundation::FindService<TSnapshotViewLookup>(); }

// The frame a snapshot shows: the kind's own frame, else the single visible
// one, else the first.
TItemEditorFrame *SnapshotFrame(TBRProjectItem &item) {
  // An editor without frames gives null, which keeps Frame(0) below within range.
  TProjectItemEditor *editor = item.Editor.get();
  if (!editor || editor->FrameCount() == 0)
    return nullptr;
  if (TItemEditorFrame *frame = editor->FindFrame(ItemKindFrameName(item.Kind)))
    return frame;
  if (TItemEditorFrame *frame = editor->GetSingleVisibleFrame())
    return frame;
  return &editor->Frame(0);
}

// The widget painted at the design's size.
QPicture Paint(TSnapshotViewLookup &lookup, const TSnapshotView &view, bool placeholders) {
  const bool saved = lookup.SetColorPlaceholders(placeholders);
  QPicture picture;
  try {
    QPainter painter(&picture);
    const QSize shown = view.Widget->size();
    // The widget may be shown zoomed: a 400 pixel wide view of an 800 pixel wide design is drawn
    // at a scale of 2.
    if (!shown.isEmpty() && shown != view.DesignSize)
      painter.scale(double(view.DesignSize.width()) / shown.width(), double(view.DesignSize.height()) / shown.height());
    view.Widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The picture's size is the design's, whatever was drawn outside it.
    picture.setBoundingRect(QRect(QPoint(0, 0), view.DesignSize));
    painter.end();
  } catch (...) {
    lookup.SetColorPlaceholders(saved);
    throw;
  }
  lookup.SetColorPlaceholders(saved);
  return picture;
}

} // namespace


std::string PictureBytes(const QPicture &picture) {
  return picture.size() ? std::string(picture.data(), picture.size()) : std::string();
}

bool PictureFromBytes(const std::string &bytes, QPicture &picture) {
  if (bytes.empty()) {
    picture = QPicture();
    return false;
  }
  picture.setData(bytes.data(), unsigned(bytes.size()));
  return !picture.isNull();
}

void MakeItemSnapshot(TBRProjectItem &item) {
  if (!item.MetaContent)
    return;
  item.MetaContent->Clear();
  if (!IsDesignedKind(item.Kind) || !Lookup())
    return;
  // The flag is lowered by the destructor, so an exception while opening or painting cannot leave
  // the item marked.
  struct TMaking {
    TBRProjectItem &Item;
    explicit TMaking(TBRProjectItem &item) : Item(item) { Item.MakingSnapshot = true; }
    ~TMaking() { Item.MakingSnapshot = false; }
  } making(item);
  // Remembers whether the editor was opened here, so that an editor the user has open is not
  // closed.
  bool opened = false;
  if (!item.Editor) {
    item.Open(true, ooFullEditor);
    opened = item.Editor != nullptr;
  }
  TItemEditorFrame *frame = SnapshotFrame(item);
  TSnapshotView view = frame && Lookup() ? Lookup()->SnapshotView(*frame) : TSnapshotView();
  if (view.Widget && !view.DesignSize.isEmpty()) {
    view.Widget->ensurePolished();
    item.MetaContent->Snapshot = PictureBytes(Paint(*Lookup(), view, true));
    item.MetaContent->RenderedSnapshot = PictureBytes(Paint(*Lookup(), view, false));
  }
  if (opened)
    item.Close(false);
}

} // namespace bravel::project::gui
