// Painting backgrounds at design time: a stack of layers, each a background
// (colour, picture, texture and glare) offset by where the painted document
// sits inside the documents around it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QSize>

#include "designers/Background.h"

class QPainter;

namespace bravel::project {
class TBRProject;
}

namespace bravel::controls {
class TWebBand;
}

namespace bravel::designers::gui {

class TBackgroundPainter;

// Bounds in pixels at zoom 1: where the painted document sits in the
// layer's area (Left, Top) and the area's size.
class TAbstractLayer {
public:
  virtual ~TAbstractLayer() = default;
  virtual void Paint(TBackgroundPainter &painter) = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// One background: its colour over the paint rectangle, then the picture,
// the texture and the glare.
class TBackgroundLayer : public TAbstractLayer {
public:
  explicit TBackgroundLayer(TBackground background) : Background(std::move(background)) {}
  void Paint(TBackgroundPainter &painter) override;
  TBackground Background;
  // The application's background effect as a band over the colour, at the
  // top or at the bottom; none when null.
  QImage EffectBand;
  bool EffectAtBottom = false;
};

// The form a painted form is shown in: the container's thumbnail (its live
// surface while open, else its saved picture) at the layer's offset; its
// bounds shift the layers before it.
class TFormLayer : public TAbstractLayer {
public:
  void Paint(TBackgroundPainter &painter) override;
  std::string ContainerName, SubFormName;
};

// The kinds of background image a file name is looked up for.
enum class TBackgroundImageKind : uint8_t { Custom, Texture, Glare };

// The file of a background image's name: a full path as it is; a custom
// picture in the resource folder; a texture or glare, with the extension
// ".png", in the environment's Backgrounds/Textures or Backgrounds/Glares
// folder (below systemFolder).
std::string BackgroundImageFile(const std::string &name, TBackgroundImageKind kind, const std::string &resourceFolder,
                                const std::string &systemFolder);

// A picture as it is painted: a one-pixel column repeated horizontally (or
// row repeated vertically) widened to 16 by copying it; with a
// transparency of 0 to 100 (textures and glares) every alpha scaled by it
// and the colours premultiplied. A null image when the file does not read.
QImage LoadBackgroundPicture(const std::string &path, const TBackgroundImage &image, int transparency = -1);

// Paints its layers in order onto a canvas whose origin is the painted
// document's top-left corner, at the zoom. Main thread.
class TBackgroundPainter {
public:
  TBackgroundPainter(QPainter &canvas, double zoom, QSize paintSize, QSize contentSize);
  virtual ~TBackgroundPainter() = default;

  // The painted document's offset in the layer's area: the negated sums of
  // Left and Top over this layer and every later one.
  virtual QPoint LayerOffset(const TAbstractLayer &layer) const;
  // The paint rectangle's bottom below the layer's offset.
  virtual int32_t LayerHeight(const TAbstractLayer &layer) const;
  // Every layer in order, clipped to the paint rectangle.
  virtual void Paint();
  // The image's tiles placed in the content area from origin, clipped to
  // the paint rectangle.
  void PaintImage(const TBackgroundImage &image, TBackgroundImageKind kind, int transparency, QPoint origin);

  std::vector<std::unique_ptr<TAbstractLayer>> Layers;
  QPainter &Canvas;
  double Zoom;
  // Pixels at zoom 1.
  QSize PaintSize, ContentSize;
  // The file of an image name (the environment's folders for textures and
  // glares); empty when there is none. Without it names are paths.
  std::function<std::string(const std::string &name, TBackgroundImageKind kind)> ResolvePath;
  // Where form layers find their containers; none: they paint nothing.
  project::TBRProject *Project = nullptr;
};

// Where a form is shown inside another: the container form, its sub-form
// control, the sub-form's position and the container's content size, in
// pixels.
struct TFormPlacement {
  std::string Container, SubForm;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// The first sub-form record, over the project's forms (open ones first),
// that shows formName (any case); false when none does.
bool FindFormPlacement(project::TBRProject &project, const std::string &formName, TFormPlacement &placement);

// The layers behind a document: the application's background (when given
// and defined), then one form layer for every form the document is shown
// in, outermost first. A form met again ends the walk (forms shown in each
// other).
void BuildLayers(TBackgroundPainter &painter, project::TBRProject *project, const std::string &documentName,
                 const TBackground *application);

// The open project's application background as the painters take it; false
// without a project object or when it is not defined.
bool ApplicationBackground(const project::TBRProject *project, TBackground &background);

// The environment's "Display Background" option, asked each time bands
// paint; the program's start-up registers it (foundation/ServiceRegistry.h).
class TBackgroundOption {
public:
  virtual ~TBackgroundOption() = default;
  virtual bool DrawBackground() = 0;
};
// The registered option; on without one.
bool DrawBackgroundOption();

// The colour a band's background is filled with: its own while it has no
// image effect or one with round corners, else what its parent shows (the
// parent's colour when the band has none); clNone lets the layers show.
controls::TColor BandBackgroundColour(const controls::TWebBand &band);

// One band of a form or report: its colour, or the document's layers
// offset by where the band lies in the document (BandOffset, pixels), in
// the band's own rectangle (0, 0 and the band's size). The layers are
// painted only with the "Display Background" option on, no colour of the
// band's own.
class TBandBackgroundPainter : public TBackgroundPainter {
public:
  // documentSize: the band's document in pixels.
  TBandBackgroundPainter(QPainter &canvas, double zoom, const controls::TWebBand &band, int32_t bandOffset,
                         QSize documentSize);
  QPoint LayerOffset(const TAbstractLayer &layer) const override;
  int32_t LayerHeight(const TAbstractLayer &layer) const override;
  // The layers of the document when they are to be painted (see above);
  // the content is the first form layer's area, else the document.
  void BuildLayers(project::TBRProject *project, const std::string &documentName, const TBackground *application);
  // With the option on: the colour over the band, else the layers. With
  // it off nothing (the band shows its own look).
  void Paint() override;
  bool WantsLayers() const;

  const controls::TWebBand &Band;
  controls::TColor Colour;
  int32_t BandOffset;
  QSize DocumentSize;
  bool DrawBackground;
};

} // namespace bravel::designers::gui
