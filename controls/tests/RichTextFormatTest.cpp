// The rich text format over a plain in-memory text: the records it writes,
// reading them back, hyperlinks with their URLs, and damaged formats.
#include "controls/RichTextFormat.h"

#include "foundation/SystemNames.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bravel::controls {
namespace {

// A text whose every character keeps its own formats.
class TMemoryContent : public TRichTextContent {
public:
  // Members are initialised in the order of their declaration, so Text must stay declared ahead of
  // the three vectors that take their length from it.
  explicit TMemoryContent(std::u16string text)
      : Text(std::move(text)), Chars(Text.size(), Font), Paras(Text.size()), Links(Text.size(), false) {}
  std::u16string PlainText() const override { return Text; }
  TRichCharFormat EditorFont() const override { return Font; }
  int EditorAlignment() const override { return 0; }
  TRichCharFormat CharFormatAt(int p) const override { return Chars[size_t(p)]; }
  TRichParaFormat ParaFormatAt(int p) const override { return Paras[size_t(p)]; }
  bool IsLinkAt(int p) const override { return Links[size_t(p)]; }
  // The end is exclusive, and the range is not checked here. The caller has to keep 0 <= start <=
  // end <= length, which also holds for the reader when a record is damaged.
  void SetCharFormat(int start, int end, const TRichCharFormat &format) override {
    std::fill(Chars.begin() + start, Chars.begin() + end, format);
  }
  void SetParaFormat(int start, int end, int alignment, int firstIndent, int numbering) override {
    for (int i = start; i < end; ++i)
      Paras[size_t(i)] = {firstIndent, 0, 0, alignment, numbering};
  }
  void MakeLink(int start, int end) override { std::fill(Links.begin() + start, Links.begin() + end, true); }
  void ResetStart() override {}

