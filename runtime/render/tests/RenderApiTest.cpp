// The PDF writer and pictures through the C interface, as the framework's
// units call them: results, error texts and memory output.
#include "runtime/server/RuntimeApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Copies the text by its length and does not free it, unlike the buffers given to Take.
std::string LastError() {
  size_t length = 0;
  const char *text = brv_last_error(&length);
  return std::string(text, length);
}

// Takes over a buffer the interface handed out: it is copied first, then released with brv_free,
// so each buffer may come here only once.
std::string Take(char *text, size_t length) {
  std::string result(text, length);
  brv_free(text);
  return result;
}

// A file that cannot be opened gives an empty string and no error here; the failure shows in the
// check that uses the bytes.
std::string Picture(const std::string &name) {
  std::ifstream file(std::string(BRAVEL_TEST_DATA) + "/pictures/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The destructor frees the document even when an ASSERT leaves the test early. A copy would free
// the same handle twice, so keep it as a plain local.
struct TDocument {
  void *Handle = brv_pdf_create();
  ~TDocument() { brv_pdf_free(Handle); }
};

TEST(RenderApi, WritesADocumentIntoMemory) {
  TDocument doc;
  ASSERT_NE(doc.Handle, nullptr);
  ASSERT_EQ(brv_pdf_set_memory_output(doc.Handle, 1), BRV_OK);
  ASSERT_EQ(brv_pdf_set_units(doc.Handle, 0), BRV_OK);
  int32_t width = 0, height = 0;
  ASSERT_EQ(brv_pdf_get_page_size(doc.Handle, &width, &height), BRV_OK);
  EXPECT_EQ(width, 596);
  EXPECT_EQ(height, 842);
  ASSERT_EQ(brv_pdf_set_info(doc.Handle, 0, "Report (1)", 10), BRV_OK);
  ASSERT_EQ(brv_pdf_begin(doc.Handle), BRV_OK);
  ASSERT_EQ(brv_pdf_set_font(doc.Handle, "Arial", 5, 12, 0, 1), BRV_OK);
  ASSERT_EQ(brv_pdf_text_out(doc.Handle, 10, 10, "Hello", 5), BRV_OK);
  int32_t value = 0;
  ASSERT_EQ(brv_pdf_measure(doc.Handle, 0, "Hello", 5, 0, &value), BRV_OK);
  // The bounds are loose because the exact width depends on the font's metrics.
  EXPECT_GT(value, 20);
  EXPECT_LT(value, 40);
  // The width just measured for "Hello" goes in as the limit and is overwritten by the result; it
  // is passed by value, so sharing the variable does no harm.
  ASSERT_EQ(brv_pdf_measure(doc.Handle, 3, "one two three four", 18, value, &value), BRV_OK);
  EXPECT_GT(value, 0);
  const int32_t points[] = {0, 0, 10, 10, 20, 0};
  // The count is in points, not numbers: six values make the three points (0,0), (10,10) and
  // (20,0).
  ASSERT_EQ(brv_pdf_polyline(doc.Handle, points, 3), BRV_OK);
  void *graphic = brv_graphic_create();
  const std::string png = Picture("alpha.png");
  ASSERT_EQ(brv_graphic_load(graphic, png.data(), png.size(), "png", 3), BRV_OK);
  int alpha = 0;
  ASSERT_EQ(brv_graphic_info(graphic, &width, &height, &alpha), BRV_OK);
  EXPECT_EQ(width, 48);
  EXPECT_EQ(alpha, 1);
  ASSERT_EQ(brv_pdf_draw_image(doc.Handle, 100, 100, 200, 200, graphic), BRV_OK);
  // The graphic is freed before the document ends, so the drawn picture must already be held by
  // the document.
  brv_graphic_free(graphic);
  ASSERT_EQ(brv_pdf_end(doc.Handle), BRV_OK);
  char *out = nullptr;
  size_t length = 0;
  ASSERT_EQ(brv_pdf_output(doc.Handle, &out, &length), BRV_OK);
  const std::string pdf = Take(out, length);
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.3");
  // Parentheses delimit strings in a PDF, so those in the title must come out with a backslash
  // before each.
  EXPECT_NE(pdf.find("/Title(Report \\(1\\))"), std::string::npos);
  // Finding the operator as plain text also shows that the page content is not compressed here.
  EXPECT_NE(pdf.find("(Hello) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("/SMask "), std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 7), "%%EOF\r\n");
}

// A face that is not installed would go into the document under its own
// name, unembedded: the default face takes its place and the caller hears
// of it.
TEST(RenderApi, DrawsAFaceThatIsNotInstalledWithTheDefaultFace) {
  TDocument doc;
  ASSERT_EQ(brv_pdf_set_memory_output(doc.Handle, 1), BRV_OK);
  ASSERT_EQ(brv_pdf_begin(doc.Handle), BRV_OK);
  const std::string missing = "No Such Face Qx7";
  // The answer 1 reports the replaced face without being a failure: the document goes on taking
  // text.
  EXPECT_EQ(brv_pdf_set_font(doc.Handle, missing.data(), missing.size(), 12, 0, 0), 1);
  ASSERT_EQ(brv_pdf_text_out(doc.Handle, 10, 10, "Hello", 5), BRV_OK);
  // The notice belongs to the one call; an installed face answers BRV_OK again.
  EXPECT_EQ(brv_pdf_set_font(doc.Handle, "Times New Roman", 15, 12, 0, 0), BRV_OK);
  ASSERT_EQ(brv_pdf_end(doc.Handle), BRV_OK);
  char *out = nullptr;
  size_t length = 0;
  ASSERT_EQ(brv_pdf_output(doc.Handle, &out, &length), BRV_OK);
  const std::string pdf = Take(out, length);
  // The line end after the name keeps a styled name such as "Arial,Bold" from matching.
  EXPECT_NE(pdf.find("/BaseFont /Arial\r\n"), std::string::npos);
  EXPECT_EQ(pdf.find("/BaseFont /No"), std::string::npos);
}

TEST(RenderApi, FailuresAnswerWithTheirTexts) {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char folderPattern[] = "/tmp/brv-pdfapi-XXXXXX";
  const std::string folder = mkdtemp(folderPattern);
  // A folder with a file inside stands at the target path: it can be neither opened for writing
  // nor simply removed, whatever rights the test runs with.
  fs::create_directory(folder + "/taken.pdf");
  std::ofstream(folder + "/taken.pdf/inside") << "x";
  TDocument doc;
  const std::string locked = folder + "/taken.pdf";
  ASSERT_EQ(brv_pdf_set_file_name(doc.Handle, locked.data(), locked.size()), BRV_OK);
  EXPECT_EQ(brv_pdf_begin(doc.Handle), BRV_ERROR);
  EXPECT_EQ(LastError(), "File locked: " + locked);
  const std::string missing = folder + "/no/such/folder.pdf";
  // A failed begin leaves the document unstarted, so it accepts another name and another try.
  ASSERT_EQ(brv_pdf_set_file_name(doc.Handle, missing.data(), missing.size()), BRV_OK);
  EXPECT_EQ(brv_pdf_begin(doc.Handle), BRV_ERROR);
  EXPECT_EQ(LastError(), "Can't open file: " + missing);
  // The same document then writes under a good name.
  const std::string good = folder + "/good.pdf";
  ASSERT_EQ(brv_pdf_set_file_name(doc.Handle, good.data(), good.size()), BRV_OK);
  ASSERT_EQ(brv_pdf_begin(doc.Handle), BRV_OK);
  ASSERT_EQ(brv_pdf_end(doc.Handle), BRV_OK);
  char *out = nullptr;
  size_t length = 0;
  ASSERT_EQ(brv_pdf_file_name(doc.Handle, &out, &length), BRV_OK);
  EXPECT_EQ(Take(out, length), good);
  EXPECT_TRUE(fs::file_size(good) > 400);
  // This document went to a file and memory output was never switched on, so there is nothing to
  // hand out.
  EXPECT_EQ(brv_pdf_output(doc.Handle, &out, &length), BRV_ERROR);

  // These calls pass selectors outside the accepted range, and each must be refused with an error
  // instead of being ignored.
  EXPECT_EQ(brv_pdf_set_units(doc.Handle, 2), BRV_ERROR);
  EXPECT_EQ(brv_pdf_set_info(doc.Handle, 4, "x", 1), BRV_ERROR);
  EXPECT_EQ(brv_pdf_measure(doc.Handle, 9, "x", 1, 0, nullptr), BRV_ERROR);
  EXPECT_EQ(brv_pdf_text_out(nullptr, 0, 0, "x", 1), BRV_ERROR);
  // The text can be read although the failing call had no document, so it is not kept in one.
  EXPECT_EQ(LastError(), "No PDF document");
  EXPECT_EQ(brv_pdf_new_page(doc.Handle), BRV_ERROR) << "ended documents take no pages";
  // Drawing on an ended document is refused rather than lost.
  EXPECT_EQ(brv_pdf_fill_rect(doc.Handle, 0, 0, 10, 10), BRV_ERROR);
  EXPECT_EQ(brv_pdf_text_out(doc.Handle, 0, 0, "x", 1), BRV_ERROR);
  EXPECT_EQ(LastError(), "The PDF document has ended: nothing more can be drawn on it");
  // The document has already ended, yet the text below names the font size, so that is the
  // complaint the caller gets.
  EXPECT_EQ(brv_pdf_set_font(doc.Handle, "Arial", 5, 0, 0, 0), BRV_ERROR);
  EXPECT_EQ(LastError(), "Font size must be above 0: 0");
  EXPECT_EQ(brv_pdf_set_font(doc.Handle, "Arial", 5, -8, 0, 0), BRV_ERROR);
  EXPECT_EQ(LastError(), "Font size must be above 0: -8");
  fs::remove_all(folder);
}

TEST(RenderApi, PicturesThatDoNotDecodeDrawNothing) {
  TDocument doc;
  ASSERT_EQ(brv_pdf_set_memory_output(doc.Handle, 1), BRV_OK);
  ASSERT_EQ(brv_pdf_begin(doc.Handle), BRV_OK);
  void *graphic = brv_graphic_create();
  // The signature is right but the rest is junk. Loading still answers BRV_OK and the graphic just
  // stays empty, unlike the oversized picture below.
  ASSERT_EQ(brv_graphic_load(graphic, "GIF89a junk", 11, "gif", 3), BRV_OK);
  // Starting from -1 shows that the call itself writes the zeros.
  int32_t width = -1, height = -1;
  int alpha = -1;
  ASSERT_EQ(brv_graphic_info(graphic, &width, &height, &alpha), BRV_OK);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  ASSERT_EQ(brv_pdf_draw_image(doc.Handle, 0, 0, 100, 100, graphic), BRV_OK);
  brv_graphic_free(graphic);
  ASSERT_EQ(brv_pdf_end(doc.Handle), BRV_OK);
  char *out = nullptr;
  size_t length = 0;
  ASSERT_EQ(brv_pdf_output(doc.Handle, &out, &length), BRV_OK);
  EXPECT_EQ(Take(out, length).find("/XObject"), std::string::npos);

  // A picture whose header claims more than its data holds is refused with
  // the reason, and stays empty.
  graphic = brv_graphic_create();
  const std::string hostile = Picture("hostile/bmp-16000-claimed.bmp");
  // 16000 x 16000 is 256,000,000 pixels, well above the limit of 67,108,864 named in the text.
  EXPECT_EQ(brv_graphic_load(graphic, hostile.data(), hostile.size(), "bmp", 3), BRV_ERROR);
  EXPECT_EQ(LastError(), "Picture too large: 16000 x 16000 pixels (at most 67108864)");
  ASSERT_EQ(brv_graphic_info(graphic, &width, &height, &alpha), BRV_OK);
  EXPECT_EQ(width, 0);
  brv_graphic_free(graphic);

  // Unknown data is no error: the answer is BRV_OK with an empty type. "BM" alone is too little to
  // count as a bitmap.
  const std::pair<std::string, std::string> types[] = {{Picture("sample.gif"), "gif"}, {"", ""}, {"BM", ""}};
  for (const auto &[data, type] : types) {
    ASSERT_EQ(brv_detect_image_type(data.data(), data.size(), &out, &length), BRV_OK);
    EXPECT_EQ(Take(out, length), type);
  }
}

// The page tree lists the pages in the order asked for; the content of
// each page stays its own.
TEST(RenderApi, PageOrderRearrangesThePageTree) {
  TDocument doc;
  ASSERT_EQ(brv_pdf_set_memory_output(doc.Handle, 1), BRV_OK);
  ASSERT_EQ(brv_pdf_begin(doc.Handle), BRV_OK);
  ASSERT_EQ(brv_pdf_set_font(doc.Handle, "Arial", 5, 12, 0, 0), BRV_OK);
  for (int page = 0; page < 5; ++page) {
    if (page > 0) {
      ASSERT_EQ(brv_pdf_new_page(doc.Handle), BRV_OK);
    }
    // Each page carries its own mark, "Drawn0" to "Drawn4", by which it is recognised after the
    // reordering.
    const std::string text = "Drawn" + std::to_string(page);
    ASSERT_EQ(brv_pdf_text_out(doc.Handle, 10, 10, text.data(), text.size()), BRV_OK);
  }
  // One order repeats page 0, one names page 4, which exists but is not among the first four, and
  // one has a negative index.
  const int32_t bad[][4] = {{0, 0, 1, 2}, {0, 1, 2, 4}, {-1, 0, 1, 2}};
  for (const auto &order : bad) {
    EXPECT_EQ(brv_pdf_set_page_order(doc.Handle, order, 4), BRV_ERROR);
    EXPECT_EQ(LastError(), "A page order must list each of the first 4 pages once");
  }
  // Six entries for five pages: an order may be shorter than the document but not longer.
  const int32_t tooMany[] = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(brv_pdf_set_page_order(doc.Handle, tooMany, 6), BRV_ERROR);
  EXPECT_EQ(brv_pdf_set_page_order(doc.Handle, nullptr, 2), BRV_ERROR);
  // The fifth page, left out of the order, keeps its place at the end.
  const int32_t order[] = {0, 2, 1, 3};
  // The refused orders above must have left nothing behind, as the result below comes from this
  // one alone.
  ASSERT_EQ(brv_pdf_set_page_order(doc.Handle, order, 4), BRV_OK);
  ASSERT_EQ(brv_pdf_end(doc.Handle), BRV_OK);
  char *out = nullptr;
  size_t length = 0;
  ASSERT_EQ(brv_pdf_output(doc.Handle, &out, &length), BRV_OK);
  const std::string pdf = Take(out, length);
  // Returns the text of an object up to its "endobj", or an empty string if there is none. The
  // newline before the number keeps a search for object 1 from stopping at "11 0 obj".
  auto objectText = [&pdf](const std::string &number) {
    const size_t start = pdf.find("\n" + number + " 0 obj");
    return start == std::string::npos ? std::string() : pdf.substr(start, pdf.find("endobj", start) - start);
  };
  const size_t kids = pdf.find("/Kids [");
  ASSERT_NE(kids, std::string::npos);
  // The 7 skips "/Kids [" itself, so "/Kids [3 0 R 7 0 R]" leaves "3 0 R 7 0 R".
  std::istringstream list(pdf.substr(kids + 7, pdf.find(']', kids) - kids - 7));
  std::vector<std::string> shown;
  std::string number, generation, reference;
  // A reference is three words, such as "3 0 R", so each turn takes one page in the order of the
  // tree.
  while (list >> number >> generation >> reference) {
    const std::string page = objectText(number);
    const size_t contents = page.find("/Contents ");
    ASSERT_NE(contents, std::string::npos) << page;
    // Follows the page to its content: the 10 skips "/Contents ", and the number runs up to the
    // next blank, so "/Contents 5 0 R" gives "5".
    const std::string content = objectText(page.substr(contents + 10, page.find(' ', contents + 10) - contents - 10));
    const size_t drawn = content.find("(Drawn");
    ASSERT_NE(drawn, std::string::npos) << content;
    // Skips the parenthesis and takes six characters, which is enough only while the page numbers
    // have one digit.
    shown.push_back(content.substr(drawn + 1, 6));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Drawn0", "Drawn2", "Drawn1", "Drawn3", "Drawn4"}));
  EXPECT_NE(pdf.find("/Count 5"), std::string::npos);
}

} // namespace
