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
};

// The form a painted form is shown in: what that form's picture would
// cover. Thumbnails of designed items are not drawn yet, so it paints
// nothing itself; its bounds shift the layers before it.
class TFormLayer : public TAbstractLayer {
public:
  void Paint(TBackgroundPainter &) override {}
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

  // The painted document's offset in the layer's area: the negated sums of
  // Left and Top over this layer and every later one.
  QPoint LayerOffset(const TAbstractLayer &layer) const;
  // The paint rectangle's bottom below the layer's offset.
  int32_t LayerHeight(const TAbstractLayer &layer) const;
  void Paint();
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

} // namespace bravel::designers::gui
