// Writes a demo PDF through the run time's C interface with every drawing
// operation, font case and picture kind, or (--pictures) the sample pictures
// it draws, as files.
//
//   bravel_pdfdemo <file.pdf>
//   bravel_pdfdemo --pictures <folder>
#include "runtime/server/RuntimeApi.h"

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The runtime's text is printed with its length as the limit, so it needs no closing zero, and a
// null pointer prints as nothing. std::exit skips the destructors of locals, so a failure after
// main has built its TDemo ends the process without brv_pdf_free.
[[noreturn]] void Fail(const std::string &what) {
  size_t length = 0;
  const char *text = brv_last_error(&length);
  std::fprintf(stderr, "pdfdemo: %s: %.*s\n", what.c_str(), int(length), text ? text : "");
  std::exit(1);
}

// Wraps the runtime calls that report a status, so the first one that is not BRV_OK ends the run
// and names the step in the message.
void Check(int result, const std::string &what) {
  if (result != BRV_OK)
    Fail(what);
}

// Both sizes must stay above 1, since Pixel divides by Width - 1 and Height - 1. Gif also counts
// on 48 being 8 bands of 6 columns.
constexpr int Width = 48, Height = 32;

// Red to blue across, dark to light down; the alpha fades in from the left.
void Pixel(int x, int y, uint8_t &red, uint8_t &green, uint8_t &blue, uint8_t &alpha) {
  // Multiplying before dividing keeps the integer steps fine. At x = 24, 24 * 255 / 47 is 130, so
  // red is 125 and blue and alpha are 130; at x = 47 red reaches 0 and blue 255 exactly.
  red = uint8_t(255 - x * 255 / (Width - 1));
  blue = uint8_t(x * 255 / (Width - 1));
  green = uint8_t(y * 255 / (Height - 1));
  alpha = uint8_t(x * 255 / (Width - 1));
}

// Appends the lowest byte first, the order BMP headers use, whatever the byte order of the
// machine: 4662 (0x1236) becomes 36 12 00 00.
void Put32(std::string &target, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    target += char((value >> (8 * i)) & 0xFF);
}

// A BMP file of the given depth: 24 bits, or a palette of 2, 16 or 256 grey
// and colour steps for 1, 4 and 8 bits.
std::string Bitmap(int bits) {
  // Zero colours at 24 bits means that no palette is written and the pixel data follows the
  // headers directly.
  const int colors = bits <= 8 ? 1 << bits : 0;
  // BMP rows are padded to a multiple of 4 bytes. With 48 pixels, 1 bit gives 48 bits, rounded up
  // to 8 bytes; 24 bits gives 144 bytes, which needs no padding.
  const size_t stride = (size_t(Width) * size_t(bits) + 31) / 32 * 4;
  // The pixels start after the 14 byte file header, the 40 byte info header and 4 bytes for each
  // palette entry: 54 at 24 bits, 1078 at 8 bits.
  const size_t offset = 54 + size_t(colors) * 4;
  std::string file = "BM";
  Put32(file, uint32_t(offset + stride * Height));
  Put32(file, 0);
  Put32(file, uint32_t(offset));
  Put32(file, 40);
  Put32(file, Width);
  Put32(file, Height);
  file += char(1);
  file += char(0);
  file += char(bits);
  file += char(0);
  // Zero is valid in all six remaining header fields: no compression, an image size that may be
  // left out for such data, no resolution, and a full palette of 2 to the power of the depth.
  for (int i = 0; i < 6; ++i)
    Put32(file, 0);
  for (int i = 0; i < colors; ++i) {
    const int step = colors > 1 ? i * 255 / (colors - 1) : 0;
    file += char(255 - step); // blue
    file += char(step / 2);   // green
    file += char(step);       // red
    file += char(0);
  }
  // A positive height in the header means that rows are stored from the bottom up, so the last row
  // is written first.
  for (int row = Height - 1; row >= 0; --row) {
    // The zero fill matters twice: it supplies the padding bytes, and the packed depths OR their
    // bits into it.
    std::string line(stride, '\0');
    for (int x = 0; x < Width; ++x) {
      uint8_t r, g, b, a;
      Pixel(x, row, r, g, b, a);
      if (bits == 24) {
        line[size_t(x) * 3] = char(b);
        line[size_t(x) * 3 + 1] = char(g);
        line[size_t(x) * 3 + 2] = char(r);
        continue;
      }
      // The largest x + row is 47 + 31 = 78, the same as the divisor, so the index runs from 0 to
      // colors - 1 and cannot leave the palette.
      const int index = (x + row) * (colors - 1) / (Width + Height - 2);
      const size_t bit = size_t(x) * size_t(bits);
      // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 0 is shifted by 4 and
      // x = 1 by 0, so both share byte 0; at 8 bits the shift is 0 for every pixel.
      line[bit / 8] = char(uint8_t(line[bit / 8]) | uint8_t(index << (8 - bits - int(bit % 8))));
    }
    file += line;
  }
  return file;
}

