// Many report documents written at once, as a busy application's worker
// threads write them: the writer's process-wide font cache and font
// library are shared by every document. Run under ThreadSanitizer by
// `./test.sh --tsan`.
#include "runtime/server/RuntimeApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lets every thread start its document once all of them are running.
class TStartLine {
public:
  explicit TStartLine(size_t count) : FWaiting(count) {}
  void ArriveAndWait() {
    std::unique_lock<std::mutex> hold(FLock);
    if (--FWaiting == 0)
      FGo.notify_all();
    else
      FGo.wait(hold, [this] { return FWaiting == 0; });
  }

private:
  std::mutex FLock;
  std::condition_variable FGo;
  size_t FWaiting;
};

// One small report page: faces and styles met first by whichever thread
// gets there, text outside the single-byte set (a Unicode font form of the
// document's own), a measure and a second page. Empty when all went well,
// else what failed.
std::string WriteDocument(int number) {
  void *doc = brv_pdf_create();
  if (!doc)
    return "no document";
  std::string failure;
  auto step = [&failure](int result, const char *what) {
    if (result != BRV_OK && failure.empty())
      failure = what;
  };
  static const char *const Faces[] = {"Arial", "Times New Roman", "Courier New", "Liberation Sans"};
  const char *face = Faces[number % 4];
  const std::string title = "Report " + std::to_string(number);
  step(brv_pdf_set_memory_output(doc, 1), "memory output");
  step(brv_pdf_set_embed_fonts(doc, number % 2), "embedding");
  step(brv_pdf_set_info(doc, 0, title.data(), title.size()), "title");
  step(brv_pdf_begin(doc), "begin");
  for (int page = 0; page < 2; ++page) {
    if (page > 0)
      step(brv_pdf_new_page(doc), "new page");
    step(brv_pdf_set_font(doc, face, std::strlen(face), 10 + number % 5, 0, (number + page) % 16), "font");
    step(brv_pdf_text_out(doc, 100, 100, title.data(), title.size()), "text");
    const std::string wide = "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xE2\x84\x96 " + std::to_string(number);
    step(brv_pdf_text_rect(doc, 100, 200, 1500, 400, wide.data(), wide.size(), 0, 0, 1, 0), "wide text");
    int32_t width = 0;
    step(brv_pdf_measure(doc, 0, title.data(), title.size(), 0, &width), "measure");
    if (failure.empty() && width <= 0)
      failure = "measured width " + std::to_string(width);
    step(brv_pdf_fill_rect(doc, 100, 500, 300, 600), "fill");
  }
  step(brv_pdf_end(doc), "end");
  char *out = nullptr;
  size_t length = 0;
  step(brv_pdf_output(doc, &out, &length), "output");
  if (out) {
    const std::string pdf(out, length);
    brv_free(out);
    if (failure.empty() && (pdf.compare(0, 5, "%PDF-") != 0 || pdf.find("/Count 2") == std::string::npos ||
                            pdf.compare(pdf.size() - 7, 7, "%%EOF\r\n") != 0))
      failure = "an incomplete file";
  }
  brv_pdf_free(doc);
  return failure;
}

TEST(PdfWriterStress, AThousandDocumentsAtOnceShareTheFontCache) {
  constexpr int Documents = 1000;
  TStartLine start(Documents);
  std::vector<std::string> failures(Documents);
  std::vector<std::thread> threads;
  threads.reserve(Documents);
  for (int i = 0; i < Documents; ++i)
    threads.emplace_back([i, &start, &failures] {
      start.ArriveAndWait();
      failures[size_t(i)] = WriteDocument(i);
    });
  for (std::thread &thread : threads)
    thread.join();
  int failed = 0;
  for (int i = 0; i < Documents; ++i)
    if (!failures[size_t(i)].empty() && ++failed <= 5)
      ADD_FAILURE() << "document " << i << ": " << failures[size_t(i)];
  EXPECT_EQ(failed, 0);
}

} // namespace