  // Differs from the editor font only in style, and in size if one is given, so the writer has
  // just those values to record.
  TRichCharFormat Bold(int size = 10) const { return {Font.Name, size, Font.Color, rsBold}; }
  // The baseline of every text: a character that equals it has no formatting of its own and needs
  // no record.
  static inline const TRichCharFormat Font{"Tahoma", 10, 0, 0};
  std::u16string Text;
  std::vector<TRichCharFormat> Chars;
  std::vector<TRichParaFormat> Paras;
  std::vector<bool> Links;
};

// The tail of a written format, a hash over the plain text. A text without own formatting gets an
// empty format, without this tail.
std::string Hash(const std::string &text) { return ",#" + foundation::NameHashHex(text); }

TEST(RichTextFormat, WritesTheRecordsOfOwnFormattingOnly) {
  struct TCase {
    const char *Name;
    std::function<void(TMemoryContent &)> Format;
    std::string Expected;
  };
  const TCase cases[] = {
      {"nothing of its own", [](TMemoryContent &) {}, ""},
      {"bold 0:5", [](TMemoryContent &c) { c.SetCharFormat(0, 5, c.Bold()); },
       "\"S(0:5:t=B)\",\"P(0:11:f:n)\"" + Hash("Hello world")},
      {"bold runs of two sizes: the second style is bare",
       [](TMemoryContent &c) {
         // Both runs are bold but differ in size, so they need two records. The second one writes
         // a bare "t", which repeats the style of the first.
         c.SetCharFormat(0, 5, c.Bold(12));
         c.SetCharFormat(5, 11, c.Bold(14));
       },
       "\"S(0:5:s=12:t=B)\",\"S(5:11:s=14:t)\",\"P(0:11:f:n)\"" + Hash("Hello world")},
      {"a centred paragraph in a left-aligned editor",
       [](TMemoryContent &c) { c.SetParaFormat(0, 11, 2, 0, 0); }, "\"P(0:11:a=2:f:n)\"" + Hash("Hello world")},
      {"a face name with blanks, colour and every style",
       [](TMemoryContent &c) { c.SetCharFormat(6, 11, {"Times New Roman", 10, 255, 15}); },
       "\"S(6:11:n=Times New Roman:c=255:t=BIUS)\",\"P(0:11:f:n)\"" + Hash("Hello world")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryContent content(u"Hello world");
    c.Format(content);
    EXPECT_EQ(GetRichTextFormat(content, {}), c.Expected);
  }
}

// The text is 16 long: "Hello" is 0 to 5, the line break takes 5 and 6, and the second paragraph
// runs from 7 to 16 with "world" at 11.
TEST(RichTextFormat, ReadingBackRestoresExactlyTheFormattedCharacters) {
  TMemoryContent written(u"Hello\r\nbig world");
  written.SetCharFormat(0, 5, written.Bold());
  written.SetCharFormat(11, 16, {"Arial", 14, 0x00FF00, rsItalic});
  written.SetParaFormat(7, 16, 2, 12, 1);
  const std::string format = GetRichTextFormat(written, {});
  SCOPED_TRACE(format);

  TMemoryContent read(written.Text);
  // The reader fills a list of links, which this text does not need; the temporary one lives until
  // the end of the statement.
  SetRichTextFormat(read, format, *std::make_unique<THyperLinks>());
  EXPECT_EQ(read.Chars, written.Chars);
  EXPECT_EQ(read.Paras, written.Paras);
  // Writing the text that was read gives the same format again, so saving repeatedly changes
  // nothing.
  EXPECT_EQ(GetRichTextFormat(read, {}), format);

  // Paragraph records ahead of character records: characters come first.
  TMemoryContent reordered(u"Hello world");
  // The paragraph record 0:3 has a bare "a", which takes the 1 from the paragraph record before it
  // although a character record lies between them.
  ApplyCharParaFormat(reordered, "\"P(0:11:a=1:f:n)\",\"S(0:5:t=B)\",\"P(0:3:a)\"");
  EXPECT_EQ(reordered.Chars[4].Style, rsBold);
  EXPECT_EQ(reordered.Chars[5].Style, 0);
  EXPECT_EQ(reordered.Paras[0].Alignment, 1) << "a bare code repeats the previous record's value";
}

TEST(RichTextFormat, HyperlinksCarryTheirWholeURL) {
  struct TCase {
    const char *URL;
    bool NewWindow;
  };
  // The addresses contain the characters the record syntax itself uses, such as colon, bracket,
  // quote and comma, as well as "~" and "%", which must survive whether or not they look like an
  // escape.
  const TCase cases[] = {
      {"http://h:8080/x", true}, {"mailto:a@b", false}, {"~/home:1", true}, {"", true}, {"a(b)c", false},
      {"http://h/a%7Eb", true},  {"~x%7e%25%", false},  {"100%", true},     {"~", false}, {"a,\"b\"", true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.URL);
    TMemoryContent content(u"Hello world");
    content.MakeLink(6, 11);
    THyperLinks links;
    // The link's text has to be the linked part of the content: characters 6 to 11 of "Hello
    // world" are "world".
    links.push_back(std::make_unique<TBravelRichTextHyperLink>(TBravelRichTextHyperLink{"world", c.URL, c.NewWindow}));
    const std::string format = GetRichTextFormat(content, links);
    TMemoryContent read(content.Text);
    THyperLinks readLinks;
    SetRichTextFormat(read, format, readLinks);
    // On a wrong count the test stops before the first link is accessed.
    ASSERT_EQ(readLinks.size(), 1u) << format;
    EXPECT_EQ(readLinks[0]->Text, "world");
    EXPECT_EQ(readLinks[0]->URL, c.URL) << format;
    EXPECT_EQ(readLinks[0]->NewWindow, c.NewWindow);
    EXPECT_EQ(read.Links, content.Links);
  }
  TMemoryContent content(u"Hello world");
  content.MakeLink(0, 5);
  EXPECT_EQ(GetRichTextFormat(content, {}), "\"H(0:5)\"" + Hash("Hello world")) << "a link without its record";

  // Formats of earlier writers: the first colon as "~", and records
  // without URL and window.
  THyperLinks links;
  TMemoryContent old(u"Hello world");
  ApplyHyperlinkFormat(old, "\"H(0:5:http~//example.com/a:0)\",\"H(6:11)\"", links);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]->URL, "http://example.com/a");
  EXPECT_FALSE(links[0]->NewWindow);
  EXPECT_EQ(links[1]->URL, "");
  EXPECT_TRUE(links[1]->NewWindow);
}

TEST(RichTextFormat, DamagedRecordsNeverStopTheReading) {
  const char *formats[] = {
      "\"S(abc:xyz:t=B:q=1)\"", "\"S(\"", "S", "\"P(1:2:a=x:f=:n=1)\"", "\"H(9:999:u)\"", "\"S(-5:3:s=big:c=1)\"",
      "\"S(0:5:t=B\",#ZZZZ,,\"", "\"S(7:2:t=I)\"",
  };
  for (const char *format : formats) {
    SCOPED_TRACE(format);
    TMemoryContent content(u"Hello world");
    THyperLinks links;
    // The content does not check its ranges, so positions such as 9:999, -5:3 or 7:2 have to be
    // brought into order by the reader.
    EXPECT_NO_THROW(SetRichTextFormat(content, format, links));
  }
  // Every truncation of a full format reads too.
  const std::string full = "\"S(0:5:n=Times New Roman:s=12:c=255:t=BI)\",\"S(5:11:s:t)\",\"P(0:11:a=2:f=3:n=1)\","
                           "\"H(6:11:http~//h:8080/x:0)\",#1234";
  // The loop includes both ends, the empty format at 0 and the complete one at full.size().
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    TMemoryContent content(u"Hello world");
    THyperLinks links;
    EXPECT_NO_THROW(SetRichTextFormat(content, full.substr(0, cut), links)) << cut;
  }

  TMemoryContent content(u"Hello world");
  THyperLinks links;
  // The first record becomes 0:3 and makes characters 0 to 2 bold. In the second, "big" is no size
  // and 10 stays, but the colour after it is still applied to characters 4 and 5.
  SetRichTextFormat(content, "\"S(abc:3:t=B)\",\"S(4:6:s=big:c=255)\"", links);
  EXPECT_EQ(content.Chars[0].Style, rsBold) << "an unreadable start counts 0";
  EXPECT_EQ(content.Chars[3].Style, 0);
  EXPECT_EQ(content.Chars[4].Size, 10) << "an unreadable value keeps the current one";
  EXPECT_EQ(content.Chars[4].Color, 255);
}

