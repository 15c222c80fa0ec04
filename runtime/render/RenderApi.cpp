// The PDF writer and device graphics through the run time's C interface.
#include "runtime/render/Messages.h"
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfFont.h"
#include "runtime/render/PdfPage.h"
#include "runtime/render/SystemGraphics.h"

#include "platform/rtl/SysUtils.h"
#include "runtime/server/ApiGuard.h"
#include "runtime/server/RuntimeApi.h"

#include <stdexcept>
#include <vector>

using namespace bravel::runtime;
using namespace bravel::runtime::render;

namespace {

// Gives C callers plain functions over a PDF document and a decoded picture, both passed as
// untyped pointers. Apart from the two free functions, the work runs in a lambda under Guard or
// GuardValue, and bad arguments are refused there by throwing. DocOf, PageOf and GraphicOf turn
// the pointer back into its object, while Give and GiveText hand results to the caller. A document
// is created, set up, begun, drawn on, ended and freed; a picture has to be loaded before it is
// drawn.
struct TDocHandle {
  TPdfDoc Document;
  // With memory output on, the document holds this string's address, so a handle must stay where
  // it was allocated.
  std::string Memory;
};

// Null is the only bad pointer caught here; the cast is valid just for a pointer that
// brv_pdf_create returned and brv_pdf_free has not yet deleted.
TDocHandle &DocOf(void *document) {
  if (!document)
    throw std::invalid_argument("No PDF document");
  return *static_cast<TDocHandle *>(document);
}

TPdfPage &PageOf(void *document) { return DocOf(document).Document.Page(); }

TDeviceGraphic &GraphicOf(void *graphic) {
  if (!graphic)
    throw std::invalid_argument("No graphic");
  return *static_cast<TDeviceGraphic *>(graphic);
}

template <typename TValue> void Give(TValue *target, TValue value) {
  if (!target)
    throw std::invalid_argument("No place for the result");
  *target = value;
}

} // namespace