// Uses libpng's simplified interface, which rejects an image whose version field is not set. The
// row stride of 0 passed below means rows packed without gaps, as the pixels vector holds them.
std::string Png(bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = Width;
  image.height = Height;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const int channels = alpha ? 4 : 3;
  std::vector<uint8_t> pixels(size_t(Width) * Height * size_t(channels));
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      uint8_t *p = &pixels[(size_t(y) * Width + size_t(x)) * size_t(channels)];
      // Alpha goes through a local, because with three channels p[3] is the next pixel's red, or
      // lies past the end of the vector for the last pixel.
      uint8_t a;
      Pixel(x, y, p[0], p[1], p[2], a);
      if (alpha)
        p[3] = a;
    }
  png_alloc_size_t size = 0;
  // With no target buffer this call just reports the size needed. The second call encodes into a
  // string of that size and sets size to the bytes really written, to which the string is then
  // cut.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string file(size, '\0');
  if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr))
    Fail("png encoding");
  file.resize(size);
  return file;
}

std::string Jpeg() {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so no result is checked here.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer lets libjpeg allocate and grow the memory itself. The pointer and
  // size are final once jpeg_finish_compress has run, and the caller must free the buffer, as
  // jpeg_destroy_compress leaves it alone.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = Width;
  info.image_height = Height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so it is set first, and the quality afterwards
  // so that the defaults do not replace it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> line(size_t(Width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < Width; ++x) {
      uint8_t a;
      Pixel(x, int(info.next_scanline), line[size_t(x) * 3], line[size_t(x) * 3 + 1], line[size_t(x) * 3 + 2], a);
    }
    JSAMPROW row = line.data();
    // Each call advances next_scanline, which both ends the loop and gives Pixel its y.
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string file(reinterpret_cast<const char *>(buffer), size);
  std::free(buffer);
  return file;
}

// Output callback for giflib: UserData is the string handed to EGifOpen, which must outlive the
// GIF handle. Returning less than length would count as a write error.
extern "C" int GifWrite(GifFileType *file, const GifByteType *bytes, int length) {
  static_cast<std::string *>(file->UserData)->append(reinterpret_cast<const char *>(bytes), size_t(length));
  return length;
}

// Eight colours in bands, colour 0 transparent.
std::string Gif() {
  std::string file;
  int error = 0;
  GifFileType *gif = EGifOpen(&file, GifWrite, &error);
  if (!gif)
    Fail("gif encoding");
  // Selects GIF89a, the version that has the graphics control extension used for transparency.
  EGifSetGifVersion(gif, true);
  GifColorType colors[8];
  for (int i = 0; i < 8; ++i)
    colors[i] = {GifByteType(i & 1 ? 255 : 0), GifByteType(i & 2 ? 255 : 0), GifByteType(i & 4 ? 255 : 0)};
  ColorMapObject *map = GifMakeMapObject(8, colors);
  EGifPutScreenDesc(gif, Width, Height, 8, 0, map);
  GraphicsControlBlock control{};
  control.TransparentColor = 0;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  // A graphics control block applies to the image that follows it, so it has to come before the
  // image descriptor.
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  EGifPutImageDesc(gif, 0, 0, Width, Height, false, nullptr);
  std::vector<GifPixelType> line(Width);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x)
      line[size_t(x)] = GifPixelType((x / 6) % 8);
    EGifPutLine(gif, line.data(), Width);
  }
  // Closing writes the end of the GIF through GifWrite, so the string is complete after this call.
  // The colour map is still ours to free, since giflib works on its own copy.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return file;
}

