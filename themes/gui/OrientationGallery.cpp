// The drop-down orientation gallery.
#include "themes/gui/OrientationGallery.h"

#include "controls/Button.h"
#include "controls/ControlFont.h"
#include "controls/DropDown.h"
#include "platform/component/ClassRegistry.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace bravel::themes::gui {

namespace {

using controls::TDropAlignment;
using controls::TPopupPosition;

// Backs two picture galleries, one for where a drop-down's popup opens and one for how a button's
// icon and caption are laid out. Each constructor fills the groups, gives each item a key, a
// caption and a number packed from group and item, and draws its picture. UpdateItems turns the
// first target's state into a key to mark, and ApplyItem unpacks the number and sets the
// properties. The first preview of a target stores its look in FSaved, and RestoreTarget puts it
// back and drops the entry. The tables share one item order.
constexpr const char *GroupCaptions[] = {"Drop Bottom", "Drop Right"};
constexpr const char *ItemCaptions[2][3] = {{"Centered", "Right Aligned", "Left Aligned"},
                                            {"Top Aligned", "Bottom Aligned", "Centered"}};
// Per group, the alignment of items 0 to 2.
constexpr TDropAlignment Alignments[2][3] = {
    {TDropAlignment::paPopupCenter, TDropAlignment::paPopupFar, TDropAlignment::paPopupNear},
    {TDropAlignment::paPopupNear, TDropAlignment::paPopupFar, TDropAlignment::paPopupCenter}};

// UpdateItems marks items and ItemPicture finds pictures by this key, so it has to give the
// constructor's text again: group 1, item 2 is DropRight2.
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
    // QRect::right() is the last column inside, hence the + 1. The popup covers columns 12 to 51,
    // so the 13 wide marker starts at 12 for near, 51 + 1 - 13 = 39 for far and 12 + 27 / 2 = 25
    // for centred.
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
  // An outline drawn with a one pixel pen reaches one pixel past the rectangle's width and height,
  // so the rectangle is shrunk to stay inside its area.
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

// The table lookup behind ApplyItem. A group other than 0 counts as 1 and item is held to 0 to 2,
// so no argument reads past the table.
void TDropDownGallery::ItemPlacement(int group, int item, TPopupPosition &position, TDropAlignment &alignment) {
  position = group == 0 ? TPopupPosition::ppBottom : TPopupPosition::ppRight;
  alignment = Alignments[group == 0 ? 0 : 1][std::clamp(item, 0, 2)];
}

// Searches the same table the other way, so both directions agree: ppRight with paPopupNear gives
// group 1, item 0. For another position group and item keep their values; when no alignment
// matches, item ends at 3, so they count only after true.
bool TDropDownGallery::PlacementItem(TPopupPosition position, TDropAlignment alignment, int &group, int &item) {
  if (position != TPopupPosition::ppBottom && position != TPopupPosition::ppRight)
    return false;
  group = position == TPopupPosition::ppBottom ? 0 : 1;
  for (item = 0; item < 3; ++item)
    if (Alignments[group][item] == alignment)
      return true;
  return false;
}

// Clears the stale flag first, so it is cleared even when the first target is no drop-down and the
// marks are kept. A placement without an item passes an empty key to SelectItem.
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
  // Only the first preview is stored: at the next one the target already shows a previewed
  // placement, and saving that would lose the original. The entry stays until RestoreTarget erases
  // it.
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
      // The erase makes the loop's iterator invalid, so the loop has to end here.
      FSaved.erase(saved);
      break;
    }
  TPropertyGalleryController::RestoreTarget(target);
}

// The pointer leads into the map. Only the constructor adds pictures and map entries keep their
// address, so it holds as long as the gallery lives; an unknown key gives null.
const QImage *TDropDownGallery::ItemPicture(const std::string &key) const {
  const auto found = FPictures.find(key);
  return found == FPictures.end() ? nullptr : &found->second;
}

// ---- the icon alignment gallery ----