// The folder applies to the whole process, not to one document. It needs its trailing separator:
// /out/reports with the file name b.pdf writes /out/b.pdf, while /out/reports/ writes
// /out/reports/b.pdf.
extern "C" int brv_pdf_set_default_folder(const char *folder, size_t length) {
  return Guard([&] {
    SetPdfDefaultFolder(Arg(folder, length));
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_source_charset(const char *charset, size_t length) {
  return Guard([&] {
    SetPdfSourceCharset(Arg(charset, length));
    return BRV_OK;
  });
}

extern "C" void *brv_pdf_create(void) {
  return GuardValue<void *>(nullptr, [] { return static_cast<void *>(new TDocHandle); });
}

// A null pointer does nothing, since delete ignores it. The memory output is lost with the handle.
extern "C" void brv_pdf_free(void *document) { delete static_cast<TDocHandle *>(document); }

extern "C" int brv_pdf_set_units(void *document, int units) {
  return Guard([&] {
    // Tested before the cast to a byte: 256 would otherwise turn into 0 and pass as points.
    if (units != 0 && units != 1)
      throw std::invalid_argument("Units are 0 (points) or 1 (tenths of a millimetre)");
    DocOf(document).Document.SetUnits(uint8_t(units));
    return BRV_OK;
  });
}

// The size is in the document's current units, and switching units later converts it: 2103 tenths
// of a millimetre become 2103 × 72 / 254 = 596 points. Both sides are tested before either is
// stored, so a refused call keeps the old size.
extern "C" int brv_pdf_set_page_size(void *document, int32_t width, int32_t height) {
  return Guard([&] {
    if (width <= 0 || height <= 0)
      throw std::invalid_argument("The page size must be positive");
    TPdfDoc &doc = DocOf(document).Document;
    doc.PageWidth = width;
    doc.PageHeight = height;
    return BRV_OK;
  });
}

extern "C" int brv_pdf_get_page_size(void *document, int32_t *width, int32_t *height) {
  return Guard([&] {
    TPdfDoc &doc = DocOf(document).Document;
    Give(width, doc.PageWidth);
    Give(height, doc.PageHeight);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_file_name(void *document, const char *name, size_t length) {
  return Guard([&] {
    DocOf(document).Document.SetFileName(Arg(name, length));
    return BRV_OK;
  });
}

// Once a document has been written, this gives the path that was used and not the name that was
// set: an empty name comes back as File.pdf in the default folder.
extern "C" int brv_pdf_file_name(void *document, char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(DocOf(document).Document.FileName(), out, outLength);
    return BRV_OK;
  });
}

// Nonzero sends the PDF to the handle's string, zero to a file. The choice has to be made before
// brv_pdf_begin, where the output starts.
extern "C" int brv_pdf_set_memory_output(void *document, int memory) {
  return Guard([&] {
    TDocHandle &handle = DocOf(document);
    handle.Document.SetMemoryStream(memory ? &handle.Memory : nullptr);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_info(void *document, int which, const char *text, size_t length) {
  return Guard([&] {
    TPdfDoc &doc = DocOf(document).Document;
    // The position in this array is the caller's index: 0 title, 1 subject, 2 author, 3 keywords.
    // Reordering it would silently swap entries for existing callers, even though the writer
    // itself puts the author before the subject.
    std::string *fields[] = {&doc.Title, &doc.Subject, &doc.Author, &doc.Keywords};
    if (which < 0 || which > 3)
      throw std::invalid_argument("Unknown information entry");
    *fields[which] = Arg(text, length);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_embed_fonts(void *document, int embed) {
  return Guard([&] {
    DocOf(document).Document.EmbedFonts = embed != 0;
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_compression(void *document, int compression) {
  return Guard([&] {
    if (compression != 0 && compression != 1)
      throw std::invalid_argument("Compression is 0 (ASCII85) or 1 (zlib and ASCII85)");
    DocOf(document).Document.Compression = uint8_t(compression);
    return BRV_OK;
  });
}

// With file output, a name that cannot be created fails here and not at the end. A document that
// has ended may be begun again, and its memory output then starts over.
extern "C" int brv_pdf_begin(void *document) {
  return Guard([&] {
    DocOf(document).Document.BeginDoc();
    return BRV_OK;
  });
}

extern "C" int brv_pdf_new_page(void *document) {
  return Guard([&] {
    DocOf(document).Document.NewPage();
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_page_order(void *document, const int32_t *order, int count) {
  return Guard([&] {
    // Null is accepted with a count of 0, which makes an empty order, since null plus 0 is a valid
    // range.
    if (count < 0 || (count > 0 && !order))
      throw std::invalid_argument("No page order");
    DocOf(document).Document.SetPageOrder(std::vector<int>(order, order + count));
    return BRV_OK;
  });
}

// Works once for each begin: a second call in a row is refused.
extern "C" int brv_pdf_end(void *document) {
  return Guard([&] {
    DocOf(document).Document.EndDoc();
    return BRV_OK;
  });
}

extern "C" int brv_pdf_output(void *document, char **out, size_t *outLength) {
  return Guard([&] {
    TDocHandle &handle = DocOf(document);
    // With file output the handle's string does not hold the document, so the call is refused
    // instead of answered with old or empty text.
    if (!handle.Document.HasMemoryStream())
      throw std::invalid_argument("The document is written to a file");
    GiveText(handle.Memory, out, outLength);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_pen(void *document, int32_t color, int32_t width, int32_t style) {
  return Guard([&] {
    TPdfPage &page = PageOf(document);
    page.PenColor = color;
    page.PenWidth = width;
    page.PenStyle = style;
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_brush(void *document, int32_t color, int32_t style) {
  return Guard([&] {
    TPdfPage &page = PageOf(document);
    page.BrushColor = color;
    page.BrushStyle = style;
    return BRV_OK;
  });
}

extern "C" int brv_pdf_set_font(void *document, const char *name, size_t length, int32_t size, int32_t color,
                                int32_t style) {
  return Guard([&] {
    // Tested first, so a bad size leaves the page's font as it was.
    if (size <= 0)
      throw std::invalid_argument(messages::Filled(messages::BadFontSize, {std::to_string(size)}));
    TPdfDoc &doc = DocOf(document).Document;
    TPdfPage &page = doc.Page();
    const std::string_view face = Arg(name, length);
    // A face that is not installed would go into the document under its own
    // name and be drawn with whatever face the reader picks: the default
    // face takes its place, and the caller is told (1).
    bool known = face.empty() || PdfFontManager().IsInstalledFace(face);
    // The document's standard fonts count as known even when they are not installed.
    for (const std::string &standard : doc.StandardFonts)
      known = known || bravel::rtl::SameText(standard, face);
    page.FontName = known ? std::string(face) : std::string(TPdfDoc::DefaultFace);
    page.FontSize = size;
    page.FontColor = color;
    page.FontStyle = style;
    // 1 is not a failure: the font has been set, with the default face in place of the one asked
    // for.
    return known ? BRV_OK : 1;
  });
}

extern "C" int brv_pdf_fill_rect(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Guard([&] {
    PageOf(document).FillRect({left, top, right, bottom});
    return BRV_OK;
  });
}

extern "C" int brv_pdf_rectangle(void *document, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return Guard([&] {
    PageOf(document).Rectangle(x1, y1, x2, y2);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_clip_rect(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Guard([&] {
    PageOf(document).ClipRect({left, top, right, bottom});
    return BRV_OK;
  });
}

extern "C" int brv_pdf_unclip(void *document) {
  return Guard([&] {
    PageOf(document).Unclip();
    return BRV_OK;
  });
}

extern "C" int brv_pdf_move_to(void *document, int32_t x, int32_t y) {
  return Guard([&] {
    PageOf(document).MoveTo(x, y);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_line_to(void *document, int32_t x, int32_t y) {
  return Guard([&] {
    PageOf(document).LineTo(x, y);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_polyline(void *document, const int32_t *points, int count) {
  return Guard([&] {
    if (count > 0 && !points)
      throw std::invalid_argument("No points");
    std::vector<TPdfPoint> list;
    // The integers come in x, y pairs, so 3 points take 6 of them; Polyline is then handed 2, the
    // index of the last point.
    for (int i = 0; i < count; ++i)
      list.push_back({points[2 * i], points[2 * i + 1]});
    PageOf(document).Polyline(list.data(), count - 1);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_text_out(void *document, int32_t x, int32_t y, const char *text, size_t length) {
  return Guard([&] {
    PageOf(document).TextOut(x, y, Arg(text, length));
    return BRV_OK;
  });
}

extern "C" int brv_pdf_text_rect(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 const char *text, size_t length, int horizontal, int vertical, int wrap, int clip) {
  return Guard([&] {
    PageOf(document).TextRect({left, top, right, bottom}, Arg(text, length), horizontal, vertical, wrap != 0,
                               clip != 0);
    return BRV_OK;
  });
}

extern "C" int brv_pdf_draw_image(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  void *graphic) {
  return Guard([&] {
    const TDeviceGraphic &picture = GraphicOf(graphic);
    PageOf(document).DrawImage({left, top, right, bottom}, picture.Width(), picture.Height(), picture);
    return BRV_OK;
  });
}

// Measures with the font of the current page, so brv_pdf_set_font comes first. The selector is 0
// for width, 1 for height, 2 for the ascent, which ignores the text, and 3 or 4 for the height of
// text wrapped to width; those two differ only in the flag passed on.
extern "C" int brv_pdf_measure(void *document, int what, const char *text, size_t length, int32_t width,
                               int32_t *value) {
  return Guard([&] {
    TPdfPage &page = PageOf(document);
    const std::string_view argument = Arg(text, length);
    switch (what) {
    case 0:
      Give(value, page.TextWidth(argument));
      break;
    case 1:
      Give(value, page.TextHeight(argument));
      break;
    case 2:
      Give(value, page.TextAscent());
      break;
    case 3:
      Give(value, page.WrappedTextHeight(argument, width, true));
      break;
    case 4:
      Give(value, page.WrappedTextHeight(argument, width, false));
      break;
    default:
      throw std::invalid_argument("Unknown measure");
    }
    return BRV_OK;
  });
}

extern "C" void *brv_graphic_create(void) {
  return GuardValue<void *>(nullptr, [] { return static_cast<void *>(new TDeviceGraphic); });
}

extern "C" void brv_graphic_free(void *graphic) { delete static_cast<TDeviceGraphic *>(graphic); }

extern "C" int brv_graphic_load(void *graphic, const void *data, size_t length, const char *type, size_t typeLength) {
  return Guard([&] {
    TDeviceGraphic &picture = GraphicOf(graphic);
    // A picture refused for its size does not throw here but leaves a reason in LoadError, which
    // is then turned into a failure. Data that merely does not decode gives no reason, so the call
    // succeeds and the picture stays empty, with a width of 0 in brv_graphic_info.
    picture.LoadFromStream(Arg(static_cast<const char *>(data), length), Arg(type, typeLength));
    if (!picture.LoadError.empty())
      throw std::invalid_argument(picture.LoadError);
    return BRV_OK;
  });
}

extern "C" int brv_graphic_info(void *graphic, int32_t *width, int32_t *height, int *hasAlpha) {
  return Guard([&] {
    const TDeviceGraphic &picture = GraphicOf(graphic);
    Give(width, picture.Width());
    Give(height, picture.Height());
    Give(hasAlpha, picture.HasAlpha ? 1 : 0);
    return BRV_OK;
  });
}

extern "C" int brv_detect_image_type(const void *data, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(DetectImageType(Arg(static_cast<const char *>(data), length)), out, outLength);
    return BRV_OK;
  });
}
