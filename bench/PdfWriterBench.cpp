// The PDF writer on a report of text and tables, next to libharu writing the
// same content: pages per second and bytes written, both into memory, with
// uncompressed content streams and non-embedded fonts on both sides.
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfFont.h"
#include "runtime/render/PdfPage.h"

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace bravel::runtime::render;

constexpr int Pages = 1000, Rows = 30, Columns = 5;
constexpr int ColumnWidth = 100, RowHeight = 20, Left = 40, Top = 110;

// The texts of one page: a title, the cells of the table and a footer.
struct TPageText {
  std::string Title, Footer;
  std::vector<std::string> Cells;
};

const std::vector<TPageText> &Report() {
  static const std::vector<TPageText> report = [] {
    std::vector<TPageText> pages(Pages);
    for (int p = 0; p < Pages; ++p) {
      pages[size_t(p)].Title = "Sales by region, report page " + std::to_string(p + 1);
      pages[size_t(p)].Footer = "Page " + std::to_string(p + 1) + " of " + std::to_string(Pages);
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
    std::string out;
    TPdfDoc doc;
    doc.SetUnits(0);
    doc.SetMemoryStream(&out);
    doc.BeginDoc();
    TPdfPage &page = doc.Page();
    for (int p = 0; p < Pages; ++p) {
      if (p > 0)
        doc.NewPage();
      const TPageText &text = report[size_t(p)];
      page.FontStyle = PdfBold;
      page.FontSize = 14;
      page.TextOut(Left, 50, text.Title);
      page.FontStyle = 0;
      page.FontSize = 10;
      page.BrushStyle = 1;
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
          const int x = Left + c * ColumnWidth, y = Top + r * RowHeight;
          page.Rectangle(x, y, x + ColumnWidth, y + RowHeight);
          page.TextOut(x + 4, y + 4, text.Cells[size_t(r * Columns + c)]);
        }
      page.TextOut(Left, 800, text.Footer);
    }
    doc.EndDoc();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pages/s"] = benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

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
      const HPDF_REAL height = HPDF_Page_GetHeight(page);
      HPDF_Page_BeginText(page);
      HPDF_Page_SetFontAndSize(page, bold, 14);
      HPDF_Page_TextOut(page, Left, height - 50 - 11, text.Title.c_str());
      HPDF_Page_EndText(page);
      HPDF_Page_SetLineWidth(page, 1);
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
          const int x = Left + c * ColumnWidth, y = Top + r * RowHeight;
          HPDF_Page_Rectangle(page, HPDF_REAL(x), height - HPDF_REAL(y + RowHeight), ColumnWidth, RowHeight);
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

} // namespace

BENCHMARK_MAIN();
