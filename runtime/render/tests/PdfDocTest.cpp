// The document writer: file skeleton, object order, encoders and output.
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfPage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

using namespace bravel::runtime::render;
namespace fs = std::filesystem;

// Checks the PDF document writer and its encoders by comparing the bytes they produce. Documents
// are written either into a string through a memory stream or into a temporary folder that is
// removed afterwards. Tests that change the process-wide folder or charset hold a TSettings
// object, so that later tests see the old values. The golden file and the Ascii85 vectors come
// from the test data folder, and the Ascii85 test also needs python3 on the machine.
std::string ReadFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The creation date and the file identifier change with every run.
std::string WithoutDateAndId(const std::string &pdf) {
  // The 14 digits are replaced by 14 zeros, so the offsets recorded later in the file still fit
  // the text.
  std::string text = std::regex_replace(pdf, std::regex("/CreationDate\\(D:[0-9]{14}\\)"),
                                        "/CreationDate(D:00000000000000)");
  return std::regex_replace(text, std::regex("/ID \\[\\([^)]*\\) \\([^)]*\\)\\]"), "/ID [(ID) (ID)]");
}

// The document still points at the local string after the return, so it must not write again
// before it is given another stream.
std::string EmptyDocument(TPdfDoc &doc) {
  std::string out;
  doc.SetMemoryStream(&out);
  doc.BeginDoc();
  doc.EndDoc();
  return out;
}

// Object numbers in the order their heads appear in the file.
std::vector<int> ObjectOrder(const std::string &pdf) {
  std::vector<int> order;
  const std::regex head("(^|\r\n)([0-9]+) 0 obj\r\n");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), head); it != std::sregex_iterator(); ++it)
    order.push_back(std::stoi((*it)[2]));
  return order;
}

class TTempFolder {
public:
  TTempFolder() {
    // mkdtemp writes the chosen name over the X characters, so it needs an array and not a
    // literal.
    char pattern[] = "/tmp/brv-pdf-XXXXXX";
    FPath = mkdtemp(pattern);
  }
  ~TTempFolder() {
    std::error_code ignored;
    // Access is restored first so that a folder whose rights a test has taken away can still be
    // emptied; the error-code forms report failures without throwing from the destructor.
    fs::permissions(FPath, fs::perms::owner_all, ignored);
    fs::remove_all(FPath, ignored);
  }
  const std::string &Path() const { return FPath; }

private:
  std::string FPath;
};

// Restores the process-wide settings a test changes.
class TSettings {
public:
  TSettings() : FFolder(PdfDefaultFolder()), FCharset(PdfSourceCharset()) {}
  ~TSettings() {
    SetPdfDefaultFolder(FFolder);
    SetPdfSourceCharset(FCharset);
  }

private:
  std::string FFolder, FCharset;
};

TEST(TPdfDoc, EmptyDocumentMatchesItsGoldenBytes) {
  TPdfDoc doc;
  const std::string pdf = EmptyDocument(doc);
  const std::string golden = std::string(BRAVEL_TEST_DATA) + "/empty-document.pdf";
  // With this variable set the golden file is rewritten and the test is skipped, so a run that
  // updates it does not count as a comparison.
  if (std::getenv("BRAVEL_UPDATE_GOLDENS")) {
    std::ofstream(golden, std::ios::binary) << WithoutDateAndId(pdf);
    GTEST_SKIP() << "golden written";
  }
  EXPECT_EQ(WithoutDateAndId(pdf), ReadFile(golden));
  // Objects 2 and 3 are reserved first and written last.
  EXPECT_EQ(ObjectOrder(pdf), (std::vector<int>{1, 4, 5, 6, 2, 3}));
  // Seven entries: the free entry 0 and six objects.
  EXPECT_NE(pdf.find("\r\nxref\r\n0 7\r\n"), std::string::npos);
  // The default size in points: 2103 × 72 / 254 = 596.126 and 2970 × 72 / 254 = 841.89.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 596.126 841.89 ]"), std::string::npos);
}

