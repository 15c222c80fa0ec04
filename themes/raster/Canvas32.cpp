// Device-context drawing on cairo: the bitmap's own pixels are the surface.
#include "themes/raster/Canvas32.h"

#include <cairo.h>

#include <cmath>

namespace bravel::themes::raster {

// Draws pen and brush shapes through a cairo context whose surface is the bitmap's own memory, so
// no copy back is needed. Outside a recorded path a shape is built as a cairo path and painted at
// once; between BeginPath and EndPath the same calls only add to that path. FPos holds the current
// position in whole pixels, and 0.5 is added for cairo so that lines run through pixel centres.
// Both uses share one cairo path, so FillPath belongs right after EndPath, before direct drawing
// uses the path up.
struct TCanvas32::TCairo {
  cairo_surface_t *Surface = nullptr;
  cairo_t *Context = nullptr;
  ~TCairo() {
    if (Context)
      cairo_destroy(Context);
    if (Surface) {
      cairo_surface_flush(Surface);
      cairo_surface_destroy(Surface);
    }
  }
};

namespace {

// The colour's own alpha is dropped: a half transparent pen still paints opaque pixels.
void SetColor(cairo_t *cr, TColor32 c) {
  cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, 1.0);
}

// The angle of a point seen from the centre of an ellipse, in the ellipse's
// own (unit circle) coordinates.
double EllipseAngle(double cx, double cy, double rx, double ry, double x, double y) {
  // Dividing by the radii gives the angle cairo_arc needs on a scaled unit circle: with radii 4
  // and 2, the offset (4, 2) is 45 degrees, not 27. The 1 avoids a division by zero.
  return std::atan2((y - cy) / (ry > 0 ? ry : 1), (x - cx) / (rx > 0 ? rx : 1));
}

} // namespace

TCanvas32::TCanvas32(TBitmap32 &bitmap) : FBitmap(bitmap), FCairo(std::make_unique<TCairo>()) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w > 0 && h > 0) {
    // The surface keeps this raw pointer, so the bitmap's storage must stay in place while the
    // canvas exists.
    FCairo->Surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(bitmap.Bits()),
                                                          CAIRO_FORMAT_ARGB32, w, h, w * 4);
  } else {
    // An empty bitmap has no memory to wrap; a private pixel keeps the context valid.
    FCairo->Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  }
  FCairo->Context = cairo_create(FCairo->Surface);
  cairo_set_antialias(FCairo->Context, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(FCairo->Context, CAIRO_FILL_RULE_WINDING);
}

TCanvas32::~TCanvas32() = default;

void TCanvas32::ApplyPen() {
  cairo_t *cr = FCairo->Context;
  SetColor(cr, Pen.Color);
  const double w = Pen.Width < 1 ? 1.0 : double(Pen.Width);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  switch (Pen.Style) {
  case TPenStyle::psSolid:
  case TPenStyle::psClear:
    // Dashes stay set in the context between strokes, so a solid pen has to switch them off.
    cairo_set_dash(cr, nullptr, 0, 0);
    return;
  case TPenStyle::psDash: {
    const double dashes[] = {3 * w, w};
    cairo_set_dash(cr, dashes, 2, 0);
    return;
  }
  case TPenStyle::psDot: {
    const double dots[] = {w, w};
    cairo_set_dash(cr, dots, 2, 0);
    return;
  }
  }
}

void TCanvas32::StrokeNow() {
  cairo_t *cr = FCairo->Context;
  if (Pen.Style == TPenStyle::psClear) {
    // Without this the undrawn path would remain and be painted with the next stroke.
    cairo_new_path(cr);
    return;
  }
  ApplyPen();
  cairo_stroke(cr);
}

void TCanvas32::FillNow(const TBrush &brush) {
  cairo_t *cr = FCairo->Context;
  if (brush.Clear)
    return;
  SetColor(cr, brush.Color);
  cairo_fill_preserve(cr);
}

void TCanvas32::MoveTo(int x, int y) {
  FPos = {x, y};
  if (FInPath)
    cairo_move_to(FCairo->Context, x + 0.5, y + 0.5);
}

void TCanvas32::LineTo(int x, int y) {
  cairo_t *cr = FCairo->Context;
  if (!FInPath)
    cairo_move_to(cr, FPos.X + 0.5, FPos.Y + 0.5);
  else if (!cairo_has_current_point(cr))
    cairo_move_to(cr, FPos.X + 0.5, FPos.Y + 0.5);
  cairo_line_to(cr, x + 0.5, y + 0.5);
  FPos = {x, y};
  if (!FInPath)
    StrokeNow();
}