// The keys serve as file names in WritePictures and as lookup names in PicturePage, which also
// takes the picture type from the extension. A renamed entry must be changed there too, or
// pictures.at throws.
std::map<std::string, std::string> Pictures() {
  return {{"sample24.bmp", Bitmap(24)}, {"sample8.bmp", Bitmap(8)}, {"sample4.bmp", Bitmap(4)},
          {"sample1.bmp", Bitmap(1)},   {"sample.jpg", Jpeg()},     {"sample.gif", Gif()},
          {"alpha.png", Png(true)},     {"opaque.png", Png(false)}};
}

// Owns the document handle from construction to destruction. It is passed by reference, since a
// copy would free the same handle twice.
struct TDemo {
  void *Doc = brv_pdf_create();
  ~TDemo() { brv_pdf_free(Doc); }

  void Font(const std::string &name, int size, int color, int style) {
    Check(brv_pdf_set_font(Doc, name.data(), name.size(), size, color, style), "font");
  }
  void Text(int x, int y, const std::string &text) {
    Check(brv_pdf_text_out(Doc, x, y, text.data(), text.size()), "text " + text);
  }
  void Box(int l, int t, int r, int b, const std::string &text, int horizontal, int vertical, int wrap, int clip) {
    Check(brv_pdf_text_rect(Doc, l, t, r, b, text.data(), text.size(), horizontal, vertical, wrap, clip), "text box");
  }
};