// Runs the served application's reader over "text<TAB>format" lines and
// answers its HTML lines.
std::vector<std::string> ReadAsServed(const std::string &reader, const std::vector<std::string> &lines) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/bravel-richtext-XXXXXX";
  // An empty answer is noticed by the caller, which compares the number of lines with its number
  // of cases.
  if (!mkdtemp(pattern))
    return {};
  const std::filesystem::path folder = pattern;
  const std::string input = (folder / "formats.txt").string(), output = (folder / "html.txt").string();
  {
    // The inner block closes the file and so writes it out before the reader is started.
    std::ofstream file(input, std::ios::binary);
    for (const std::string &line : lines)
      file << line << "\n";
  }
  const pid_t child = fork();
  // The child sends its standard output to the file and then becomes the reader. It leaves through
  // _exit if that fails, so that the parent's exit handlers and buffered output do not run twice.
  if (child == 0) {
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
      _exit(126);
    execl(reader.c_str(), reader.c_str(), input.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // EXPECT is used because ASSERT can only stand in a function without a result; the folder is
  // also removed after a failed run.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> html;
  std::ifstream file(output, std::ios::binary);
  for (std::string line; std::getline(file, line);)
    html.push_back(line);
  std::filesystem::remove_all(folder);
  return html;
}

// Each character is looked at once, so the "&" of an inserted entity is not escaped again: q"u"ote
// becomes q&quot;u&quot;ote.
std::string EscapedForAttribute(const std::string &text) {
  std::string out;
  for (char c : text)
    out += c == '&' ? "&amp;" : c == '"' ? "&quot;" : c == '<' ? "&lt;" : std::string(1, c);
  return out;
}

TEST(RichTextFormat, ServedApplicationReadsWhatTheDesignWrites) {
#ifndef BRAVEL_RICHTEXT_HTML_READER
  GTEST_SKIP() << "fpc is not installed";
#else
  struct TCase {
    const char *URL;
    bool NewWindow;
    const char *Target;
  };
  const TCase cases[] = {
      {"http://h:8080/x", true, "_blank"},  {"http://h:8080/x?a=1:2", false, "_Self"},
      {"http://h/a%7Eb", true, "_blank"},   {"http://h/~u/p", false, "_Self"},
      {"~rel/a:b,c", true, "_blank"},       {"http://h/a(b)c", false, "_Self"},
      {"q\"u\"ote", true, "_blank"},       {"http://h/100%", false, "_Self"},
      {"%25~%7e", true, "_blank"},
  };
  // One line for each case in the same order, so line i of the answer belongs to cases[i].
  std::vector<std::string> lines;
  for (const TCase &c : cases) {
    TMemoryContent content(u"Hello world");
    content.SetCharFormat(0, 5, content.Bold());
    // What the editor's link effect gives the linked text.
    content.SetCharFormat(6, 11, {content.Font.Name, 10, 0xFF0000, rsUnderline});
    content.MakeLink(6, 11);
    THyperLinks links;
    links.push_back(std::make_unique<TBravelRichTextHyperLink>(TBravelRichTextHyperLink{"world", c.URL, c.NewWindow}));
    lines.push_back("Hello world\t" + GetRichTextFormat(content, links));
  }
  const std::vector<std::string> html = ReadAsServed(BRAVEL_RICHTEXT_HTML_READER, lines);
  // The loop indexes the cases by the answer's lines, so the counts must agree before it starts.
  ASSERT_EQ(html.size(), std::size(cases));
  for (size_t i = 0; i < html.size(); ++i) {
    const TCase &c = cases[i];
    SCOPED_TRACE(lines[i]);
    EXPECT_NE(html[i].find("font-weight:bolder;text-decoration:none\">Hello</span>"), std::string::npos) << html[i];
    // A link for a new window has the target "_blank", any other "_Self", and the address must
    // appear unchanged apart from the attribute's escapes.
    const std::string link =
        std::string("<a target=\"") + c.Target + "\" href=\"" + EscapedForAttribute(c.URL) + "\"><span";
    EXPECT_NE(html[i].find(link), std::string::npos) << html[i];
    EXPECT_NE(html[i].find(">world</span></a>"), std::string::npos) << html[i];
  }
#endif
}

} // namespace
} // namespace bravel::controls
