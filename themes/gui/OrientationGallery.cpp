// The drop-down orientation gallery.
#include "themes/gui/OrientationGallery.h"

#include "controls/DropDown.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace bravel::themes::gui {

namespace {

using controls::TDropAlignment;
using controls::TPopupPosition;

constexpr const char *GroupCaptions[] = {"Drop Bottom", "Drop Right"};
constexpr const char *ItemCaptions[2][3] = {{"Centered", "Right Aligned", "Left Aligned"},
                                            {"Top Aligned", "Bottom Aligned", "Centered"}};
// Per group, the alignment of items 0 to 2.
constexpr TDropAlignment Alignments[2][3] = {
    {TDropAlignment::paPopupCenter, TDropAlignment::paPopupFar, TDropAlignment::paPopupNear},
    {TDropAlignment::paPopupNear, TDropAlignment::paPopupFar, TDropAlignment::paPopupCenter}};

std::string KeyOf(int group, int item) {
  return std::string(group == 0 ? "DropBottom" : "DropRight") + std::to_string(item);
}

// A 64 x 48 picture: the popup part (40 x 26 below, 25 x 36 beside) and
// the button's marker (13 x 9 above it, 9 x 13 left of it) where the
// placement puts them, the marker with its gradient and its dot.
QImage RenderPlacement(int group, TDropAlignment alignment) {
  QImage picture(64, 48, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  const bool below = group == 0;
  const QSize popup = below ? QSize(40, 26) : QSize(25, 36);
  const QSize marker = below ? QSize(13, 9) : QSize(9, 13);
  QRect popupRect, markerRect;
  if (below) {
    popupRect = QRect(QPoint(12, 16), popup);
    const int x = alignment == TDropAlignment::paPopupNear ? popupRect.left()
                  : alignment == TDropAlignment::paPopupFar ? popupRect.right() + 1 - marker.width()
                                                            : popupRect.left() + (popup.width() - marker.width()) / 2;
    markerRect = QRect(QPoint(x, popupRect.top() - marker.height() - 1), marker);
  } else {
    popupRect = QRect(QPoint(24, 6), popup);
    const int y = alignment == TDropAlignment::paPopupNear ? popupRect.top()
                  : alignment == TDropAlignment::paPopupFar ? popupRect.bottom() + 1 - marker.height()
                                                            : popupRect.top() + (popup.height() - marker.height()) / 2;
    markerRect = QRect(QPoint(popupRect.left() - marker.width() - 1, y), marker);
  }
  const QColor line(178, 196, 226), light(227, 234, 244), dark(205, 218, 237);
  painter.setPen(line);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(popupRect.adjusted(0, 0, -1, -1), 3, 3);
  QLinearGradient gradient(markerRect.topLeft(), markerRect.bottomLeft());
  gradient.setColorAt(0, below ? dark : light);
  gradient.setColorAt(1, below ? light : dark);
  painter.fillRect(markerRect, gradient);
  painter.drawRect(markerRect.adjusted(0, 0, -1, -1));
  const QPoint dot = below ? markerRect.bottomRight() - QPoint(4, 4) : markerRect.topRight() + QPoint(-4, 1);
  painter.fillRect(QRect(dot, QSize(3, 3)), line);
  return picture;
}

} // namespace

TDropDownGallery::TDropDownGallery(TGalleryClock &clock) : TPropertyGalleryController("rgiDropDown", clock) {
  FGroups.resize(2);
  for (int group = 0; group < 2; ++group) {
    FGroups[size_t(group)].Caption = GroupCaptions[group];
    for (int item = 0; item < 3; ++item) {
      TGalleryItem entry;
      entry.Key = KeyOf(group, item);
      entry.Caption = ItemCaptions[group][item];
      entry.Value = group * 3 + item;
      FGroups[size_t(group)].Items.push_back(entry);
      FPictures[entry.Key] = RenderPlacement(group, Alignments[group][item]);
    }
  }
}

void TDropDownGallery::ItemPlacement(int group, int item, TPopupPosition &position, TDropAlignment &alignment) {
  position = group == 0 ? TPopupPosition::ppBottom : TPopupPosition::ppRight;
  alignment = Alignments[group == 0 ? 0 : 1][std::clamp(item, 0, 2)];
}

bool TDropDownGallery::PlacementItem(TPopupPosition position, TDropAlignment alignment, int &group, int &item) {
  if (position != TPopupPosition::ppBottom && position != TPopupPosition::ppRight)
    return false;
  group = position == TPopupPosition::ppBottom ? 0 : 1;
  for (item = 0; item < 3; ++item)
    if (Alignments[group][item] == alignment)
      return true;
  return false;
}

void TDropDownGallery::UpdateItems() {
  FItemsStale = false;
  auto *first = dynamic_cast<controls::TWebDropDown *>(FirstTarget());
  if (!first)
    return;
  BeginSelect();
  int group = 0, item = 0;
  SelectItem(PlacementItem(first->PopupPosition(), first->PopupAlignment(), group, item) ? KeyOf(group, item)
                                                                                        : std::string());
  EndSelect();
}

void TDropDownGallery::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool preview) {
  auto *dropDown = dynamic_cast<controls::TWebDropDown *>(&target);
  if (!dropDown)
    return;
  if (preview && std::none_of(FSaved.begin(), FSaved.end(), [&](const TSaved &saved) { return saved.Target == &target; }))
    FSaved.push_back({&target, dropDown->PopupPosition(), dropDown->PopupAlignment()});
  TPopupPosition position = TPopupPosition::ppBottom;
  TDropAlignment alignment = TDropAlignment::paPopupCenter;
  ItemPlacement(item.Value / 3, item.Value % 3, position, alignment);
  dropDown->SetPopupPosition(position);
  dropDown->SetPopupAlignment(alignment);
}

void TDropDownGallery::RestoreTarget(controls::TBRControl &target) {
  for (auto saved = FSaved.begin(); saved != FSaved.end(); ++saved)
    if (saved->Target == &target) {
      if (auto *dropDown = dynamic_cast<controls::TWebDropDown *>(&target)) {
        dropDown->SetPopupPosition(saved->Position);
        dropDown->SetPopupAlignment(saved->Alignment);
      }
      FSaved.erase(saved);
      break;
    }
  TPropertyGalleryController::RestoreTarget(target);
}

const QImage *TDropDownGallery::ItemPicture(const std::string &key) const {
  const auto found = FPictures.find(key);
  return found == FPictures.end() ? nullptr : &found->second;
}

} // namespace bravel::themes::gui
