// The PDF writer on a report of text and tables, next to libharu writing the
// same content: pages per second and bytes written, both into memory, with
// uncompressed content streams and non-embedded fonts on both sides. Then a
// report with the same picture on every page, on both sides.
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfFont.h"
#include "runtime/render/PdfPage.h"
#include "runtime/render/SystemGraphics.h"

#include <benchmark/benchmark.h>
#include <hpdf.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace bravel::runtime::render;

// One report comes to 1000 × 30 × 5 = 150,000 cells. Both writers take their counts from here, so
// a change alters the two workloads alike.
constexpr int Pages = 1000, Rows = 30, Columns = 5;
// Positions are measured downwards from the top of the page. The table spans 40 to 540 across and
// 110 to 710 down, which leaves it clear of the title at 50 and the footer at 800.
constexpr int ColumnWidth = 100, RowHeight = 20, Left = 40, Top = 110;

// The texts of one page: a title, the cells of the table and a footer.
struct TPageText {
  std::string Title, Footer;
  // Stored row by row: the cell of row r and column c is at r * Columns + c, the index both
  // writers use.
  std::vector<std::string> Cells;
};

// Built on the first call and kept for the life of the process. The benchmarks fetch it before
// their timed loops, so making the strings is not measured.
const std::vector<TPageText> &Report() {
  static const std::vector<TPageText> report = [] {
    std::vector<TPageText> pages(Pages);
    for (int p = 0; p < Pages; ++p) {
      pages[size_t(p)].Title = "Sales by region, report page " + std::to_string(p + 1);
      pages[size_t(p)].Footer = "Page " + std::to_string(p + 1) + " of " + std::to_string(Pages);
      // The first column numbers customers on across pages: page 1, row 0 gives "Customer 30". The
      // other columns hold scattered but repeatable amounts below 100000: page 0, row 0, column 1
      // gives 1299709 % 100000, so "99709.00". The largest sum, 16,147,058, fits an int.
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
          pages[size_t(p)].Cells.push_back(c == 0 ? "Customer " + std::to_string(p * Rows + r)
                                                  : std::to_string((p * 7919 + r * 104729 + c * 1299709) % 100000) +
                                                        ".00");
    }
    return pages;
  }();
  return report;
}

void Ours(benchmark::State &state) {
  const auto &report = Report();
  size_t bytes = 0;
  for (auto _ : state) {
    // Declared before the document, which is given its address, so the buffer is destroyed after
    // the document.
    std::string out;
    TPdfDoc doc;
    doc.SetUnits(0);
    doc.SetMemoryStream(&out);
    doc.BeginDoc();
    // This one reference serves the whole report, so it has to stay valid across NewPage.
    TPdfPage &page = doc.Page();
    for (int p = 0; p < Pages; ++p) {
      // The first pass draws on the page that is there after BeginDoc, so NewPage runs 999 times
      // for 1000 pages.
      if (p > 0)
        doc.NewPage();
      const TPageText &text = report[size_t(p)];
      // The table and footer leave the style plain at size 10, so the title has to set its own
      // again on every page.
      page.FontStyle = PdfBold;
      page.FontSize = 14;
      page.TextOut(Left, 50, text.Title);
      page.FontStyle = 0;
      page.FontSize = 10;
      page.BrushStyle = 1;
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
          // Row 2, column 3 starts at x = 340, y = 150 and shows cell 13.
          const int x = Left + c * ColumnWidth, y = Top + r * RowHeight;
          page.Rectangle(x, y, x + ColumnWidth, y + RowHeight);
          page.TextOut(x + 4, y + 4, text.Cells[size_t(r * Columns + c)]);
        }
      page.TextOut(Left, 800, text.Footer);
    }
    doc.EndDoc();
    // Taken after EndDoc, so that whatever it still writes is counted.
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // This kind of counter multiplies the value by the iterations and divides by the elapsed time,
  // so the pages of one document are enough here.
  state.counters["pages/s"] = benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

// libharu reports failures through this callback. Since it aborts, the calls below need no status
// checks, and a broken document can't yield a figure.
void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void *) {
  std::fprintf(stderr, "libharu error %04X (%u)\n", unsigned(error), unsigned(detail));
  std::abort();
}

