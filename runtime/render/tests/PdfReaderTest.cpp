// The demo document (tools/pdfdemo) read back by outside PDF readers: qpdf
// and poppler's tools. The rendered pages stay in the build folder
// (runtime/render/pdfdemo/) for a look.
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfPage.h"
#include "runtime/render/SystemGraphics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Code holds the exit status of a command that ended normally, and -1 when the pipe could not be
// opened or the shell did not exit by itself. A tool that is not installed shows up as the shell's
// 127, so comparing with 0 catches that as well.
struct TRun {
  int Code;
  std::string Output; // standard output and error together
};

// The command goes through the shell, so arguments with blanks must pass through Quoted first. The
// call blocks until the command has closed its output and ended.
TRun RunCommand(const std::string &command) {
  TRun run{-1, ""};
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return run;
  char buffer[4096];
  size_t read;
  // Everything is read before pclose: closing early would leave a talkative command writing into a
  // closed pipe, and it could die of that instead of giving its own exit status.
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.Output.append(buffer, read);
  const int status = pclose(pipe);
  // pclose answers with a wait status, not an exit code, and WEXITSTATUS has a meaning only when
  // WIFEXITED holds.
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Single quotes make the shell take blanks and dollar signs literally. The text must hold no
// single quote of its own, as that would end the quoting.
std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// The demo is written once per process and shared: SetUpTestSuite runs the program, SetUp checks
// its result before each case, and the cases only read the file.
class PdfDemo : public testing::Test {
protected:
  // ctest runs each case in a process of its own, side by side: each
  // writes a file of its own.
  static void SetUpTestSuite() {
    // The folder must exist before the demo program runs; one left by an earlier run is no error.
    fs::create_directories(Folder());
    // The result is only stored here. SetUp asserts on it, so each case fails with the program's
    // own output as the message.
    Written = RunCommand(Quoted(std::string(BRAVEL_BINARY_DIR) + "/tools/pdfdemo/bravel_pdfdemo") + " " + Quoted(File()));
  }
  static std::string Folder() { return std::string(BRAVEL_BINARY_DIR) + "/runtime/render/pdfdemo"; }
  // The process id stays the same for the whole run, so each call names the same file.
  static std::string File() { return Folder() + "/demo-" + std::to_string(getpid()) + ".pdf"; }
  static void TearDownTestSuite() { fs::remove(File()); }
  // A fatal failure in SetUp makes googletest skip the test body, so no reader runs on a file that
  // was not written.
  void SetUp() override { ASSERT_EQ(Written.Code, 0) << Written.Output; }
  static TRun Written;
};

TRun PdfDemo::Written;

TEST_F(PdfDemo, PassesTheStructureCheck) {
  // qpdf exits with 3 when it has only warnings, so expecting 0 refuses those too.
  const TRun check = RunCommand("qpdf --check " + Quoted(File()));
  EXPECT_EQ(check.Code, 0) << check.Output;
  EXPECT_NE(check.Output.find("PDF Version: 1.3"), std::string::npos) << check.Output;
  EXPECT_NE(check.Output.find("No syntax or stream encoding errors found"), std::string::npos) << check.Output;
}

TEST_F(PdfDemo, StandardFacesAreNotEmbeddedOthersAre) {
  const TRun fonts = RunCommand("pdffonts " + Quoted(File()));
  ASSERT_EQ(fonts.Code, 0) << fonts.Output;
  // name, type, encoding, embedded, subset, unicode, object, generation.
  struct TCase {
    const char *Name;
    const char *Embedded;
  };
  const TCase cases[] = {{"Arial", "no"},           {"Arial,Bold", "no"},          {"Arial,Italic", "no"},
                         {"Arial,BoldItalic", "no"}, {"Times New Roman", "no"},     {"Courier New", "no"},
                         {"DejaVu Sans", "yes"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The newline ties the name to the start of a row, and the blanks after it keep "Arial" from
    // matching "Arial,Bold". A name with a subset tag in front would not match either.
    const std::regex line(std::string("\n") + c.Name + " +TrueType +WinAnsi +" + c.Embedded + " ");
    EXPECT_TRUE(std::regex_search(fonts.Output, line)) << fonts.Output;
  }
  // "Arial,BoldItalic" does not contain this text; only a further style part after "Bold," would.
  EXPECT_EQ(fonts.Output.find("Arial,Bold,"), std::string::npos) << "underline shares the bold font";
}

TEST_F(PdfDemo, PicturesAreRgbWithSoftMasks) {
  const TRun images = RunCommand("pdfimages -list " + Quoted(File()));
  ASSERT_EQ(images.Code, 0) << images.Output;
  const std::regex rgb(" image +48 +32 +rgb +3 +8 "), mask(" smask +48 +32 +gray +1 +8 ");
  // Counts the matches by walking a regex iterator up to the default-constructed one, which marks
  // the end. Both patterns fit inside one row, so the count is a number of rows.
  const auto count = [&](const std::regex &pattern) {
    return std::distance(std::sregex_iterator(images.Output.begin(), images.Output.end(), pattern),
                         std::sregex_iterator());
  };
  // Four bitmaps, the JPEG, the GIF and two PNGs; the GIF and the PNG with
  // alpha have masks. The damaged picture drew nothing.
  EXPECT_EQ(count(rgb), 8) << images.Output;
  EXPECT_EQ(count(mask), 2) << images.Output;
}

TEST_F(PdfDemo, TextsComeBackInOrder) {
  // The closing "-" sends the text to standard output, where RunCommand collects it.
  const TRun text = RunCommand("pdftotext -layout " + Quoted(File()) + " -");
  ASSERT_EQ(text.Code, 0) << text.Output;
  const char *expected[] = {"Drawing operations",
                            "top left",
                            "top right",
                            "top centre",
                            "bottom left",
                            "bottom centre",
                            "middle centre",
                            "Wrapped text breaks after blanks and punctuation:",
                            "Clipped text",
                            "this line is long enough",
                            "End of the drawing page",
                            "Fonts",
                            "Arial plain",
                            "Arial bold",
                            "Arial bold underlined shares the bold font",
                            "Times New Roman bold",
                            "Courier New",
                            "DejaVu Sans is embedded",
                            "Accents: caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 5 (in parentheses) back\\slash",
                            "Polish: Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144",
                            "Greek: \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5",
                            "Cyrillic: \u0421\u044A\u0435\u0448\u044C \u0436\u0435 "
                            "\u0435\u0449\u0451 \u044D\u0442\u0438\u0445",
                            "Pictures",
                            "sample24.bmp",
                            "sample.jpg",
                            "alpha.png",
                            "A damaged picture draws nothing"};
  size_t at = 0;
  for (const char *piece : expected) {
    // Searching on from the end of the last piece is what checks the order. Were the "Arial bold"
    // line missing, that piece would match the start of the underlined line, and the search for
    // the full underlined line would then fail.
    const size_t found = text.Output.find(piece, at);
    // This has to stop the test: adding a length to npos would wrap around to a small offset, and
    // the search would go on from there.
    ASSERT_NE(found, std::string::npos) << "\"" << piece << "\" after offset " << at << " in\n" << text.Output;
    at = found + std::string(piece).size();
  }
}

TEST_F(PdfDemo, EveryPageRenders) {
  const std::string prefix = Folder() + "/page";
  // pdftoppm adds the page number and ".png" to the prefix, with a single digit for a document of
  // three pages: page-1.png.
  const TRun render = RunCommand("pdftoppm -r 72 -png " + Quoted(File()) + " " + Quoted(prefix));
  EXPECT_EQ(render.Code, 0);
  // Error output is merged into Output, so a mere warning fails the test even when the exit code
  // is 0.
  EXPECT_EQ(render.Output, "") << "the renderer reports no error";
  for (int page = 1; page <= 3; ++page) {
    const std::string png = prefix + "-" + std::to_string(page) + ".png";
    ASSERT_TRUE(fs::exists(png)) << png;
    EXPECT_GT(fs::file_size(png), 1000u);
  }
  EXPECT_FALSE(fs::exists(prefix + "-4.png"));
  // TearDownTestSuite removes the file named after the process, so a copy under a fixed name is
  // kept for a look. Without overwrite_existing the second run would throw here.
  fs::copy_file(File(), Folder() + "/demo.pdf", fs::copy_options::overwrite_existing);
}

// A report of many pages with the same transparent picture on each, loaded
// afresh for every page as report controls do, and a lone unclip: read back
// by qpdf and poppler without a complaint, the picture stored once.
TEST(PdfReport, RepeatedPictureIsOneObjectAndReadsClean) {
  using namespace bravel::runtime::render;
  std::ifstream file(std::string(BRAVEL_TEST_DATA) + "/pictures/alpha.png", std::ios::binary);
  // The extra parentheses around the first argument keep the line from being parsed as a function
  // declaration.
  const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  constexpr int Pages = 40;
  const std::string name =
      std::string(BRAVEL_BINARY_DIR) + "/runtime/render/report-" + std::to_string(getpid()) + ".pdf";
  {
    TPdfDoc doc;
    doc.SetFileName(name);
    doc.BeginDoc();
    for (int p = 0; p < Pages; ++p) {
      // BeginDoc has already opened the first page, so 40 pages take 39 calls of NewPage.
      if (p > 0)
        doc.NewPage();
      // The graphic is destroyed at the end of its turn, before EndDoc, so the document must not
      // need it after DrawImage returns.
      TDeviceGraphic graphic;
      graphic.LoadFromStream(png, "png");
      ASSERT_FALSE(graphic.IsEmpty());
      doc.Page().Unclip();
      doc.Page().DrawImage({100, 100, 600, 500}, graphic.Width(), graphic.Height(), graphic);
      doc.Page().TextOut(100, 600, "Page " + std::to_string(p + 1));
    }
    doc.EndDoc();
  }
  const TRun check = RunCommand("qpdf --check " + Quoted(name));
  EXPECT_EQ(check.Code, 0) << check.Output;
  EXPECT_NE(check.Output.find("No syntax or stream encoding errors found"), std::string::npos) << check.Output;
  const std::string prefix = std::string(BRAVEL_BINARY_DIR) + "/runtime/render/report-" + std::to_string(getpid());
  // Only the messages matter here, so a very low resolution keeps 40 pages quick.
  const TRun render = RunCommand("pdftoppm -r 10 -png " + Quoted(name) + " " + Quoted(prefix));
  EXPECT_EQ(render.Code, 0);
  EXPECT_EQ(render.Output, "") << "the renderer reports no error";
  for (int p = 1; p <= Pages; ++p)
    fs::remove(prefix + "-" + std::to_string(p) + ".png");
  // pdfimages lists every placement with its object: one image, one mask.
  const TRun images = RunCommand("pdfimages -list " + Quoted(name));
  ASSERT_EQ(images.Code, 0) << images.Output;
  // Group 1 is the kind of row, group 2 the colour and group 3 the object number, which the sets
  // below collect.
  const std::regex row(" (image|smask) +48 +32 +(rgb|gray) +[0-9]+ +8 +image +no +([0-9]+) +0 ");
  std::set<std::string> objects[2];
  int rows = 0;
  // Each row counts, but a set keeps an object number once: 40 pages give 80 rows, while each set
  // ends with a single number if the picture is shared.
  for (auto it = std::sregex_iterator(images.Output.begin(), images.Output.end(), row); it != std::sregex_iterator();
       ++it, ++rows)
    objects[(*it)[1] == "image" ? 0 : 1].insert((*it)[3]);
  EXPECT_EQ(rows, 2 * Pages) << images.Output;
  EXPECT_EQ(objects[0].size(), 1u) << images.Output;
  EXPECT_EQ(objects[1].size(), 1u) << images.Output;
  // For 40 pages this allows fewer than 1000 bytes a page on average.
  EXPECT_LT(fs::file_size(name), 40000u);
  fs::remove(name);
}

// Text beyond Windows-1252 in a standard family and an embedded one: read
// back by pdftotext as drawn, through embedded subsets with Unicode maps;
// text Windows-1252 has stays in the simple fonts.
TEST(PdfReport, UnicodeTextReadsBackAsDrawn) {
  using namespace bravel::runtime::render;
  const std::string name =
      std::string(BRAVEL_BINARY_DIR) + "/runtime/render/unicode-" + std::to_string(getpid()) + ".pdf";
  // Arial appears with and without text beyond Windows-1252, so the font form has to be chosen by
  // the text and not by the face alone.
  const std::pair<const char *, const char *> lines[] = {
      {"Arial", "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144"},
      {"Arial", "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5"},
      {"Times New Roman", "\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445"},
      {"DejaVu Sans", "\u0141\u00F3d\u017A, \u0391\u03B8\u03AE\u03BD\u03B1, \u041C\u043E\u0441\u043A\u0432\u0430"},
      {"Arial", "Caf\u00E9 \u20AC 5"},
  };
  {
    TPdfDoc doc;
    doc.SetFileName(name);
    doc.BeginDoc();
    int32_t y = 100;
    for (const auto &[face, text] : lines) {
      // The face must be set before the text is drawn, and the width below is measured with the
      // same face.
      doc.Page().FontName = face;
      doc.Page().TextOut(100, y, text);
      EXPECT_GT(doc.Page().TextWidth(text), 100) << text;
      y += 100;
    }
    doc.EndDoc();
  }
  const TRun check = RunCommand("qpdf --check " + Quoted(name));
  EXPECT_EQ(check.Code, 0) << check.Output;
  const TRun text = RunCommand("pdftotext " + Quoted(name) + " -");
  ASSERT_EQ(text.Code, 0) << text.Output;
  // Each line is searched from the start of the output, so unlike in the demo test the order does
  // not matter.
  for (const auto &[face, line] : lines)
    EXPECT_NE(text.Output.find(line), std::string::npos) << face << ": " << line << " in\n" << text.Output;
  const TRun fonts = RunCommand("pdffonts " + Quoted(name));
  ASSERT_EQ(fonts.Code, 0) << fonts.Output;
  // name, type, encoding, embedded, subset, Unicode map.
  for (const char *face : {"Arial", "Times New Roman", "DejaVu Sans"}) {
    // A subset font carries a tag of six capitals and a plus sign before its name, as in
    // "ABCDEF+Arial". The three "yes" columns are embedded, subset and Unicode map.
    const std::regex unicode(std::string("\n[A-Z]{6}\\+") + face + " +CID TrueType +Identity-H +yes +yes +yes ");
    EXPECT_TRUE(std::regex_search(fonts.Output, unicode)) << face << "\n" << fonts.Output;
  }
  // The newline directly before "Arial" rules out the tagged subset row, so this needs a second,
  // simple Arial font in the same document.
  EXPECT_TRUE(std::regex_search(fonts.Output, std::regex("\nArial +TrueType +WinAnsi +no ")))
      << "Windows-1252 text keeps the simple font\n" << fonts.Output;
  // The PDF's own name serves as prefix, so its one page lands in a file ending in ".pdf-1.png",
  // removed below.
  const TRun render = RunCommand("pdftoppm -r 20 -png " + Quoted(name) + " " + Quoted(name));
  EXPECT_EQ(render.Output, "");
  fs::remove(name + "-1.png");
  EXPECT_LT(fs::file_size(name), 60000u) << "subsets, not whole font files";
  fs::remove(name);
}

} // namespace