TEST(TPdfDoc, CrossReferenceOffsetsPointAtTheirObjects) {
  TPdfDoc doc;
  std::string pdf;
  doc.SetMemoryStream(&pdf);
  doc.BeginDoc();
  doc.Page().FillRect({10, 10, 100, 100});
  doc.NewPage();
  doc.Page().Rectangle(10, 10, 200, 200);
  doc.EndDoc();
  // The 2 skips CR LF, as startxref must name the position of the word xref itself.
  const size_t xref = pdf.find("\r\nxref\r\n") + 2;
  const size_t start = pdf.find("startxref\r\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(std::stoull(pdf.substr(start + 11)), xref);
  std::istringstream table(pdf.substr(xref));
  std::string line;
  std::getline(table, line);
  int first = 0, count = 0;
  table >> first >> count;
  // The extraction stops before the end of the count's line: the first getline takes that rest,
  // the second the free entry 0, so the loop starts at object 1.
  std::getline(table, line);
  std::getline(table, line);
  for (int object = 1; object < count; ++object) {
    std::getline(table, line);
    // Ten digits, five digits, a letter and two blanks make 18 characters; the CR is the
    // nineteenth, since getline removes only the LF.
    ASSERT_EQ(line.size(), 19u) << "entries are 20 bytes with CR LF";
    const size_t offset = std::stoull(line.substr(0, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0)
        << "object " << object;
  }
  EXPECT_NE(pdf.find("/Count 2\r\n"), std::string::npos);
}

TEST(TPdfDoc, InformationDictionaryLines) {
  struct TCase {
    const char *Name;
    std::string Title, Author, Subject, Keywords;
    std::vector<std::string> Present, Absent;
  };
  // An empty title is still written, while the other three entries are left out when empty. The
  // last case is one string across the lines, so it also fixes their order.
  const TCase cases[] = {
      {"empty texts", "", "", "", "", {"/Title()\r\n"}, {"/Author(", "/Subject(", "/Keywords("}},
      {"parentheses escaped", "a (b) c", "", "", "", {"/Title(a \\(b\\) c)\r\n"}, {}},
      {"all texts in order",
       "T",
       "A",
       "S",
       "K",
       {"/Title(T)\r\n/Author(A)\r\n/Subject(S)\r\n/Keywords(K)\r\n/Producer(Bravel version 1.0)\r\n"},
       {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPdfDoc doc;
    doc.Title = c.Title;
    doc.Author = c.Author;
    doc.Subject = c.Subject;
    doc.Keywords = c.Keywords;
    const std::string pdf = EmptyDocument(doc);
    for (const std::string &text : c.Present)
      EXPECT_NE(pdf.find(text), std::string::npos) << text;
    for (const std::string &text : c.Absent)
      EXPECT_EQ(pdf.find(text), std::string::npos) << text;
  }
}

TEST(TPdfDoc, UnitsConvertThePageSize) {
  TPdfDoc doc;
  EXPECT_EQ(doc.Units(), 1);
  EXPECT_EQ(doc.PageWidth, 2103);
  EXPECT_EQ(doc.PageHeight, 2970);
  EXPECT_DOUBLE_EQ(doc.Scale(), 72.0 / 254.0);
  doc.SetUnits(0);
  EXPECT_EQ(doc.PageWidth, 596);
  EXPECT_EQ(doc.PageHeight, 842);
  EXPECT_DOUBLE_EQ(doc.Scale(), 1.0);
  // Setting the same units again must change nothing: scaling twice would give 596 × 72 / 254 =
  // 169.
  doc.SetUnits(0);
  EXPECT_EQ(doc.PageWidth, 596);
}

TEST(TPdfDoc, FileIdentifierTakesEveryThirdNonBlankCharacter) {
  TPdfDoc doc;
  doc.SetFileName("abcdefgh ijkl");
  // Positions 3, 6, 9 and 12: c, f, (blank, left out), k.
  const std::string id = doc.FileID();
  ASSERT_GE(id.size(), 3u);
  EXPECT_EQ(id.substr(id.size() - 3), "cfk");
  // stoll stops at the first character that is not a digit, so turning the number back into text
  // shows up stray characters and leading zeros.
  EXPECT_EQ(std::to_string(std::stoll(id.substr(0, id.size() - 3))), id.substr(0, id.size() - 3));
}

TEST(PdfEncoders, Ascii85MatchesCommittedVectors) {
  std::ifstream vectors(std::string(BRAVEL_TEST_DATA) + "/ascii85.txt");
  std::string line;
  int count = 0;
  std::string pythonInput;
  while (std::getline(vectors, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    const std::string hex = line.substr(0, tab), expected = line.substr(tab + 1);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    std::string encoded;
    Ascii85Encode(bytes, encoded);
    EXPECT_EQ(encoded, expected) << "input " << hex;
    pythonInput += hex + " " + encoded + "\n";
    ++count;
  }
  // Without a minimum, a missing or empty vector file would let the test pass with nothing
  // compared.
  EXPECT_GE(count, 6);

  // Python's decoder reads every vector back to its bytes.
  TTempFolder folder;
  const std::string input = folder.Path() + "/vectors.txt";
  // The temporary stream closes at the end of this statement, so the text is written out before
  // python reads it.
  std::ofstream(input) << pythonInput;
  // With adobe=True the decoder insists on the closing ~>. A wrong vector fails the assertion,
  // which shows as a nonzero exit status and no ok.
  const std::string command =
      "python3 -c \"import base64,sys\n"
      "for line in open(sys.argv[1]):\n"
      "  hexText, encoded = (line.split(' ') + [''])[:2]\n"
      "  encoded = encoded.strip()\n"
      "  assert base64.a85decode(encoded.encode(), adobe=True) == bytes.fromhex(hexText), line\n"
      "print('ok')\" " +
      input;
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char answer[64] = {};
  const size_t read = std::fread(answer, 1, sizeof answer - 1, pipe);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(std::string(answer, read), "ok\n");
}

TEST(PdfEncoders, FlateThenAscii85DecodesBack) {
  std::string encoded;
  FlateAscii85Encode(nullptr, 10, encoded);
  EXPECT_TRUE(encoded.empty());
  const std::string data(1000, 'x');
  FlateAscii85Encode(data.data(), data.size(), encoded);
  ASSERT_GE(encoded.size(), 2u);
  EXPECT_EQ(encoded.substr(encoded.size() - 2), "~>");
  // Ascii85 alone would turn 1000 bytes into 1250 characters, so fewer than 100 shows that the
  // data was compressed.
  EXPECT_LT(encoded.size(), data.size() / 10);
  // zlib format: the first byte of the header is 0x78, whose group of four
  // bytes never encodes as "z".
  EXPECT_NE(encoded[0], 'z');
}

TEST(PdfEncoders, PdfNameReplacesOnlyBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"Arial", "Arial"}, {"Times New Roman", "Times#20New#20Roman"}, {"A#B(C)", "A#B(C)"}, {"", ""}};
  for (const auto &[text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PdfName(text), expected);
  }
}

TEST(PdfEncoders, PdfStringConvertsAndEscapes) {
  TSettings restore;
  struct TCase {
    const char *Charset;
    std::string Text, Expected;
  };
  // Text becomes one byte per character before it is escaped: é is C3 A9 in utf-8 and comes out as
  // octal 351, which is E9, and the euro sign as octal 200. Plain letters run up to z; the brace
  // after it, 7B, is already written as octal 173.
  const TCase cases[] = {
      {"utf-8", "plain text", "plain text"},
      {"utf-8", "(a)\\b", "\\(a\\)\\\\b"},
      {"utf-8", "line\nbreak\rend", "line\\\nbreak\\\rend"},
      {"utf-8", "caf\xC3\xA9", "caf\\351"},
      {"utf-8", "\xE2\x82\xAC", "\\200"},
      {"utf-8", "{|}~", "\\173\\174\\175\\176"},
      {"utf-8", "xyz", "xyz"},
      {"windows-1252", "caf\xE9", "caf\\351"},
      {"WIN1252", "\xE9", "\\351"},
      {"iso-8859-1", "\xE9", "\\351"},
      {"utf-8", "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Charset) + " " + c.Text);
    SetPdfSourceCharset(c.Charset);
    EXPECT_EQ(PdfString(c.Text), c.Expected);
  }
}

TEST(PdfEncoders, FormatNumberKeepsThreeDecimals) {
  // Three decimals with trailing zeros dropped: 841.8898 rounds to 841.890 and is written 841.89.
  // A value that rounds to zero loses its sign, and a million is written without an exponent.
  const std::pair<double, std::string> cases[] = {
      {0, "0"},         {1, "1"},       {596.12598, "596.126"}, {841.8898, "841.89"},
      {-0.0001, "0"},   {-2.5, "-2.5"}, {0.5019607, "0.502"},   {1e6, "1000000"},
      {12.3456, "12.346"}};
  for (const auto &[value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(FormatNumber(value), expected);
  }
}

TEST(TPdfDoc, OutputFileNameAndFailures) {
  TSettings restore;
  TTempFolder folder;
  const std::string root = folder.Path();
  fs::create_directory(root + "/reports");

  struct TCase {
    const char *Name;
    std::string DefaultFolder, FileName, Written;
  };
  // The default folder counts only up to its last separator, which is why reports without one
  // writes to the parent. A name that has its own folder ignores the default.
  const TCase cases[] = {
      {"folder with separator", root + "/reports/", "a.pdf", root + "/reports/a.pdf"},
      {"folder without separator goes to its parent", root + "/reports", "b.pdf", root + "/b.pdf"},
      {"name with a folder keeps it", root + "/reports/", root + "/c.pdf", root + "/c.pdf"},
      {"empty name", root + "/reports/", "", root + "/reports/File.pdf"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    SetPdfDefaultFolder(c.DefaultFolder);
    TPdfDoc doc;
    doc.SetFileName(c.FileName);
    doc.BeginDoc();
    doc.EndDoc();
    EXPECT_EQ(doc.FileName(), c.Written);
    EXPECT_EQ(ReadFile(c.Written).substr(0, 8), "%PDF-1.3");
  }

  // A name that cannot be deleted (a folder with something in it), then one
  // that cannot be created: the texts name the file, and the document
  // still writes under another name.
  SetPdfDefaultFolder("");
  fs::create_directory(root + "/busy.pdf");
  std::ofstream(root + "/busy.pdf/x") << "x";
  const std::pair<std::string, std::string> failures[] = {
      {root + "/busy.pdf", "File locked: " + root + "/busy.pdf"},
      {root + "/missing/d.pdf", "Can't open file: " + root + "/missing/d.pdf"}};
  for (const auto &[name, message] : failures) {
    SCOPED_TRACE(name);
    TPdfDoc doc;
    doc.SetFileName(name);
    try {
      doc.BeginDoc();
      ADD_FAILURE() << "no failure";
    } catch (const EPdfError &error) {
      EXPECT_EQ(error.Message(), message);
    }
    // The same object is used again to show that a failed begin leaves the document ready for
    // another one.
    doc.SetFileName(root + "/after.pdf");
    doc.BeginDoc();
    doc.Page().FillRect({0, 0, 10, 10});
    doc.EndDoc();
    const std::string pdf = ReadFile(root + "/after.pdf");
    EXPECT_EQ(pdf.substr(pdf.size() - 7), "%%EOF\r\n");
  }
}

TEST(TPdfDoc, ExistingFileIsReplaced) {
  TTempFolder folder;
  const std::string name = folder.Path() + "/old.pdf";
  // The old file is far longer than an empty document, so a writer that only overwrote its start
  // would leave a run of o for the search below to find.
  std::ofstream(name) << std::string(100000, 'o');
  TPdfDoc doc;
  doc.SetFileName(name);
  doc.BeginDoc();
  doc.EndDoc();
  const std::string pdf = ReadFile(name);
  EXPECT_EQ(pdf.find('o' + std::string(10, 'o')), std::string::npos);
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.3");
}

TEST(TPdfDoc, DrawingBeforeBeginOrAfterEndIsRefused) {
  TPdfDoc doc;
  EXPECT_THROW(doc.NewPage(), EPdfError);
  EXPECT_THROW(doc.EndDoc(), EPdfError);
  std::string out;
  doc.SetMemoryStream(&out);
  doc.BeginDoc();
  doc.EndDoc();
  EXPECT_THROW(doc.EndDoc(), EPdfError);
  // Begun again, the memory output starts over.
  doc.BeginDoc();
  doc.EndDoc();
  // The search starts at 1 to pass over the header at 0; a second header would mean that the new
  // document was appended to the old one.
  EXPECT_EQ(out.find("%PDF-1.3", 1), std::string::npos);
}

} // namespace
