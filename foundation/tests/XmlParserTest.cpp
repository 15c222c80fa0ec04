// Tests of the XML scanner and the shared XML text operations.
#include "foundation/XmlParser.h"

#include "foundation/ServiceRegistry.h"
#include "foundation/tests/DebugPieces.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace bravel::foundation;

namespace {

using TTokens = std::vector<std::pair<int, std::string>>;

TTokens ScanAll(TXmlParser &parser) {
  TTokens tokens;
  parser.Reset();
  while (int kind = parser.NextToken())
    tokens.emplace_back(kind, std::string(parser.TokenText()));
  return tokens;
}

struct TScanCase {
  const char *Name;
  std::string Source;
  TTokens Expected;
  int FinalState = psContent;
};

class XmlParserScan : public testing::TestWithParam<TScanCase> {};

TEST_P(XmlParserScan, GivesTokensAndKinds) {
  const TScanCase &c = GetParam();
  TXmlParser parser;
  parser.SetSourceText(c.Source);
  EXPECT_EQ(ScanAll(parser), c.Expected);
  EXPECT_EQ(parser.State(), c.FinalState);
  EXPECT_TRUE(parser.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParserScan,
    testing::Values(
        TScanCase{"EmptyElement", "<a/>", {{8, "<"}, {9, "a"}, {8, "/>"}}},
        TScanCase{"EndTag", "</a>", {{8, "</"}, {9, "a"}, {8, ">"}}},
        TScanCase{"AttributeValues",
                  "<a b='x' c=\"y\" d=12 e=1.5e3 f=g>",
                  {{8, "<"}, {9, "a"},
                   {6, "b"}, {3, "="}, {1, "'x'"},
                   {6, "c"}, {3, "="}, {1, "\"y\""},
                   {6, "d"}, {3, "="}, {4, "12"},
                   {6, "e"}, {3, "="}, {5, "1.5e3"},
                   {6, "f"}, {3, "="}, {3, "g"},
                   {8, ">"}}},
        TScanCase{"NumberThenLetter", "<a b=1a>", {{8, "<"}, {9, "a"}, {6, "b"}, {3, "="}, {4, "1"}, {6, "a"}, {8, ">"}}},
        TScanCase{"ExponentWithoutDigits", "<a b=2E+ c=3.x>",
                  {{8, "<"}, {9, "a"}, {6, "b"}, {3, "="}, {5, "2E+"}, {6, "c"}, {3, "="}, {4, "3"}, {7, "."}, {6, "x"}, {8, ">"}}},
        TScanCase{"Declaration", "<?xml version=\"1.0\"?>",
                  {{12, "<?"}, {9, "xml"}, {6, "version"}, {3, "="}, {1, "\"1.0\""}, {12, "?>"}}},
        TScanCase{"GreaterThanInText", "<a>x>y</a>", {{8, "<"}, {9, "a"}, {8, ">"}, {14, "x>y"}, {8, "</"}, {9, "a"}, {8, ">"}}},
        TScanCase{"SlashInTagIsSymbol", "<a / b>", {{8, "<"}, {9, "a"}, {7, "/"}, {6, "b"}, {8, ">"}}},
        TScanCase{"CommentPieces", "<!-- a-b -->", {{13, "<!-"}, {13, "-"}, {13, " a-"}, {13, "b -->"}}},
        TScanCase{"CDataInOneLine", "<![CDATA[x<y]]>z", {{11, "<![CDATA[x<y]]>"}, {14, "z"}}, psTextContinued},
        TScanCase{"DoubleQuotedOverLines", "<a b=\"x\n  y\" c=1>",
                  {{8, "<"}, {9, "a"}, {6, "b"}, {3, "="}, {1, "\"x"}, {1, "y\""}, {6, "c"}, {3, "="}, {4, "1"}, {8, ">"}}},
        TScanCase{"SingleQuotedEndsAtApostrophe", "<a b='x\"\ny\"z'>",
                  {{8, "<"}, {9, "a"}, {6, "b"}, {3, "="}, {1, "'x\""}, {1, "y\"z'"}, {8, ">"}}},
        TScanCase{"TextOverLinesKeepsBlanks", "<a>x\r\n\r\n  y</a>",
                  {{8, "<"}, {9, "a"}, {8, ">"}, {14, "x"}, {14, "  y"}, {8, "</"}, {9, "a"}, {8, ">"}}},
        TScanCase{"ControlCharacterBelongsToText", "<a>x\x01y</a>",
                  {{8, "<"}, {9, "a"}, {8, ">"}, {14, "x\x01y"}, {8, "</"}, {9, "a"}, {8, ">"}}},
        TScanCase{"UnclosedCommentRunsToTheEnd", "<!-- x\ny", {{13, "<!-"}, {13, "-"}, {13, " x"}, {13, "y"}}, psCommentContinued},
        TScanCase{"NamesInUtf8", "<gr\xC3\xB6\xC3\x9F" "e \xC3\xA9=x\xC3\xA9>",
                  {{8, "<"}, {9, "gr\xC3\xB6\xC3\x9F" "e"}, {6, "\xC3\xA9"}, {3, "="}, {3, "x\xC3\xA9"}, {8, ">"}}},
        TScanCase{"DeepIndentation", "<a\n" + std::string(21, ' ') + "b='1'" + std::string(33, ' ') + "c=2\t" + std::string(16, ' ') + ">",
                  {{8, "<"}, {9, "a"}, {6, "b"}, {3, "="}, {1, "'1'"}, {6, "c"}, {3, "="}, {4, "2"}, {8, ">"}}},
        TScanCase{"NoLines", "", {}},
        TScanCase{"OnlyEmptyLines", "\r\n\n\r", {}}),
    [](const testing::TestParamInfo<TScanCase> &info) { return std::string(info.param.Name); });

TEST(XmlParser, JoinsConstructsOverLinesAsTheReadersDo) {
  struct TCase {
    std::string Source;
    std::vector<std::string> Expected;
  } cases[] = {
      {"<!-- a\n  b\n-->", {"<!-- a\r\n  b\r\n-->"}},
      // The writer's CDATA at level 2: inner lines lose the eight blanks.
      {"        <![CDATA[\n        one\n\n          two\n        ]]>", {"<![CDATA[\r\none\r\n\r\n  two\r\n]]>"}},
      // Deeper than the blanks passed over at once.
      {std::string(20, ' ') + "<![CDATA[\n" + std::string(23, ' ') + "x\n" + std::string(19, ' ') + "y\n" +
           std::string(20, ' ') + "]]>",
       {"<![CDATA[\r\n   x\r\n" + std::string(19, ' ') + "y\r\n]]>"}},
      {"<a b=\"x\n  y\">", {"<", "a", "b", "=", "\"x\r\n  y\"", ">"}},
      {"<a>x\n  y</a>", {"<", "a", ">", "x\r\n  y", "</", "a", ">"}},
      // Line ends mixed: CR alone before a later LF, CR LF, LF CR.
      {"<a>x\ry\r\nz\n\rw\r\rv</a>", {"<", "a", ">", "x\r\ny\r\nz\r\n\r\nw\r\n\r\nv", "</", "a", ">"}},
      // A construct left open at the end is lost.
      {"<a>x", {"<", "a", ">"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Source);
    TXmlParser parser;
    parser.SetSourceText(c.Source);
    parser.Reset();
    std::vector<std::string> got;
    std::string scratch;
    std::string_view token;
    while (parser.NextConstruct(scratch, token))
      got.emplace_back(token);
    EXPECT_EQ(got, c.Expected);
  }
}

// After a value, NextNameInTag gives the next name, with its kind, place and
// line, exactly as NextConstruct would; where no attribute name comes next,
// it passes over no more than the blanks and line ends before the token.
TEST(XmlParser, NameAfterAValueIsReadAsTheNextConstructWould) {
  std::string manyLines = "<a";
  for (int i = 0; i < 80; ++i)
    manyLines += "\r\n" + std::string(size_t(i % 9), ' ') + "n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  manyLines += ">";
  const std::string sources[] = {
      "<a b='1' c=\"2\"\td='3'/>",
      "<a b='1'c='2'>",
      "<a b='1'\n\n\n   c='2'\n  />",
      "<a b='1' \xC3\xA9='2'>",
      "<a b='1' _c='2' 3='4'>",
      "<a b='1' ?>",
      "<a b='1' <c d='2'>",
      "<a b='1' </c>",
      "<a b='1' = c>",
      "<a b='1'\n",
      "<a b='1'",
      "<a b=\"x\n y\" c='2'>",
      manyLines,
  };
  using TRead = std::tuple<int, std::string, int, int, int>;
  auto Read = [](TXmlParser &p, std::string_view token) {
    return TRead{p.LastKind(), std::string(token), p.TokenStart().Line, p.TokenStart().Column, p.State()};
  };
  for (const std::string &source : sources) {
    SCOPED_TRACE(source);
    TXmlParser plain, fast;
    plain.SetSourceText(source);
    fast.SetSourceText(source);
    plain.Reset();
    fast.Reset();
    std::vector<TRead> expected, got;
    std::string scratch;
    std::string_view token;
    while (plain.NextConstruct(scratch, token))
      expected.push_back(Read(plain, token));
    int names = 0;
    for (;;) {
      const bool afterValue = fast.LastKind() == tkString && fast.State() == psTag;
      if (afterValue && fast.NextNameInTag(token)) {
        ++names;
        got.push_back(Read(fast, token));
      } else if (fast.NextConstruct(scratch, token)) {
        got.push_back(Read(fast, token));
      } else {
        break;
      }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(fast.LineIndex(), plain.LineIndex());
    EXPECT_EQ(fast.LineCount(), plain.LineCount());
    if (source == manyLines) {
      EXPECT_EQ(names, 79);
    }
  }
}

// A string list is read as it is: a line may still hold a CR or LF, which is
// passed over without moving the columns.
TEST(XmlParser, ReadsAStringListSource) {
  bravel::rtl::TStringList lines;
  lines.Add("<a b='1'>x");
  lines.Add("");
  lines.Add("y\r<c/>\n</a>");
  TXmlParser parser;
  parser.SetSource(&lines);
  EXPECT_EQ(ScanAll(parser), (TTokens{{8, "<"}, {9, "a"}, {6, "b"}, {3, "="}, {1, "'1'"}, {8, ">"}, {14, "x"},
                                      {14, "y"}, {14, ""}, {8, "<"}, {9, "c"}, {8, "/>"}, {8, "</"}, {9, "a"}, {8, ">"}}));
  parser.Reset();
  std::string scratch;
  std::string_view token;
  for (int i = 0; i < 7; ++i)
    ASSERT_TRUE(parser.NextConstruct(scratch, token));
  EXPECT_EQ(token, "x\r\n\r\ny\r");
}

TEST(XmlParser, ReportsPositionsAndLineIndexPastEmptyLines) {
  TXmlParser parser;
  parser.SetSourceText("\n\n  <ab x='1'/>");
  parser.Reset();
  EXPECT_EQ(parser.NextToken(), tkTagDelimiter);
  EXPECT_EQ(parser.TokenStart(), (TXmlPosition{2, 2}));
  EXPECT_EQ(parser.NextToken(), tkTagName);
  EXPECT_EQ(parser.CurrentPosition(), (TXmlPosition{5, 2}));
  EXPECT_EQ(parser.LineText(), "  <ab x='1'/>");
  while (parser.NextToken()) {
  }
  EXPECT_EQ(parser.LineIndex(), 3);
  EXPECT_EQ(parser.LastKind(), tkEnd);
}

// Lines of a text split one character at a time, as the reference for the
// parser's own split.
std::vector<std::string> PlainLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else {
      line += text[i++];
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

// Line breaks are found many bytes at a time: CR LF pairs cut by that
// stride, lines longer than it, empty lines and a text without a final break
// split as a plain walk over the characters does.
TEST(XmlParser, SplitsATextAsAPlainWalkDoes) {
  std::string many;
  for (int i = 0; i < 3000; ++i)
    many += std::string(size_t(i % 90), 'x') + (i % 7 == 0 ? "\r" : i % 5 == 0 ? "\n\n" : "\r\n");
  many += "last";
  const std::string a63(63, 'a');
  const std::vector<std::pair<const char *, std::string>> cases = {
      {"CR LF across the stride", a63 + "\r\nb"},
      {"CR before a CR LF across it", a63 + "\r\r\nb\n"},
      {"LF right after the stride", std::string(64, 'a') + "\nb"},
      {"long line without a final break", std::string(200, 'a')},
      {"final CR LF at the stride", std::string(62, 'a') + "\r\n"},
      {"CR alone at the stride's end", a63 + "\rb"},
      {"LF then CR across the stride", a63 + "\n\rb"},
      {"two CR LFs across the stride", std::string(62, 'a') + "\r\n\r\nb"},
      {"final CR at the stride", a63 + "\r"},
      {"only breaks", "\n\r\n\r\r"},
      {"thousands of mixed lines", many},
  };
  for (const auto &[name, text] : cases) {
    SCOPED_TRACE(name);
    const std::vector<std::string> expected = PlainLines(text);
    TXmlParser parser;
    parser.SetSourceText(text);
    parser.Reset();
    std::vector<std::pair<int, std::string>> seen;
    do
      if (!parser.LineText().empty())
        seen.emplace_back(parser.LineIndex(), std::string(parser.LineText()));
    while (parser.NextLine());
    std::vector<std::pair<int, std::string>> nonEmpty;
    for (size_t i = 0; i < expected.size(); ++i)
      if (!expected[i].empty())
        nonEmpty.emplace_back(int(i), expected[i]);
    EXPECT_EQ(seen, nonEmpty);
    ASSERT_EQ(parser.LineCount(), int(expected.size()));
    if (expected.empty())
      continue;
    std::string joined;
    for (size_t i = 0; i < expected.size(); ++i)
      joined += (i ? "\r\n" : "") + expected[i];
    const TXmlPosition end{int(expected.back().size()), int(expected.size()) - 1};
    EXPECT_EQ(parser.TextBetween({0, 0}, end, tkText), joined);
  }
}

// Everything a reader can ask of the scanner as it goes, one entry a step:
// each construct (read with the fast forms wherever they apply) with its
// kind, text, places, state, line and line text, and at the end the line
// index, count and places past the last line.
using TTrace = std::vector<std::string>;

TTrace Trace(TXmlParser &parser) {
  TTrace trace;
  auto Note = [&](std::string_view what, std::string_view token) {
    const TXmlPosition start = parser.TokenStart(), now = parser.CurrentPosition();
    trace.push_back(std::string(what) + " " + std::to_string(parser.LastKind()) + " [" + std::string(token) + "] " +
                    std::to_string(start.Line) + ":" + std::to_string(start.Column) + "-" + std::to_string(now.Line) +
                    ":" + std::to_string(now.Column) + " s" + std::to_string(parser.State()) + " l" +
                    std::to_string(parser.LineIndex()) + " <" + std::string(parser.LineText()) + ">");
  };
  parser.Reset();
  std::string scratch, last;
  std::string_view token;
  std::vector<TXmlPosition> places;
  for (;;) {
    places.push_back(parser.TokenStart());
    if (parser.LastKind() == tkString && parser.State() == psTag && parser.NextNameInTag(token)) {
      Note("name", token);
    } else if (parser.LastKind() == tkAttributeName && parser.NextQuotedValue(token)) {
      Note("value", token);
    } else if (last == "</" && parser.NextEndTag("a")) {
      Note("end", "a>");
    } else if (parser.NextConstruct(scratch, token)) {
      Note("construct", token);
    } else {
      break;
    }
    last = parser.LastKind() == tkEnd ? "" : std::string(token);
  }
  Note("end", "");
  trace.push_back("lines " + std::to_string(parser.LineCount()));
  // Texts between places already passed, for each kind that joins.
  for (size_t i = 0; i + 1 < places.size(); i += 3)
    for (int kind : {tkText, tkCData})
      trace.push_back(parser.TextBetween(places[i], places[std::min(i + 4, places.size() - 1)], kind));
  // Moving line by line from the start.
  parser.Reset();
  do
    Note("line", "");
  while (parser.NextLine());
  return trace;
}

// A text source is split into lines by the parser itself; a string list of
// the same lines is read as it stands. Both must give the same trace, with
// breaks of each kind, empty lines, constructs over lines and the fast forms
// stopping at line ends.
TEST(XmlParser, ReadsATextAsTheListOfItsLines) {
  std::vector<std::string> sources = {
      "",
      "\r\n",
      "<a/>",
      "\n\n  <a b='1'\r\n\r\n   c=\"2\"\n/>\r\n",
      "<a b=\"x\r\n  y\" c='3'\n>t\r\n\r\n  u</a\n>\n",
      "  <![CDATA[\r\n  one\r\r\n\n    two\r\n  ]]>\n<!-- c\n\r  - d -->\r",
      "<a>\n</\na>\n\r\n</a \n>",
      "<a b\n=\n'1'\n c = '2' d\n='3'></a>",
      "<?xml version=\"1.0\"?>\r\n<a>x&amp;y\ry</a>\r\n\r\n",
      "<a>unclosed\n  text",
      "<a b='unclosed\nvalue",
      "<!-- unclosed\n comment\n",
  };
  // Pieces put together with every kind of break between them.
  const char *const pieces[] = {"<a", " b='1'", "c=\"2\"", ">", "text", "</", "a>", "<![CDATA[x", "]]>", "<!--", "-->",
                                "  ", "\t", "=", "'v", "/>", "<?p", "?>", "1.5e3"};
  const char *const breaks[] = {"", "", "\n", "\r\n", "\r", "\n\r", "\r\n\r\n"};
  uint32_t seed = 7;
  auto Next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Long texts too: the breaks are looked for many bytes at a time.
  for (int i = 0; i < 340; ++i) {
    std::string source;
    for (int j = int(Next(i < 300 ? 20 : 400)); j >= 0; --j)
      source += std::string(pieces[Next(std::size(pieces))]) + breaks[Next(std::size(breaks))];
    sources.push_back(source);
  }
  // A CR LF across each boundary of those pieces of bytes.
  for (size_t at : {15, 16, 63, 64, 255, 256, 511})
    sources.push_back(std::string(at - 1, ' ') + "\r\n<a>" + std::string(at, 'x') + "\r\n</a>\r" + std::string(300, ' '));
  for (const std::string &source : sources) {
    SCOPED_TRACE(testing::PrintToString(source));
    bravel::rtl::TStringList lines;
    for (const std::string &line : PlainLines(source))
      lines.Add(line);
    TXmlParser text, list;
    text.SetSourceText(source);
    list.SetSource(&lines);
    ASSERT_EQ(Trace(text), Trace(list));
  }
}

// After "<", NextTagName gives the tag name with its kind, place and state
// exactly as NextConstruct would, and reads nothing where no name follows
// straight away.
TEST(XmlParser, TagNameAfterAnOpeningIsReadAsTheNextConstructWould) {
  const std::string sources[] = {
      "<a>",
      "<a b='1'/><c/>",
      "< a>",
      "<1a>",
      "<_a:b.c-d\xC3\xA9>",
      "<?xml version='1.0'?><a/>",
      "</a><b>",
      "<!-- x --><a>",
      "<![CDATA[x]]><a>",
      "<a\n>",
      "<\na>",
      "<",
      "<" + std::string(40, 'n'),
      "x<y>z",
  };
  using TRead = std::tuple<int, std::string, int, int, int>;
  auto Read = [](TXmlParser &p, std::string_view token) {
    return TRead{p.LastKind(), std::string(token), p.TokenStart().Line, p.TokenStart().Column, p.State()};
  };
  for (const std::string &source : sources) {
    SCOPED_TRACE(source);
    TXmlParser plain, fast;
    plain.SetSourceText(source);
    fast.SetSourceText(source);
    plain.Reset();
    fast.Reset();
    std::vector<TRead> expected, got;
    std::string scratch;
    std::string_view token;
    while (plain.NextConstruct(scratch, token))
      expected.push_back(Read(plain, token));
    while (true) {
      const bool afterOpening = !got.empty() && std::get<1>(got.back()) == "<";
      if (afterOpening && fast.NextTagName(token))
        got.push_back(Read(fast, token));
      else if (fast.NextConstruct(scratch, token))
        got.push_back(Read(fast, token));
      else
        break;
    }
    EXPECT_EQ(got, expected);
  }
}

// Names and quoted values end at their first byte that cannot stand in
// them, wherever it falls among the bytes the scan tests at once, and at
// the end of the text when none does; a string list's lines give the same.
TEST(XmlParser, NamesAndValuesEndAtTheirFirstForeignByte) {
  auto isNameChar = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 128 || c == '-' ||
           c == '.' || c == ':' || c == '_';
  };
  // The tag name, or the quoted value read after "<a v", of one source.
  auto scan = [](const std::string &source, bool asList, bool value) {
    bravel::rtl::TStringList lines;
    TXmlParser parser;
    if (asList) {
      lines.Add(source);
      parser.SetSource(&lines);
    } else {
      parser.SetSourceText(source);
    }
    parser.Reset();
    for (int i = 0; i < (value ? 3 : 2); ++i)
      parser.NextToken();
    if (!value)
      return std::string(parser.TokenText());
    std::string_view quoted;
    return parser.NextQuotedValue(quoted) ? std::string(quoted) : std::string("(none)");
  };
  for (const size_t length : {1, 7, 8, 14, 15, 16, 17, 31, 32, 33}) {
    const std::string name = "n" + std::string(length - 1, 'x');
    const std::string text(length, 'x');
    for (const bool asList : {false, true}) {
      SCOPED_TRACE(testing::Message() << "length " << length << (asList ? ", string list" : ", text"));
      EXPECT_EQ(scan("<" + name, asList, false), name);
      EXPECT_EQ(scan("<a v=\"" + text, asList, true), "(none)");
      for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        const char c = char(code);
        EXPECT_EQ(scan("<" + name + c + "yz/>", asList, false), isNameChar(c) ? name + c + "yz" : name);
        const std::string value = c == '"' ? "\"" + text + "\""
                                  : code < 32 && c != '\t' ? "(none)"
                                                           : "\"" + text + c + "w\"";
        EXPECT_EQ(scan("<a v=\"" + text + c + "w\">", asList, true), value);
      }
    }
  }
}

TEST(XmlParser, RefusesToRunWithoutSource) {
  TXmlParser parser;
  for (auto run : {+[](TXmlParser &p) { p.Reset(); }, +[](TXmlParser &p) { p.NextToken(); }}) {
    try {
      run(parser);
      ADD_FAILURE() << "no exception";
    } catch (const bravel::rtl::Exception &e) {
      EXPECT_EQ(e.Message(), "Strings can't be nil");
    }
  }
}

TEST(XmlText, EscapesAndUnescapes) {
  struct TCase {
    std::string Plain, Escaped;
  } cases[] = {
      {"  a&b", "&nbsp;&nbsp;a&amp;b"},
      {"x<y>z \"q\" 'r'", "x&lt;y&gt;z \"q\" 'r'"},
      {"&lt;", "&amp;lt;"},
      {"   ", "&nbsp;&nbsp;&nbsp;"},
      {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Plain);
    EXPECT_EQ(EscapeXMLText(c.Plain), c.Escaped);
    EXPECT_EQ(UnescapeXMLText(c.Escaped), c.Plain);
  }
  struct TDecode {
    std::string Text, Plain;
  } decodes[] = {
      {"&apos;&quot;&nbsp;&gt;", "'\" >"},
      {"&#233; &foo; & &amp", "&#233; &foo; & &amp"},
      {"&amp;amp;", "&amp;"},
      {"a&", "a&"},
  };
  for (const auto &d : decodes) {
    SCOPED_TRACE(d.Text);
    EXPECT_EQ(UnescapeXMLText(d.Text), d.Plain);
  }
}

TEST(XmlText, TellsXmlStreamsAfterAnyByteOrderMark) {
  struct TCase {
    std::string Bytes;
    bool IsXml;
  } cases[] = {
      {"<?xml version", true},
      {"\xEF\xBB\xBF<?xml v", true},
      {"\xFF\xFE<?xml ve", true},
      {std::string("\0\0\xFE\xFF<?xml", 10), true},
      {"<?xml ve", false}, // fewer than 9 bytes
      {"<?XML version", false},
      {" <?xml version", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Bytes);
    bravel::rtl::TStringStream stream(c.Bytes);
    EXPECT_EQ(IsXMLStream(stream), c.IsXml);
    EXPECT_EQ(stream.Position(), 0);
  }
  bravel::rtl::TStringStream later("ab<?xml version");
  later.SetPosition(2);
  EXPECT_TRUE(IsXMLStream(later));
  EXPECT_EQ(later.Position(), 2);
}

std::vector<std::string> DebugPieces;

TEST(XmlText, DebugOutputIsOffUntilAHandlerIsInstalledAndCutsPieces) {
  DebugPieces.clear();
  DebugOutput("secret");
  bravel::foundation::TDebugPieces pieces(DebugPieces);
  TServiceRegistry caught;
  caught.Register<TDebugOutputHandler>(pieces);
  std::string words;
  for (int i = 0; i < 30; ++i)
    words += "word" + std::to_string(i % 10) + "  ";
  const std::string longWord(450, 'x');
  DebugOutput("one\r\ntwo\n\r" + words + "\n" + longWord);
  caught.Clear();
  ASSERT_EQ(DebugPieces.size(), 8u);
  EXPECT_EQ(DebugPieces[0], "one");
  EXPECT_EQ(DebugPieces[1], "two");
  EXPECT_EQ(DebugPieces[2], "");
  EXPECT_EQ(DebugPieces[3], words.substr(0, 196)); // cut after the last blank within 200
  EXPECT_EQ(DebugPieces[4], words.substr(196));
  EXPECT_EQ(DebugPieces[5], longWord.substr(0, 200));
  EXPECT_EQ(DebugPieces[6].size(), 200u);
  EXPECT_EQ(DebugPieces[7].size(), 50u);
}

} // namespace