void DrawingPage(TDemo &demo) {
  void *doc = demo.Doc;
  demo.Font("Arial", 18, 0x000000, 1);
  demo.Text(150, 100, "Drawing operations");
  // Pens: solid, dashed, none (nothing drawn), wide, system colour.
  const int pens[][3] = {{0x0000FF, 1, 0}, {0x008000, 3, 1}, {0x000000, 2, 5}, {0xFF0000, 10, 0}, {-2147483640, 4, 0}};
  int y = 250;
  // Each row holds the colour, width and style passed to brv_pdf_set_pen; style 1 is the dashed
  // line and 5 the pen that draws nothing, which PicturePage uses again.
  for (const auto &pen : pens) {
    Check(brv_pdf_set_pen(doc, pen[0], pen[1], pen[2]), "pen");
    Check(brv_pdf_move_to(doc, 150, y), "move");
    Check(brv_pdf_line_to(doc, 900, y), "line");
    y += 60;
  }
  // Rectangles: filled and outlined, fill only, outline only, a zero-width
  // one drawn as a line.
  Check(brv_pdf_set_pen(doc, 0x000080, 5, 0), "pen");
  Check(brv_pdf_set_brush(doc, 0x80FFFF, 0), "brush");
  Check(brv_pdf_rectangle(doc, 1000, 250, 1400, 450), "rectangle");
  Check(brv_pdf_fill_rect(doc, 1500, 250, 1900, 450), "fill");
  // Brush style 1 leaves the shapes unfilled, which makes the next rectangle outline only.
  Check(brv_pdf_set_brush(doc, 0, 1), "brush");
  Check(brv_pdf_set_pen(doc, 0x008080, 3, 2), "pen");
  Check(brv_pdf_rectangle(doc, 1000, 500, 1400, 600), "rectangle");
  Check(brv_pdf_rectangle(doc, 1600, 500, 1600, 650), "line rectangle");
  // Five x, y pairs; the count given to brv_pdf_polyline is in points, not in numbers.
  const int32_t points[] = {150, 700, 300, 850, 450, 700, 600, 850, 750, 700};
  Check(brv_pdf_set_pen(doc, 0x800080, 6, 0), "pen");
  Check(brv_pdf_polyline(doc, points, 5), "polyline");

  // Text boxes: the nine alignments, wrapped text, clipping and a box
  // narrower than one character.
  Check(brv_pdf_set_pen(doc, 0xC0C0C0, 1, 0), "pen");
  Check(brv_pdf_set_brush(doc, 0, 1), "brush");
  demo.Font("Arial", 10, 0x000000, 0);
  // The indexes are the alignment codes themselves, with the middle position last: horizontal 0
  // left, 1 right, 2 centre; vertical 0 top, 1 bottom, 2 middle.
  const char *names[3][3] = {{"top left", "top right", "top centre"},
                             {"bottom left", "bottom right", "bottom centre"},
                             {"middle left", "middle right", "middle centre"}};
  for (int vertical = 0; vertical < 3; ++vertical)
    for (int horizontal = 0; horizontal < 3; ++horizontal) {
      // For vertical 2 and horizontal 1 the frame runs from 770, 1390 to 1370, 1590 and says
      // "middle right". The steps of 620 and 220 leave a gap of 20 between frames.
      const int left = 150 + horizontal * 620, top = 950 + vertical * 220;
      Check(brv_pdf_rectangle(doc, left, top, left + 600, top + 200), "frame");
      demo.Box(left, top, left + 600, top + 200, names[vertical][horizontal], horizontal, vertical, 0, 0);
    }
  Check(brv_pdf_rectangle(doc, 150, 1650, 1000, 1950), "frame");
  demo.Box(150, 1650, 1000, 1950,
           "Wrapped text breaks after blanks and punctuation: this line is long enough to need three lines "
           "in its box, each filled as far as the words allow.",
           0, 0, 1, 0);
  Check(brv_pdf_rectangle(doc, 1100, 1650, 1500, 1750), "frame");
  demo.Box(1100, 1650, 1500, 1750, "Clipped text that runs past the right edge of its box", 0, 0, 0, 1);
  Check(brv_pdf_rectangle(doc, 1700, 1650, 1720, 2400), "frame");
  demo.Box(1700, 1650, 1720, 2400, "Narrow", 0, 0, 1, 0);
  demo.Text(150, 2600, "End of the drawing page");
}

void FontPage(TDemo &demo) {
  struct TFace {
    const char *Name;
    // Styles add up: 1 bold, 2 italic, 4 underlined, so 3 is bold italic and 5 bold underlined.
    int Style;
    const char *Text;
  };
  const TFace faces[] = {{"Arial", 0, "Arial plain"},
                         {"Arial", 1, "Arial bold"},
                         {"Arial", 5, "Arial bold underlined shares the bold font"},
                         {"Arial", 2, "Arial italic"},
                         {"Arial", 3, "Arial bold italic"},
                         {"Times New Roman", 0, "Times New Roman"},
                         {"Times New Roman", 1, "Times New Roman bold"},
                         {"Courier New", 0, "Courier New"},
                         {"DejaVu Sans", 0, "DejaVu Sans is embedded"},
                         {"Arial", 0, "Accents: caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 5 (in parentheses) back\\slash"},
                         {"Arial", 0, "Polish: Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144"},
                         {"Times New Roman", 2,
                          "Greek: \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5"},
                         {"DejaVu Sans", 1, "Cyrillic: \u0421\u044A\u0435\u0448\u044C \u0436\u0435 "
                                            "\u0435\u0449\u0451 \u044D\u0442\u0438\u0445"}};
  int y = 200;
  demo.Font("Arial", 18, 0, 1);
  demo.Text(150, 100, "Fonts");
  for (const TFace &face : faces) {
    demo.Font(face.Name, 14, 0x400000, face.Style);
    demo.Text(150, y, face.Text);
    y += 120;
  }
}

