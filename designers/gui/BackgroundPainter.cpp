// Background painters and their layers.
#include "designers/gui/BackgroundPainter.h"

#include <cmath>
#include <filesystem>

#include <QPainter>

#include "controls/Band.h"
#include "controls/ColorTexts.h"
#include "controls/ControlImageEffect.h"
#include "controls/FormSection.h"
#include "designers/DesignedForm.h"
#include "designers/WebDocumentItem.h"
#include "foundation/BackgroundEffect.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windowing/Canvas.h"
#include "themes/GraphicTransforms.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/Vapp.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::designers::gui {

namespace {

// The lowest byte is red, so the channels are picked out one by one: 0x00FF8040 gives red 64,
// green 128 and blue 255.
QColor QtColor(controls::TColor color) {
  // RGB values are kept as 0x00BBGGRR.
  const uint32_t rgb = controls::ColorToRGB(color);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

} // namespace

// An empty name comes back empty, and LoadBackgroundPicture turns that into a null image, so an
// undefined picture paints nothing.
std::string BackgroundImageFile(const std::string &name, TBackgroundImageKind kind, const std::string &resourceFolder,
                                const std::string &systemFolder) {
  std::filesystem::path path(name);
  if (name.empty() || path.is_absolute())
    return name;
  // For textures and glares the extension is replaced, not appended: "Oak.jpg" and "Oak" both lead
  // to "Oak.png". A custom picture keeps the extension it was given.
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

// Works in two steps: widen a one-pixel strip, then scale the alphas. PaintImage takes a null
// result as nothing to draw, so a missing or unreadable file raises no error.
QImage LoadBackgroundPicture(const std::string &path, const TBackgroundImage &image, int transparency) {
  QImage picture;
  if (path.empty() || !picture.load(QString::fromStdString(path)))
    return {};
  // Four bytes a pixel from here on: the loop below reads each scan line as an array of QRgb,
  // which other formats would not allow.
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  int width = picture.width(), height = picture.height();
  // Changes width and height in place when the picture is to be widened; otherwise they stay equal
  // to the picture's own and the copy is skipped.
  PaintedImageSize(image, width, height);
  if (width != picture.width() || height != picture.height()) {
    // The one column (or row) copied across the widened picture.
    QImage widened(width, height, QImage::Format_ARGB32);
    // The source position is clamped to the last column and row. For a 1 by 200 picture widened to
    // 16 by 200, every x from 0 to 15 reads column 0.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        widened.setPixel(x, y, picture.pixel(std::min(x, picture.width() - 1), std::min(y, picture.height() - 1)));
    picture = widened;
  }
  // A negative value, as custom pictures pass, leaves the pixels alone and keeps the format not
  // premultiplied.
  if (transparency >= 0) {
    for (int y = 0; y < picture.height(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = line[x];
        // The value works as an opacity: 100 keeps the alpha and 0 makes the pixel invisible. An
        // alpha of 200 at 50 becomes 100, and a red of 255 is then stored as 255 * 100 / 255 =
        // 100.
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

// Paints from back to front: colour, effect band, picture, texture, glare. The order matters
// because each step draws over the ones before it. The colour fills the whole paint rectangle
// whatever the layer's offset, while the images start from the offset.
void TBackgroundLayer::Paint(TBackgroundPainter &painter) {
  const QPoint origin = painter.LayerOffset(*this);
  if (const controls::TColor color = Background.GetColor(); color != controls::clNone)
    painter.Canvas.fillRect(QRect(QPoint(0, 0), painter.PaintSize), QtColor(color));
  // The band is repeated to the right until the paint rectangle is covered. A null image is left
  // out first, so the step is at least one pixel and the loop ends.
  if (!EffectBand.isNull()) {
    const int top = EffectAtBottom ? painter.PaintSize.height() - EffectBand.height() : origin.y();
    for (int left = origin.x(); left < painter.PaintSize.width(); left += EffectBand.width())
      painter.Canvas.drawImage(QPoint(left, top), EffectBand);
  }
  painter.PaintImage(Background.CustomImage, TBackgroundImageKind::Custom, -1, origin);
  painter.PaintImage(Background.TextureImage, TBackgroundImageKind::Texture, Background.TextureTransparency, origin);
  painter.PaintImage(Background.GlareImage, TBackgroundImageKind::Glare, Background.GlareTransparency, origin);
}

// Without a project, or when the container is not found in it, the layer paints nothing but still
// shifts the layers before it through its Left and Top.
void TFormLayer::Paint(TBackgroundPainter &painter) {
  project::TBRProjectItem *container = painter.Project ? painter.Project->FindItem(ContainerName) : nullptr;
  if (!container)
    return;
  // The canvas is zoomed already: the offset is in design pixels.
  const QPoint origin = painter.LayerOffset(*this);
  windowing::TCanvas canvas(painter.Canvas);
  container->DrawThumbnail(canvas, origin.x(), origin.y());
}

// The canvas is kept by reference and must outlive the painter. Layers, ResolvePath and Project
// are filled in afterwards, before Paint.
TBackgroundPainter::TBackgroundPainter(QPainter &canvas, double zoom, QSize paintSize, QSize contentSize)
    : Canvas(canvas), Zoom(zoom), PaintSize(paintSize), ContentSize(contentSize) {}

// Example with the layers application (0, 0), outer form (5, 5) and inner form (10, 20): the inner
// form's offset is (-10, -20), the outer form's (-15, -25) and the application's (-15, -25) too. A
// layer that is not in the list gets (0, 0).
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

// With a paint height of 600 and an offset of -25 the result is 625, since the layer starts 25
// pixels above the rectangle.
int32_t TBackgroundPainter::LayerHeight(const TAbstractLayer &layer) const {
  return PaintSize.height() - LayerOffset(layer).y();
}

void TBackgroundPainter::Paint() {
  Canvas.save();
  // Scaling comes before the clip, so the clip rectangle and everything the layers draw are in
  // pixels at zoom 1. The clip is intersected with the one the canvas already has, and restore
  // brings back both the old scale and the old clip.
  Canvas.scale(Zoom, Zoom);
  Canvas.setClipRect(QRect(QPoint(0, 0), PaintSize), Qt::IntersectClip);
  for (const auto &layer : Layers)
    layer->Paint(*this);
  Canvas.restore();
}

void TBackgroundPainter::PaintImage(const TBackgroundImage &image, TBackgroundImageKind kind, int transparency,
                                    QPoint origin) {
  if (!image.IsDefined())
    return;
  // Without a resolver the name is used as a path. An empty answer from the resolver ends in a
  // null picture and nothing is drawn.
  const std::string path = ResolvePath ? ResolvePath(image.FileName, kind) : image.FileName;
  const QImage picture = LoadBackgroundPicture(path, image, transparency);
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    return;
  // The tiles are laid out over the content area but only needed inside the paint rectangle, which
  // is why both sizes are passed. Each tile is drawn as the whole picture stretched to the tile's
  // rectangle.
  for (const TTileRect &tile : BackgroundTiles(image, picture.width(), picture.height(), origin.x(), origin.y(),
                                               ContentSize.width(), ContentSize.height(), PaintSize.width(),
                                               PaintSize.height()))
    Canvas.drawImage(QRect(tile.Left, tile.Top, tile.Width, tile.Height), picture);
}

namespace {

// The sub-form records of a form's facts, one a line.
std::vector<std::string> SubFormRecords(project::TBRProjectItem &item) {
  // An item without data or without a header has no records, which callers treat like a form that
  // shows no sub-forms.
  foundation::TXMLIniFile *header = item.Data ? item.Data->GetHeader() : nullptr;
  return header ? NonEmptyLines(header->ReadString("FastLookup", "SubForms", "")) : std::vector<std::string>();
}

// At 96 pixels an inch and 25400 microns an inch, 10000 microns are 37.8 pixels, rounded to 38.
int32_t MicronsToWholePixels(int32_t microns) { return int32_t(std::lround(microns * 96.0 / 25400.0)); }

// Climbs from a form to the one that shows it, and so on outwards. The layers are appended on the
// way back, which puts the outermost form first.
void AddContainerLayers(TBackgroundPainter &painter, project::TBRProject &project, const std::string &name,
                        std::vector<std::string> &visited) {
  // Names already climbed through stop the recursion; without this, two forms that show each other
  // would recurse without end.
  for (const std::string &seen : visited)
    if (rtl::SameText(seen, name))
      return;
  visited.push_back(name);
  TFormPlacement placement;
  if (!FindFormPlacement(project, name, placement))
    return;
  // During the climb nothing has been appended yet, so this finds only form layers the painter
  // held before the call, and keeps a container from being added twice.
  for (const auto &layer : painter.Layers)
    if (auto *form = dynamic_cast<TFormLayer *>(layer.get()); form && rtl::SameText(form->ContainerName, placement.Container))
      return;
  // The container's own containers go in before the container itself: they are painted behind it,
  // and LayerOffset counts on later layers being further in.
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
  // Two passes over the same items: first the forms with an editor, then those without. Within
  // each group the project's order is kept, and the first match wins.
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
      // The size stays 0 by 0 when the container is not a TBRDesignedForm; the placement is still
      // found and its position is valid.
      int32_t width = 0, height = 0;
      if (auto *designed = dynamic_cast<TBRDesignedForm *>(form))
        designed->GetContentSize(width, height);
      placement.Width = MicronsToWholePixels(width);
      placement.Height = MicronsToWholePixels(height);
      return true;
    }
  return false;
}

// The application's layer is added before the form layers, so it is painted behind them and its
// offset includes the shifts of all of them.
void BuildLayers(TBackgroundPainter &painter, project::TBRProject *project, const std::string &documentName,
                 const TBackground *application) {
  if (application && application->IsDefined()) {
    auto layer = std::make_unique<TBackgroundLayer>(*application);
    // The effect is rendered at this width, and the layer's Paint repeats the band when the paint
    // rectangle is wider.
    layer->Width = 2000;
    layer->Height = application->ImageEffectHeight;
    if (project::TVapp *vapp = project ? project->GetVapp() : nullptr)
      if (const foundation::TEffectPixels *band = vapp->RenderEffectBand(layer->Width)) {
        // The pixels are copied row by row into an image of the layer's own, so the layer does not
        // depend on how long the project's band lives.
        QImage picture(band->Width(), band->Height(), QImage::Format_ARGB32);
        for (int y = 0; y < band->Height(); ++y)
          std::copy_n(band->ScanLine(y), band->Width(), reinterpret_cast<QRgb *>(picture.scanLine(y)));
        layer->EffectBand = std::move(picture);
        layer->EffectAtBottom = vapp->EffectBandAtBottom();
      }
    painter.Layers.push_back(std::move(layer));
  }
  std::vector<std::string> visited;
  if (project)
    AddContainerLayers(painter, *project, documentName, visited);
}

// Copies the project's settings field by field into the caller's background. Empty style and
// position texts are skipped, so those fields keep the values the caller's object came with.
bool ApplicationBackground(const project::TBRProject *project, TBackground &background) {
  const project::TVapp *vapp = project ? project->GetVapp() : nullptr;
  if (!vapp)
    return false;
  const project::TBackground &source = *vapp->Background();
  background.SetColorNumber(controls::TColor(source.Color()));
  // No image effect height is carried over here; BuildLayers takes the band itself from the
  // project object.
  background.ImageEffectHeight = 0;
  background.CustomImage.FileName = source.CustomImage();
  if (!source.RepeatStyle().empty())
    background.CustomImage.RepeatStyle = source.RepeatStyle();
  if (!source.XPosition().empty())
    background.CustomImage.XPos = source.XPosition();
  if (!source.YPosition().empty())
    background.CustomImage.YPos = source.YPosition();
  // The texture and glare names carry their own placement.
  SetTextureFileName(background.TextureImage, source.TextureImage(), false);
  background.TextureTransparency = int32_t(source.TextureTransparency());
  SetTextureFileName(background.GlareImage, source.GlareImage(), true);
  background.GlareTransparency = int32_t(source.GlareTransparency());
  return background.IsDefined();
}

// Without a registered service the backgrounds are drawn.
bool DrawBackgroundOption() {
  TBackgroundOption *option = foundation::FindService<TBackgroundOption>();
  return !option || option->DrawBackground();
}

// The result decides how TBandBackgroundPainter works: any colour but clNone is a plain fill,
// clNone asks for the layers.
controls::TColor BandBackgroundColour(const controls::TWebBand &band) {
  const controls::TBRControlImageEffect *effect = band.ImageEffect();
  if (!effect || effect->EffectiveTransformations().FindTransformation("RoundCornersTransform", false))
    return band.Color();
  // A square effect draws the band's whole look: beside it shows what the
  // parent shows.
  return controls::GetParentBackgroundColor(band, band.Color());
}

// The colour and the option are read once here, so a painter serves one painting and does not
// notice later changes. Width and Height are called as TBRControl's own, which are in pixels.
TBandBackgroundPainter::TBandBackgroundPainter(QPainter &canvas, double zoom, const controls::TWebBand &band,
                                               int32_t bandOffset, QSize documentSize)
    : TBackgroundPainter(canvas, zoom,
                         QSize(band.controls::TBRControl::Width(), band.controls::TBRControl::Height()),
                         documentSize),
      Band(band), Colour(BandBackgroundColour(band)), BandOffset(bandOffset), DocumentSize(documentSize),
      DrawBackground(DrawBackgroundOption()) {}

// A band 120 pixels down the document moves each layer up by 120 on the band's canvas: (-10, -20)
// becomes (-10, -140).
QPoint TBandBackgroundPainter::LayerOffset(const TAbstractLayer &layer) const {
  return TBackgroundPainter::LayerOffset(layer) - QPoint(0, BandOffset);
}

// Calls the base class's LayerOffset by name: the override has already taken BandOffset off, and
// the two would cancel out.
int32_t TBandBackgroundPainter::LayerHeight(const TAbstractLayer &layer) const {
  return DocumentSize.height() - TBackgroundPainter::LayerOffset(layer).y() - BandOffset;
}

bool TBandBackgroundPainter::WantsLayers() const {
  return DrawBackground && Colour == controls::clNone;
}

void TBandBackgroundPainter::BuildLayers(project::TBRProject *project, const std::string &documentName,
                                         const TBackground *application) {
  // Layers stays empty in this case, and Paint either fills the colour or does nothing.
  if (!WantsLayers())
    return;
  // The namespace is named because this method hides the free function of the same name.
  gui::BuildLayers(*this, project, documentName, application);
  ContentSize = DocumentSize;
  // Form layers are stored outermost first, so the images are placed in the area of the outermost
  // container. With no form layer the document's size set above stays.
  for (const auto &layer : Layers)
    if (dynamic_cast<const TFormLayer *>(layer.get())) {
      ContentSize = QSize(layer->Width, layer->Height);
      break;
    }
}

void TBandBackgroundPainter::Paint() {
  if (!DrawBackground)
    return;
  // A colour needs no layers, so only the scale is set up here and the base class's Paint, which
  // sets its own, is not reached.
  if (Colour != controls::clNone) {
    Canvas.save();
    Canvas.scale(Zoom, Zoom);
    Canvas.fillRect(QRect(QPoint(0, 0), PaintSize), QtColor(Colour));
    Canvas.restore();
    return;
  }
  TBackgroundPainter::Paint();
}

} // namespace bravel::designers::gui
