// Background painters and their layers.
#include "designers/gui/BackgroundPainter.h"

#include <cmath>
#include <filesystem>

#include <QPainter>

#include "controls/ColorTexts.h"
#include "controls/FormSection.h"
#include "designers/DesignedForm.h"
#include "designers/WebDocumentItem.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"

namespace bravel::designers::gui {

namespace {

QColor QtColor(controls::TColor color) {
  // RGB values are kept as 0x00BBGGRR.
  const uint32_t rgb = controls::ColorToRGB(color);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

} // namespace

std::string BackgroundImageFile(const std::string &name, TBackgroundImageKind kind, const std::string &resourceFolder,
                                const std::string &systemFolder) {
  std::filesystem::path path(name);
  if (name.empty() || path.is_absolute())
    return name;
  switch (kind) {
  case TBackgroundImageKind::Custom:
    return (std::filesystem::path(resourceFolder) / path).string();
  case TBackgroundImageKind::Texture:
    return (std::filesystem::path(systemFolder) / "Backgrounds" / "Textures" / path.replace_extension(".png")).string();
  case TBackgroundImageKind::Glare:
    return (std::filesystem::path(systemFolder) / "Backgrounds" / "Glares" / path.replace_extension(".png")).string();
  }
  return name;
}

QImage LoadBackgroundPicture(const std::string &path, const TBackgroundImage &image, int transparency) {
  QImage picture;
  if (path.empty() || !picture.load(QString::fromStdString(path)))
    return {};
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  int width = picture.width(), height = picture.height();
  PaintedImageSize(image, width, height);
  if (width != picture.width() || height != picture.height()) {
    // The one column (or row) copied across the widened picture.
    QImage widened(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        widened.setPixel(x, y, picture.pixel(std::min(x, picture.width() - 1), std::min(y, picture.height() - 1)));
    picture = widened;
  }
  if (transparency >= 0) {
    for (int y = 0; y < picture.height(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = line[x];
        const int alpha = int(std::lround(qAlpha(pixel) * transparency / 100.0));
        line[x] = qRgba(qRed(pixel) * alpha / 255, qGreen(pixel) * alpha / 255, qBlue(pixel) * alpha / 255, alpha);
      }
    }
    // The colours are premultiplied now: say so, so that the alpha blend
    // does not multiply them again.
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return picture;
}

void TBackgroundLayer::Paint(TBackgroundPainter &painter) {
  const QPoint origin = painter.LayerOffset(*this);
  if (const controls::TColor color = Background.GetColor(); color != controls::clNone)
    painter.Canvas.fillRect(QRect(QPoint(0, 0), painter.PaintSize), QtColor(color));
  painter.PaintImage(Background.CustomImage, TBackgroundImageKind::Custom, -1, origin);
  painter.PaintImage(Background.TextureImage, TBackgroundImageKind::Texture, Background.TextureTransparency, origin);
  painter.PaintImage(Background.GlareImage, TBackgroundImageKind::Glare, Background.GlareTransparency, origin);
}

TBackgroundPainter::TBackgroundPainter(QPainter &canvas, double zoom, QSize paintSize, QSize contentSize)
    : Canvas(canvas), Zoom(zoom), PaintSize(paintSize), ContentSize(contentSize) {}

QPoint TBackgroundPainter::LayerOffset(const TAbstractLayer &layer) const {
  QPoint offset;
  bool counting = false;
  for (const auto &each : Layers) {
    counting = counting || each.get() == &layer;
    if (counting)
      offset -= QPoint(each->Left, each->Top);
  }
  return offset;
}

int32_t TBackgroundPainter::LayerHeight(const TAbstractLayer &layer) const {
  return PaintSize.height() - LayerOffset(layer).y();
}

void TBackgroundPainter::Paint() {
  Canvas.save();
  Canvas.scale(Zoom, Zoom);
  for (const auto &layer : Layers)
    layer->Paint(*this);
  Canvas.restore();
}

void TBackgroundPainter::PaintImage(const TBackgroundImage &image, TBackgroundImageKind kind, int transparency,
                                    QPoint origin) {
  if (!image.IsDefined())
    return;
  const std::string path = ResolvePath ? ResolvePath(image.FileName, kind) : image.FileName;
  const QImage picture = LoadBackgroundPicture(path, image, transparency);
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    return;
  for (const TTileRect &tile : BackgroundTiles(image, picture.width(), picture.height(), origin.x(), origin.y(),
                                               ContentSize.width(), ContentSize.height(), PaintSize.width(),
                                               PaintSize.height()))
    Canvas.drawImage(QRect(tile.Left, tile.Top, tile.Width, tile.Height), picture);
}

namespace {

// The sub-form records of a form's facts, one a line.
std::vector<std::string> SubFormRecords(project::TBRProjectItem &item) {
  foundation::TXMLIniFile *header = item.Data ? item.Data->GetHeader() : nullptr;
  return header ? NonEmptyLines(header->ReadString("FastLookup", "SubForms", "")) : std::vector<std::string>();
}

int32_t MicronsToWholePixels(int32_t microns) { return int32_t(std::lround(microns * 96.0 / 25400.0)); }

void AddContainerLayers(TBackgroundPainter &painter, project::TBRProject &project, const std::string &name,
                        std::vector<std::string> &visited) {
  for (const std::string &seen : visited)
    if (rtl::SameText(seen, name))
      return;
  visited.push_back(name);
  TFormPlacement placement;
  if (!FindFormPlacement(project, name, placement))
    return;
  for (const auto &layer : painter.Layers)
    if (auto *form = dynamic_cast<TFormLayer *>(layer.get()); form && rtl::SameText(form->ContainerName, placement.Container))
      return;
  AddContainerLayers(painter, project, placement.Container, visited);
  auto layer = std::make_unique<TFormLayer>();
  layer->ContainerName = placement.Container;
  layer->SubFormName = placement.SubForm;
  layer->Left = placement.Left;
  layer->Top = placement.Top;
  layer->Width = placement.Width;
  layer->Height = placement.Height;
  painter.Layers.push_back(std::move(layer));
}

} // namespace

bool FindFormPlacement(project::TBRProject &project, const std::string &formName, TFormPlacement &placement) {
  std::vector<project::TBRProjectItem *> items, forms;
  project.CollectItems(items);
  for (bool open : {true, false})
    for (project::TBRProjectItem *item : items)
      if (item->Kind == project::ikForm && (item->Editor != nullptr) == open)
        forms.push_back(item);
  for (project::TBRProjectItem *form : forms)
    for (const std::string &line : SubFormRecords(*form)) {
      controls::TSubFormInfoRec record;
      if (!controls::ParseSubFormInfo(line, record) || !rtl::SameText(record.Form, formName))
        continue;
      placement.Container = form->GetName();
      placement.SubForm = record.Name;
      placement.Left = record.Left;
      placement.Top = record.Top;
      int32_t width = 0, height = 0;
      if (auto *designed = dynamic_cast<TBRDesignedForm *>(form))
        designed->GetContentSize(width, height);
      placement.Width = MicronsToWholePixels(width);
      placement.Height = MicronsToWholePixels(height);
      return true;
    }
  return false;
}

void BuildLayers(TBackgroundPainter &painter, project::TBRProject *project, const std::string &documentName,
                 const TBackground *application) {
  if (application && application->IsDefined()) {
    auto layer = std::make_unique<TBackgroundLayer>(*application);
    layer->Width = 2000;
    layer->Height = application->ImageEffectHeight;
    painter.Layers.push_back(std::move(layer));
  }
  std::vector<std::string> visited;
  if (project)
    AddContainerLayers(painter, *project, documentName, visited);
}

} // namespace bravel::designers::gui