void PicturePage(TDemo &demo, const std::map<std::string, std::string> &pictures) {
  demo.Font("Arial", 18, 0, 1);
  demo.Text(150, 100, "Pictures");
  demo.Font("Arial", 10, 0, 0);
  // A fixed order, because walking the map would give the names alphabetically, with alpha.png
  // first.
  const char *order[] = {"sample24.bmp", "sample8.bmp", "sample4.bmp", "sample1.bmp",
                         "sample.jpg",   "sample.gif",  "alpha.png",   "opaque.png"};
  int index = 0;
  for (const char *name : order) {
    const std::string &data = pictures.at(name);
    void *graphic = brv_graphic_create();
    // The type is the text after the last dot, "bmp" for "sample24.bmp".
    const std::string type = std::string(name).substr(std::string(name).rfind('.') + 1);
    Check(brv_graphic_load(graphic, data.data(), data.size(), type.data(), type.size()), "load");
    // Three pictures to a row: index 7 falls in column 1 of row 2, at 770, 1450.
    const int left = 150 + (index % 3) * 620, top = 250 + (index / 3) * 600;
    // A chequered ground shows the soft mask's transparency.
    Check(brv_pdf_set_pen(demo.Doc, 0, 0, 5), "pen");
    // Cells 0 and 3, the diagonal, are grey and the others white. Four cells of 250 by 200 cover
    // exactly the 500 by 400 area of the picture.
    for (int cell = 0; cell < 4; ++cell) {
      Check(brv_pdf_set_brush(demo.Doc, cell % 3 == 0 ? 0xC0C0C0 : 0xFFFFFF, 0), "brush");
      const int cl = left + (cell % 2) * 250, ct = top + (cell / 2) * 200;
      Check(brv_pdf_fill_rect(demo.Doc, cl, ct, cl + 250, ct + 200), "ground");
    }
    Check(brv_pdf_draw_image(demo.Doc, left, top, left + 500, top + 400, graphic), "image");
    demo.Text(left, top + 420, name);
    brv_graphic_free(graphic);
    ++index;
  }
  // Data that does not decode: the graphic stays empty and draws nothing.
  void *broken = brv_graphic_create();
  // 60 bytes keep the PNG signature and header chunk, 33 bytes together, but cut the file off
  // before its end. Both calls must still return BRV_OK, or Check would end the demo.
  const std::string damaged = pictures.at("alpha.png").substr(0, 60);
  Check(brv_graphic_load(broken, damaged.data(), damaged.size(), "png", 3), "load damaged");
  Check(brv_pdf_draw_image(demo.Doc, 150, 2100, 650, 2500, broken), "empty image");
  brv_graphic_free(broken);
  demo.Text(150, 2520, "A damaged picture draws nothing");
}

int WritePictures(const std::string &folder) {
  for (const auto &[name, data] : Pictures()) {
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file << data;
    // The stream's error state lasts, so this one test also catches a file that could not be
    // opened, for example because the folder does not exist.
    if (!file)
      Fail("writing " + name);
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--pictures")
    return WritePictures(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: bravel_pdfdemo <file.pdf> | --pictures <folder>\n");
    return 2;
  }
  TDemo demo;
  const std::string name = argv[1];
  // File name, document information and font embedding are set before brv_pdf_begin. Drawing
  // starts right after it, so brv_pdf_new_page is called just between the pages, twice for three
  // pages.
  Check(brv_pdf_set_file_name(demo.Doc, name.data(), name.size()), "file name");
  const std::string title = "Bravel PDF demo (all cases)";
  Check(brv_pdf_set_info(demo.Doc, 0, title.data(), title.size()), "title");
  Check(brv_pdf_set_info(demo.Doc, 2, "Bravel", 6), "author");
  Check(brv_pdf_set_embed_fonts(demo.Doc, 1), "embedding");
  Check(brv_pdf_begin(demo.Doc), "begin");
  DrawingPage(demo);
  Check(brv_pdf_new_page(demo.Doc), "page");
  FontPage(demo);
  Check(brv_pdf_new_page(demo.Doc), "page");
  // The temporary map lives until PicturePage returns, so the references taken into it there stay
  // valid.
  PicturePage(demo, Pictures());
  Check(brv_pdf_end(demo.Doc), "end");
  return 0;
}