namespace {

using controls::TAlignment;
using controls::TVerticalAlignment;

constexpr const char *ButtonGroups[] = {"Icon/Text", "Horizontal", "Vertical"};
constexpr int ButtonItemCounts[] = {3, 6, 3};
constexpr TAlignment TextAlignments[] = {TAlignment::taLeftJustify, TAlignment::taCenter, TAlignment::taRightJustify};

std::string ButtonKey(int group, int item) {
  return std::string(group == 0 ? "IconText" : group == 1 ? "Horizontal" : "Vertical") + std::to_string(item);
}

// Group 1 runs through the three text positions twice: items below 3 have the icon at the left,
// and item % 3 picks the text, so item 4 is Icon Right, Text Centered.
std::string ButtonCaption(int group, int item) {
  static const char *const text[] = {"Text Left", "Text Centered", "Text Right"};
  if (group == 0)
    return text[item];
  if (group == 1)
    return std::string(item < 3 ? "Icon Left, " : "Icon Right, ") + text[item % 3];
  static const char *const vertical[] = {"Icon Top", "Icon Bottom", "Icon Only"};
  return vertical[item];
}

// An 82 x 44 picture of the layout: the button, its icon as a square and
// its caption as a bar, where the layout puts them.
QImage RenderLayout(int group, int item) {
  QImage picture(82, 44, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  const QRect button = group == 2 ? QRect(2, 2, 78, 40) : QRect(2, 9, 78, 26);
  painter.setPen(QColor(178, 196, 226));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(button.adjusted(0, 0, -1, -1), 4, 4);
  const QColor text(0, 88, 120), icon(255, 190, 0);
  const QSize bar(30, 4), square(group == 2 ? QSize(14, 14) : QSize(10, 10));
  const int inner = button.left() + 5, outer = button.right() - 5;
  // Gives the left edge of a strip placed within left to right, both inclusive, hence the + 1. A
  // width of 30 within 7 to 74 gives 7, 45 or, centred, 7 + 38 / 2 = 26.
  auto along = [&](TAlignment alignment, int width, int left, int right) {
    return alignment == TAlignment::taLeftJustify ? left
           : alignment == TAlignment::taRightJustify ? right - width + 1
                                                     : left + (right - left + 1 - width) / 2;
  };
  if (group == 0) {
    painter.fillRect(QRect(QPoint(along(TextAlignments[item], bar.width(), inner, outer), button.center().y() - 2), bar),
                     text);
  } else if (group == 1) {
    const bool iconLeft = item < 3;
    const int iconX = iconLeft ? inner : outer - square.width() + 1;
    painter.fillRect(QRect(QPoint(iconX, button.center().y() - square.height() / 2), square), icon);
    // The caption gets only the room the icon leaves, with a gap of 3: an icon at 7 leaves 20 to
    // 74, one at 65 leaves 7 to 62.
    const int left = iconLeft ? iconX + square.width() + 3 : inner, right = iconLeft ? outer : iconX - 3;
    painter.fillRect(
        QRect(QPoint(along(TextAlignments[item % 3], bar.width(), left, right), button.center().y() - 2), bar), text);
  } else {
    const int iconX = button.center().x() - square.width() / 2;
    const int barX = button.center().x() - bar.width() / 2;
    if (item == 2) {
      painter.fillRect(QRect(QPoint(iconX, button.center().y() - square.height() / 2), square), icon);
    } else {
      const bool top = item == 0;
      // Five rows stay free at either edge. bottom() is the last row inside, so only 4 is taken
      // off there: 41 - 4 - 14 = 23, and the icon ends at row 36.
      const int iconY = top ? button.top() + 5 : button.bottom() - 4 - square.height();
      painter.fillRect(QRect(QPoint(iconX, iconY), square), icon);
      painter.fillRect(QRect(QPoint(barX, top ? iconY + square.height() + 5 : button.top() + 9), bar), text);
    }
  }
  return picture;
}

// The layout of (group, item): the control's text alignment and its
// icon's placement.
void ApplyLayout(controls::TBRControl &control, controls::TControlIcon &icon, int group, int item) {
  switch (group) {
  case 0:
    // The icon's own alignment is left alone, as ApplyItem empties the picture for this group.
    control.SetAlignment(TextAlignments[item]);
    break;
  case 1:
    icon.SetHorzAlign(item < 3 ? TAlignment::taLeftJustify : TAlignment::taRightJustify);
    icon.SetVertAlign(TVerticalAlignment::taVerticalCenter);
    control.SetAlignment(TextAlignments[item % 3]);
    break;
  default:
    // Item 2 centres the icon both ways, the pair by which LayoutItem knows Icon Only again.
    icon.SetVertAlign(item == 0   ? TVerticalAlignment::taAlignTop
                      : item == 1 ? TVerticalAlignment::taAlignBottom
                                  : TVerticalAlignment::taVerticalCenter);
    icon.SetHorzAlign(TAlignment::taCenter);
    control.SetAlignment(TAlignment::taCenter);
    break;
  }
}

} // namespace

TButtonGallery::TButtonGallery(TGalleryClock &clock) : TPropertyGalleryController("rgiButton", clock) {
  FGroups.resize(3);
  for (int group = 0; group < 3; ++group) {
    FGroups[size_t(group)].Caption = ButtonGroups[group];
    for (int item = 0; item < ButtonItemCounts[group]; ++item) {
      TGalleryItem entry;
      entry.Key = ButtonKey(group, item);
      entry.Caption = ButtonCaption(group, item);
      // Ten per group leaves room for the six items of group 1, and ApplyItem splits the number
      // with / 10 and % 10: 14 is group 1, item 4.
      entry.Value = group * 10 + item;
      FGroups[size_t(group)].Items.push_back(entry);
      FPictures[entry.Key] = RenderLayout(group, item);
    }
  }
}

controls::TControlIcon *TButtonGallery::GetIcon(controls::TBRControl &control) {
  // The web controls that show an icon beside their caption.
  if (auto *button = dynamic_cast<controls::TWebButton *>(&control))
    return button->Icon();
  return nullptr;
}

// Reverses ApplyLayout by testing in order. An empty picture wins over any icon alignment. The
// pair centred both ways has to be caught before the last branch, which would take it for an icon
// at the left. Centred text with the icon at the right ends there as 1 + 3 = item 4.
bool TButtonGallery::LayoutItem(controls::TBRControl &control, int &group, int &item) {
  controls::TControlIcon *icon = GetIcon(control);
  if (!icon)
    return false;
  const int text = control.Alignment() == TAlignment::taLeftJustify ? 0
                   : control.Alignment() == TAlignment::taCenter    ? 1
                                                                    : 2;
  if (icon->GetPicture().empty()) {
    group = 0;
    item = text;
  } else if (icon->HorzAlign() == TAlignment::taCenter && icon->VertAlign() == TVerticalAlignment::taVerticalCenter) {
    group = 2;
    item = 2;
  } else if (icon->VertAlign() == TVerticalAlignment::taAlignTop) {
    group = 2;
    item = 0;
  } else if (icon->VertAlign() == TVerticalAlignment::taAlignBottom) {
    group = 2;
    item = 1;
  } else {
    group = 1;
    item = text + (icon->HorzAlign() == TAlignment::taRightJustify ? 3 : 0);
  }
  return true;
}

void TButtonGallery::UpdateItems() {
  controls::TBRControl *first = FirstTarget();
  controls::TControlIcon *icon = first ? GetIcon(*first) : nullptr;
  if (!icon)
    return;
  // ApplyItem hands these values of the first target to the controls it changes. They have to be
  // taken while that control has its own look, as a preview may empty its caption or picture.
  FSavedCaption = first->Caption();
  FSavedIconPicture = icon->GetPicture();
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*first);
  FSavedClassName = cls ? cls->Name() : std::string();
  int group = 0, item = 0;
  BeginSelect();
  SelectItem(LayoutItem(*first, group, item) ? ButtonKey(group, item) : std::string());
  EndSelect();
  FItemsStale = false;
}