void TCanvas32::ArcTo(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY) {
  cairo_t *cr = FCairo->Context;
  // The ellipse through the pixel centres of its box.
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left - 1) / 2.0, ry = (bottom - top - 1) / 2.0;
  double a0 = EllipseAngle(cx, cy, rx, ry, startX, startY);
  double a1 = EllipseAngle(cx, cy, rx, ry, endX, endY);
  // Growing angles run clockwise because y points down. Equal radials gain a full turn and so give
  // the whole ellipse.
  if (a1 <= a0)
    a1 += 2 * M_PI;
  if (!FInPath || !cairo_has_current_point(cr))
    cairo_move_to(cr, FPos.X + 0.5, FPos.Y + 0.5);
  const double px = cx + rx * std::cos(a0), py = cy + ry * std::sin(a0);
  cairo_line_to(cr, px, py);
  // A box one pixel wide or high has a zero radius, which would make the matrix singular; only the
  // line to the start point is drawn.
  if (rx > 0 && ry > 0) {
    // A matrix kept aside rather than a saved state: no state allocation.
    cairo_matrix_t kept;
    cairo_get_matrix(cr, &kept);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    // Restored before the stroke, or the pen width would be scaled too, and before the position is
    // read back in pixels.
    cairo_set_matrix(cr, &kept);
  }
  double ex = 0, ey = 0;
  cairo_get_current_point(cr, &ex, &ey);
  FPos = {int(std::lround(ex - 0.5)), int(std::lround(ey - 0.5))};
  if (!FInPath)
    StrokeNow();
}

void TCanvas32::PolyBezierTo(const std::vector<TPoint> &points) {
  cairo_t *cr = FCairo->Context;
  if (!FInPath || !cairo_has_current_point(cr))
    cairo_move_to(cr, FPos.X + 0.5, FPos.Y + 0.5);
  // An incomplete last group is ignored: of seven points, six make two curves.
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    cairo_curve_to(cr, points[i].X + 0.5, points[i].Y + 0.5, points[i + 1].X + 0.5, points[i + 1].Y + 0.5,
                   points[i + 2].X + 0.5, points[i + 2].Y + 0.5);
    FPos = points[i + 2];
  }
  if (!FInPath)
    StrokeNow();
}

void TCanvas32::Rectangle(int left, int top, int right, int bottom) {
  cairo_t *cr = FCairo->Context;
  if (right <= left || bottom <= top)
    return;
  if (FInPath) {
    cairo_rectangle(cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    return;
  }
  cairo_new_path(cr);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  FillNow(Brush);
  cairo_new_path(cr);
  if (Pen.Style == TPenStyle::psClear)
    return;
  // For a box from 2 to 7 the outline runs from 2.5 to 6.5, so a pen of width 1 covers pixels 2 to
  // 6.
  cairo_rectangle(cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
  StrokeNow();
}

void TCanvas32::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  cairo_t *cr = FCairo->Context;
  if (right <= left || bottom <= top)
    return;
  const double l = left + 0.5, t = top + 0.5, r = right - 0.5, b = bottom - 0.5;
  const double rx = std::min(double(ellipseWidth) / 2, (r - l) / 2), ry = std::min(double(ellipseHeight) / 2, (b - t) / 2);
  auto corner = [&](double cx, double cy, double a0, double a1) {
    cairo_matrix_t kept;
    cairo_get_matrix(cr, &kept);
    cairo_translate(cr, cx, cy);
    // The tiny scale stands in for a zero radius, which would put the context into an error state.
    cairo_scale(cr, rx > 0 ? rx : 1e-6, ry > 0 ? ry : 1e-6);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_set_matrix(cr, &kept);
  };
  if (!FInPath)
    cairo_new_path(cr);
  // No line may lead in from an earlier point; after that cairo_arc joins the corners with the
  // straight sides.
  cairo_new_sub_path(cr);
  corner(r - rx, t + ry, -M_PI / 2, 0);
  corner(r - rx, b - ry, 0, M_PI / 2);
  corner(l + rx, b - ry, M_PI / 2, M_PI);
  corner(l + rx, t + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  if (FInPath)
    return;
  FillNow(Brush);
  StrokeNow();
}

void TCanvas32::BeginPath() {
  cairo_new_path(FCairo->Context);
  FInPath = true;
  FPathDone = false;
}

void TCanvas32::EndPath() {
  if (!FInPath)
    return;
  cairo_close_path(FCairo->Context);
  FInPath = false;
  FPathDone = true;
}

void TCanvas32::FillPath() {
  cairo_t *cr = FCairo->Context;
  if (FPathDone && !Brush.Clear) {
    SetColor(cr, Brush.Color);
    cairo_fill(cr);
  }
  // Dropped even when nothing was filled, so the outline cannot leak into later drawing.
  cairo_new_path(cr);
  FPathDone = false;
}

} // namespace bravel::themes::raster