void Haru(benchmark::State &state) {
  const auto &report = Report();
  size_t bytes = 0;
  for (auto _ : state) {
    HPDF_Doc pdf = HPDF_New(HaruError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
    for (int p = 0; p < Pages; ++p) {
      const TPageText &text = report[size_t(p)];
      HPDF_Page page = HPDF_AddPage(pdf);
      HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
      // PDF coordinates start at the bottom left, so each y below is this height less the distance
      // from the top. It is read after SetSize, which changes it.
      const HPDF_REAL height = HPDF_Page_GetHeight(page);
      HPDF_Page_BeginText(page);
      HPDF_Page_SetFontAndSize(page, bold, 14);
      // libharu places text by its baseline, hence the further 11 points down for the title and 8
      // for the size 10 texts.
      HPDF_Page_TextOut(page, Left, height - 50 - 11, text.Title.c_str());
      HPDF_Page_EndText(page);
      HPDF_Page_SetLineWidth(page, 1);
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
          const int x = Left + c * ColumnWidth, y = Top + r * RowHeight;
          // The rectangle is given by its lower left corner, so the row's bottom edge is
          // subtracted: 130 from the top for row 0.
          HPDF_Page_Rectangle(page, HPDF_REAL(x), height - HPDF_REAL(y + RowHeight), ColumnWidth, RowHeight);
          // The path must be painted before BeginText, as libharu refuses text objects while a
          // path is open.
          HPDF_Page_Stroke(page);
          HPDF_Page_BeginText(page);
          HPDF_Page_SetFontAndSize(page, regular, 10);
          HPDF_Page_TextOut(page, HPDF_REAL(x + 4), height - HPDF_REAL(y + 4) - 8,
                            text.Cells[size_t(r * Columns + c)].c_str());
          HPDF_Page_EndText(page);
        }
      HPDF_Page_BeginText(page);
      HPDF_Page_SetFontAndSize(page, regular, 10);
      HPDF_Page_TextOut(page, Left, height - 808, text.Footer.c_str());
      HPDF_Page_EndText(page);
    }
    HPDF_SaveToStream(pdf);
    // The saved document is copied out of libharu's own stream, and that copy is part of the
    // measured time.
    std::string out(HPDF_GetStreamSize(pdf), '\0');
    HPDF_UINT32 size = HPDF_UINT32(out.size());
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE *>(out.data()), &size);
    // ReadFromStream sets size to the number of bytes it delivered.
    out.resize(size);
    HPDF_Free(pdf);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pages/s"] = benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

// A 640 × 480 photograph-like PNG: smooth gradients with a little noise, so
// it packs as real pictures do rather than to nothing.
const std::string &Picture() {
  static const std::string png = [] {
    constexpr int Width = 640, Height = 480;
    std::string rows(size_t(Width) * Height * 3, '\0');
    // The fixed seed gives the same picture in each run. Unsigned arithmetic wraps by definition,
    // which the generator relies on.
    uint32_t noise = 12345;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        noise = noise * 1103515245u + 12345u;
        // Takes bits 16 to 18, giving 0 to 7, because the low bits of such a generator repeat
        // after short periods.
        const int jitter = int((noise >> 16) & 7);
        char *pixel = rows.data() + (size_t(y) * Width + size_t(x)) * 3;
        // At x = 320 red is 127 plus the jitter. Sums past 255 wrap round: 254 + 7 = 261 becomes
        // 5.
        pixel[0] = char((x * 255 / Width + jitter) & 0xFF);
        pixel[1] = char((y * 255 / Height + jitter) & 0xFF);
        pixel[2] = char(((x + y) * 255 / (Width + Height) + jitter) & 0xFF);
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = Width;
    image.height = Height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer, libpng just reports the size needed; the second call writes the file and
    // sets size to its real length. A row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
    std::string file(size, '\0');
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rows.data(), 0, nullptr))
      std::abort();
    file.resize(size);
    return file;
  }();
  return png;
}

// Our writer with the picture on every page: decoded once (state.range(0)
// 0), or loaded afresh for every page (1), as report controls do.
void OursPicture(benchmark::State &state) {
  const std::string &png = Picture();
  const bool reload = state.range(0) != 0;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    TPdfDoc doc;
    doc.SetUnits(0);
    doc.SetMemoryStream(&out);
    doc.BeginDoc();
    TPdfPage &page = doc.Page();
    TDeviceGraphic once;
    // Decoded inside the timed loop in both modes, so the reloading mode decodes 1001 times per
    // document.
    once.LoadFromStream(png, "png");
    for (int p = 0; p < Pages; ++p) {
      if (p > 0)
        doc.NewPage();
      // Lives for one page, so DrawImage must be done with the graphic when it returns.
      TDeviceGraphic fresh;
      if (reload)
        fresh.LoadFromStream(png, "png");
      const TDeviceGraphic &graphic = reload ? fresh : once;
      // The corners are (40, 110) and (360, 350): the picture at half its pixel size, in the same
      // 4:3 shape.
      page.DrawImage({Left, Top, Left + 320, Top + 240}, graphic.Width(), graphic.Height(), graphic);
    }
    doc.EndDoc();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pages/s"] = benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

void HaruPicture(benchmark::State &state) {
  const std::string &png = Picture();
  size_t bytes = 0;
  for (auto _ : state) {
    HPDF_Doc pdf = HPDF_New(HaruError, nullptr);
    // Pictures packed, content streams plain: as our writer does.
    HPDF_SetCompressionMode(pdf, HPDF_COMP_IMAGE);
    // Loaded once per document and drawn on every page through the same handle, which makes Arg(0)
    // of our writer the closer counterpart.
    HPDF_Image image =
        HPDF_LoadPngImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE *>(png.data()), HPDF_UINT(png.size()));
    for (int p = 0; p < Pages; ++p) {
      HPDF_Page page = HPDF_AddPage(pdf);
      HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
      const HPDF_REAL height = HPDF_Page_GetHeight(page);
      HPDF_Page_DrawImage(page, image, Left, height - Top - 240, 320, 240);
    }
    HPDF_SaveToStream(pdf);
    std::string out(HPDF_GetStreamSize(pdf), '\0');
    HPDF_UINT32 size = HPDF_UINT32(out.size());
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE *>(out.data()), &size);
    out.resize(size);
    HPDF_Free(pdf);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pages/s"] = benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

BENCHMARK(Ours)->Name("PdfReport1000Pages/Bravel")->Unit(benchmark::kMillisecond);
BENCHMARK(Haru)->Name("PdfReport1000Pages/libharu")->Unit(benchmark::kMillisecond);
// The argument arrives as state.range(0).
BENCHMARK(OursPicture)->Name("PdfPictureReport1000Pages/Bravel")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(OursPicture)->Name("PdfPictureReport1000Pages/BravelReloadingEachPage")->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HaruPicture)->Name("PdfPictureReport1000Pages/libharu")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