void TButtonGallery::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool preview) {
  controls::TControlIcon *icon = GetIcon(target);
  if (!icon)
    return;
  // Has to come before ApplyLayout, which overwrites the alignments stored here. A later preview
  // finds the entry and leaves it as it is.
  if (preview && std::none_of(FSaved.begin(), FSaved.end(), [&](const TSavedLook &saved) { return saved.Target == &target; }))
    FSaved.push_back({&target, target.Caption(), icon->GetPicture(), target.Alignment(), icon->HorzAlign(),
                      icon->VertAlign()});
  const int group = item.Value / 10, index = item.Value % 10;
  ApplyLayout(target, *icon, group, index);
  const bool iconOnly = group == 2 && index == 2;
  if (!iconOnly)
    target.SetCaption(FSavedCaption);
  if (group != 0)
    icon->SetPicture(FSavedIconPicture);
  // The fallbacks follow the remembered values, so they act only when those are empty too. Value
  // 22, Icon Only, keeps or gets a picture and loses its caption; value 1, Text Centered, loses
  // its picture and keeps or gets a caption.
  if (group == 0)
    icon->SetPicture({});
  else if (icon->GetPicture().empty())
    icon->SetPicture("star_large.png");
  if (iconOnly)
    target.SetCaption({});
  else if (target.Caption().empty())
    target.SetCaption(FSavedClassName);
  target.RefreshImageEffect();
  target.Invalidate();
}

void TButtonGallery::RestoreTarget(controls::TBRControl &target) {
  for (auto saved = FSaved.begin(); saved != FSaved.end(); ++saved)
    if (saved->Target == &target) {
      // The icon's parts return only if the target has an icon, while alignment and caption are
      // set back in either case.
      if (controls::TControlIcon *icon = GetIcon(target)) {
        icon->SetPicture(saved->Picture);
        icon->SetHorzAlign(saved->HorzAlign);
        icon->SetVertAlign(saved->VertAlign);
      }
      target.SetAlignment(saved->Alignment);
      target.SetCaption(saved->Caption);
      FSaved.erase(saved);
      break;
    }
  TPropertyGalleryController::RestoreTarget(target);
}

const QImage *TButtonGallery::ItemPicture(const std::string &key) const {
  const auto found = FPictures.find(key);
  return found == FPictures.end() ? nullptr : &found->second;
}

} // namespace bravel::themes::gui
