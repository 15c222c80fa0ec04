// Tests of the XML tree: its text form, reading it back, errors, lookups and
// namespaces.
#include "foundation/XMLDocument.h"

#include "foundation/XMLTextSerializer.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace bravel::foundation;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps each CR LF as it is, which the byte comparisons need. A file that cannot be
// opened reads as an empty string and shows up as a mismatch.
std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The last line gets its CR LF too, because the writer ends its text with one.
std::string XmlLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The trees behind the committed round-trip fixtures; each covers one
// feature of the text form.
struct TFixture {
  const char *FileName;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*Build)(TXMLDocument &document);
};

// Each function gets a document whose root is already called "root". A new entry needs its file in
// the fixture folder before the golden test can pass.
const TFixture Fixtures[] = {
    {"settings.xml",
     [](TXMLDocument &d) {
       d.AddNamespaces();
       TXMLElement *section = d.AddChild("brn:section");
       section->SetAttribute("brn:name", "General");
       section->SetAttribute("Width", "640");
       section->AddChild("brn:section", "first & <second>")->SetAttribute("brn:name", "Recent");
     }},
    {"wrapping.xml",
     [](TXMLDocument &d) {
       TXMLElement *control = d.AddChild("object");
       // Together the seven attributes take 143 characters, too many for one line of the header.
       for (const char *name : {"Left", "Top", "Width", "Height", "Caption", "Visible", "TabOrder"})
         control->SetAttribute(name, std::string(name) + "Value");
       // The argument of AddChild may carry attributes behind the name, as in a start tag.
       control->AddChild("short x=\"1\"");
     }},
    {"cdata.xml",
     [](TXMLDocument &d) {
       TXMLElement *code = d.AddChild("code");
       // Holds a blank line, indented lines and a bare "<", all of which must come through a
       // section that the writer indents.
       code->AddCDataSection("procedure A;\r\n\r\n  begin\r\n    B(1 < 2);\r\n  end;");
       code->AddChild("deeper")->AddCDataSection("one line");
       code->AddCDataSection("");
     }},
    {"entities.xml",
     [](TXMLDocument &d) {
       d.AddChild("text", "a & b < c > d \"e\" 'f'");
       d.AddChild("blanks", "   three blanks first");
       // This ampersand already starts a character reference, unlike the bare one in the first
       // text.
       d.AddChild("reference", "&#233; stays");
       d.AddChild("quoted")->SetAttribute("value", "say \"hi\"");
     }},
    {"empty.xml",
     [](TXMLDocument &d) {
       d.AddChild("empty");
       d.AddChild("withAttribute")->SetAttribute("a", "");
       d.AddChild("nested")->AddChild("empty");
     }},
    {"mixed.xml",
     [](TXMLDocument &d) {
       TXMLElement *paragraph = d.AddChild("p", "Text before children  ");
       paragraph->AddChild("b", "bold");
       paragraph->AddChild("i")->AddChild("u", "deep");
       paragraph->AddComment("a comment\r\n\r\nover lines");
       TXMLElement *lines = d.AddChild("lines", "first\r\nsecond");
       lines->AddChild("child");
     }},
    {"declaration.xml",
     [](TXMLDocument &d) {
       // Set before Clear on purpose of order: the fixture thereby pins what Clear leaves of the
       // encoding and of the namespace attributes from the constructor.
       d.SetEncoding("utf-8");
       d.Clear();
       d.AddChild("item", "x");
     }},
};

// The build has to define BRAVEL_TEST_DATA as a string literal. The two tests below read this
// folder, and update mode writes to it.
fs::path RoundTripFolder() { return fs::path(BRAVEL_TEST_DATA) / "xml-roundtrip"; }

std::string Write(TXMLElement &element) { return element.AsXML(); }

// The writer's output for the fixture trees is the committed golden text.
// BRAVEL_UPDATE_GOLDEN=1 rewrites the files; read the diff before committing.
TEST(TXMLDocument, WritesTheGoldenFixtures) {
  // Only the presence of the variable counts, so a value of 0 turns the update on as well.
  const bool update = std::getenv("BRAVEL_UPDATE_GOLDEN") != nullptr;
  for (const TFixture &fixture : Fixtures) {
    SCOPED_TRACE(fixture.FileName);
    TXMLDocument document("root");
    fixture.Build(document);
    const std::string text = Write(document);
    const fs::path path = RoundTripFolder() / fixture.FileName;
    if (update) {
      fs::create_directories(path.parent_path());
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before ReadFile opens it again.
      std::ofstream(path, std::ios::binary) << text;
    }
    EXPECT_EQ(text, ReadFile(path));
  }
}

// Any document our writer produced reads back into a tree that writes the
// same bytes again.
TEST(TXMLDocument, RoundTripIsByteIdentical) {
  int files = 0;
  // Takes whatever lies in the folder, not just the names in the table. A file added by hand
  // therefore has to be in the exact form the writer produces.
  for (const auto &entry : fs::directory_iterator(RoundTripFolder())) {
    SCOPED_TRACE(entry.path().string());
    const std::string original = ReadFile(entry.path());
    TXMLDocument document("root");
    document.LoadFromXML(original);
    const std::string again = Write(document);
    EXPECT_EQ(again, original);
    TXMLDocument third("root");
    third.LoadFromXML(again);
    EXPECT_EQ(Write(third), original);
    ++files;
  }
  // One file for each of the seven table entries. Without this check an empty folder would pass.
  EXPECT_GE(files, 7);
}

// Documents from elsewhere: what the writer makes of them reads back and
// writes the same bytes again.
TEST(TXMLDocument, WritingOfAReadDocumentIsStable) {
  const char *cases[] = {
      "<?xml version='1.0' encoding='a\"b'?><r/>",
      "<r xsi:type=\"ns1:T\" aaaaaaaaaaaaaaaaaaaa=\"1\" bbbbbbbbbbbbbbbbbbbb=\"2\" cccccccccccccccccccc=\"3\"/>",
      "<r a='say \"hi\"'/>",
      "<r>\n  text  \n  <a/>tail\n</r>",
      "<r>\n  <!-- one\n       two -->\n  <![CDATA[x\n  y]]>\n</r>",
      "<r>a&amp;b&#10;<b>c</b>\n</r>",
  };
  for (const char *source : cases) {
    SCOPED_TRACE(source);
    TXMLDocument first("");
    first.LoadFromXML(source);
    // The source is not compared, since its quotes, line ends and indentation may come out
    // differently. What must hold is that the first written form no longer changes when it is read
    // and written again.
    const std::string written = Write(first);
    TXMLDocument second("");
    second.LoadFromXML(written);
    EXPECT_EQ(Write(second), written);
  }
}

TEST(TXMLDocument, TextFormOfTheSmallSettingsDocument) {
  TBRXMLDocument document("Configuration", true);
  TXMLElement *section = document.AddChild("brn:section");
  section->SetAttribute("brn:name", "General");
  section->SetAttribute("Theme", "Dark");
  section->AddChild("brn:section", "  x")->SetAttribute("brn:name", "Path");
  // Shows the main layout rules at once: four blanks for each level, one attribute to a line where
  // the header is too long, and CR LF after the last tag. Each leading blank of a text becomes an
  // "&nbsp;", so "  x" starts with two of them.
  EXPECT_EQ(Write(document),
            XmlLines({"<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                   "<Configuration xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
                   "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                   "    xmlns:brn=\"http://www.bravel.dev/palvo\">",
                   "    <brn:section brn:name=\"General\" Theme=\"Dark\">",
                   "        <brn:section brn:name=\"Path\">&nbsp;&nbsp;x</brn:section>",
                   "    </brn:section>",
                   "</Configuration>"}));
}

TEST(TXMLElement, WritesTypeAttributesOnlyWhenTyped) {
  // The text is parsed like the inside of a start tag, giving the name "value" and one attribute.
  // That attribute can be read at once, but writing leaves it out until SetTyped(true).
  TXMLElement element("value xsi:type=\"ns1:Point\"");
  EXPECT_EQ(element.GetAttribute("xsi:type"), "ns1:Point");
  EXPECT_EQ(Write(element), "<value />\r\n");
  element.SetTyped(true);
  EXPECT_EQ(Write(element), "<value xsi:type=\"ns1:Point\" />\r\n");
}

TEST(TXMLElement, RawCDataSectionWritesOnlyItsContent) {
  TXMLElement element("e");
  // The cast is unchecked and relies on AddCDataSection creating a TXMLCDataSection.
  auto *section = static_cast<TXMLCDataSection *>(element.AddCDataSection("a\r\nb"));
  section->SetRaw(true);
  TXMLStringSerializer writer;
  section->SaveTo(writer);
  writer.Flush();
  EXPECT_EQ(writer.Text(), "a\r\nb");
}

struct TXmlErrorCase {
  const char *Source;
  std::string Report;
};

// Malformed input raises the parse report with the message, the line index
// from 0 and the source line between the markers.
TEST(TXMLElement, ReportsParseErrors) {
  const TXmlErrorCase cases[] = {
      {"<1a/>", "XML Parse error ( Identifier expected. ) in line : 0:\r\n<<<1a/>>>"},
      {"<a\n 1='x'/>", "XML Parse error ( identifier expected. ) in line : 1:\r\n<< 1='x'/>>>"},
      {"<a b/>", "XML Parse error ( expected \"=\" ) in line : 0:\r\n<<<a b/>>>"},
      {"<a>\n<b>\n</a>", "XML Parse error ( expecting \"b\" but found \"a\" ) in line : 2:\r\n<<</a>>>"},
      {"<a>\n  <b/>", "XML Parse error ( expecting \"</\" but found \"\x1a\" ) in line : 2:\r\n<<  <b/>>>"},
      {"x", "XML Parse error ( expecting \"<\" but found \"\x1a\" ) in line : 1:\r\n<<x>>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Source);
    TXMLElement element("");
    try {
      element.LoadFromXML(c.Source);
      // Reached only when nothing was thrown. An exception of another type passes the catch below
      // and fails the test by itself.
      ADD_FAILURE() << "no error";
    } catch (const EXMLParseError &e) {
      EXPECT_EQ(e.Message(), c.Report);
    }
  }
}

TEST(TXMLElement, KeepsWhatWasReadBeforeAnError) {
  TXMLElement element("");
  // The closing "</a>" arrives while "c" is still open, which is the error.
  EXPECT_THROW(element.LoadFromXML("<a x=\"1\"><b>text</b><c><d/></a>"), EXMLParseError);
  EXPECT_EQ(element.GetAttribute("x"), "1");
  ASSERT_EQ(element.ChildCount(), 2);
  EXPECT_EQ(element.GetChildText("b"), "text");
  // "c" was never closed but is in the tree with its child, so an element has to be attached to
  // its parent before its content is read.
  EXPECT_NE(element.FindChild("c")->FindChild("d"), nullptr);
}

TEST(TXMLDocument, ReadsPrologEncodingAndPassesDocumentTypes) {
  TXMLDocument document("");
  // The ">" inside the entity value and those ending the inner declarations must not be taken for
  // the end of the DOCTYPE.
  document.LoadFromXML(XmlLines({"<?xml version='1.0' encoding='UTF-8'?>",
                              "<!-- first -->",
                              "<?xml-stylesheet href=\"a.xsl\"?>",
                              "<!DOCTYPE root SYSTEM \"http://example.invalid/x.dtd\" [",
                              "  <!ENTITY e \"x>y\">",
                              "  <!ELEMENT root (#PCDATA|a)*>",
                              "]>",
                              "<!-- second -->",
                              "<root a='1' b=\"it's\"><?pi x?><a/></root>"}));
  EXPECT_EQ(document.Encoding(), "UTF-8");
  // Only the two comments are kept as prolog; the stylesheet instruction and the document type are
  // passed over.
  ASSERT_EQ(document.PrologCount(), 2);
  EXPECT_EQ(document.Prolog(1)->GetText(), " second ");
  EXPECT_EQ(document.Name(), "root");
  EXPECT_EQ(document.GetAttribute("b"), "it's");
  // The instruction inside the root is dropped too, which leaves "a" as the only child.
  EXPECT_EQ(document.ChildCount(), 1);
}

TEST(TXMLDocument, RootWithoutAttributesHasNoNamespaces) {
  // A new document declares two namespaces of its own. Loading must clear them along with the name
  // "x", hence the count of 0 below.
  TXMLDocument document("x");
  document.LoadFromXML("<?xml version=\"1.0\"?><y><z/></y>");
  EXPECT_EQ(document.AttributeCount(), 0);
  EXPECT_EQ(document.Name(), "y");
}

TEST(TXMLElement, HeaderOnlyReadStopsAfterTheHeader) {
  TXMLElement record("");
  record.SetHeaderOnly(true);
  // What follows the header is malformed and would raise a parse error if it were read, so
  // returning normally proves that reading stopped.
  record.LoadFromXML("<item><BRN:Header kind=\"2\"/><body><broken</item>");
  ASSERT_EQ(record.ChildCount(), 1);
  EXPECT_EQ(record.GetChild(0)->GetAttribute("kind"), "2");
}

TEST(TXMLElement, FindsChildrenByLocalOrFullName) {
  TXMLElement root("r");
  TXMLElement *prefixed = root.AddChild("brn:section");
  TXMLElement *plain = root.AddChild("section");
  prefixed->SetAttribute("brn:name", "A");
  plain->SetAttribute("brn:name", "B");
  // A comment whose text equals the name must not be found or counted as a child of that name.
  root.AddComment("section");
  // A name without prefix matches children with any prefix, and the first in order wins. With a
  // prefix the full name has to agree, so "x:section" finds nothing.
  EXPECT_EQ(root.FindChild("section"), prefixed);
  EXPECT_EQ(root.FindChild("brn:section"), prefixed);
  EXPECT_EQ(root.FindChild("x:section"), nullptr);
  EXPECT_EQ(root.FindNthChild("section", 1), plain);
  // Attributes behind the name are ignored in a search.
  EXPECT_EQ(root.CountChildren("section ignored=\"1\""), 2);
  EXPECT_EQ(root.FindChildByAttribute("section", "brn:name", "B"), plain);
  EXPECT_EQ(root.FindChild(""), nullptr);
  // Changes the text of an existing child. For a name not found, as with "other" below, the child
  // is created, including the attributes given behind its name.
  root.SetChildText("brn:section", "t");
  EXPECT_EQ(prefixed->GetText(), "t");
  root.SetChildText("other a=\"1\"", "u");
  EXPECT_EQ(root.FindChild("other")->GetAttribute("a"), "1");
  root.DeleteChild("brn:section");
  EXPECT_EQ(root.FindChild("section"), plain);
}

TEST(TXMLElement, ResolvesNamespacePrefixesUpTheTree) {
  TXMLElement definitions("definitions xmlns=\"urn:wsdl\" xmlns:soap=\"urn:soap\"");
  // Both the "XMLNS" prefix and the address differ in case from the lookups below, which have to
  // match all the same.
  TXMLElement *binding = definitions.AddChild("binding XMLNS:w=\"URN:WSDL\"");
  binding->AddChild("soap:binding");
  binding->AddChild("operation");
  EXPECT_EQ(binding->NamespacePrefix("urn:soap"), "soap");
  // The declaration on the element itself comes before the default one on its parent, which names
  // the same namespace without a prefix.
  EXPECT_EQ(binding->NamespacePrefix("urn:wsdl"), "w");
  EXPECT_EQ(binding->NamespacePrefix("urn:none"), "");
  EXPECT_TRUE(binding->IsDefaultNamespace("URN:wsdl"));
  EXPECT_EQ(binding->QualifiedName("urn:soap", "binding", true), "soap:binding");
  EXPECT_EQ(binding->QualifiedName("urn:none", "x", false), "");
  EXPECT_NE(binding->FindChildNS("binding", "urn:soap"), nullptr);
  // "operation" has no prefix and so belongs to the default namespace, declared one level further
  // up.
  EXPECT_NE(binding->FindChildNS("operation", "urn:wsdl"), nullptr);
  EXPECT_EQ(binding->FindChildNS("operation", "urn:none"), nullptr);
  EXPECT_TRUE(binding->ParentIsSchema() == false);
  // The top of this tree is a plain element and not a document, so there is none to return.
  EXPECT_EQ(binding->GetDocument(), nullptr);
}

TEST(TXMLElement, CDataFromStreamIsCutAtEachClose) {
  bravel::rtl::TStringStream stream("a]]>b]]>");
  // The position is moved off the start to show two things: the whole stream is copied wherever it
  // stands, and the position is put back afterwards.
  stream.SetPosition(3);
  TXMLElement root("r");
  TXMLElement *child = root.AddCDataFromStream("data", stream);
  EXPECT_EQ(stream.Position(), 3);
  // A CDATA section cannot contain "]]>", so each one ends a section. The close at the very end
  // leaves an empty third piece.
  ASSERT_EQ(child->ChildCount(), 3);
  EXPECT_EQ(child->GetChild(0)->GetText(), "a");
  EXPECT_EQ(child->GetChild(1)->GetText(), "b");
  EXPECT_EQ(child->GetChild(2)->GetText(), "");
}

TEST(TXMLDocument, CreationDeclaresNamespacesAsAsked) {
  TXMLDocument plain("a");
  ASSERT_EQ(plain.AttributeCount(), 2);
  EXPECT_EQ(plain.GetAttributeByIndex(0)->Name(), "xmlns:xsd");
  EXPECT_EQ(TBRXMLDocument("b", false).AttributeCount(), 0);
  TBRXMLDocument product("c", true);
  EXPECT_EQ(product.AttributeCount(), 3);
  // Asking again must not declare the same namespaces twice.
  product.AddNamespaces();
  EXPECT_EQ(product.AttributeCount(), 3);
  EXPECT_EQ(product.Encoding(), "windows-1252");
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "<a>";
  for (int i = 0; i < depth; ++i)
    text += "</a>";
  return text;
}

// Follows only children and counts the element itself, so a lone element gives 1. A loop, since
// recursion would use stack for each level.
int Levels(const TXMLElement &element) {
  const TXMLElement *node = &element;
  int levels = 1;
  while (node->ChildCount() == 1) {
    node = node->GetChild(0);
    ++levels;
  }
  return levels;
}

// A text nested deeper than the limit is refused, however deep (without
// exhausting the stack); the limit itself reads.
TEST(TXMLElement, NestingDeeperThanTheLimitIsRefused) {
  auto element = std::make_unique<TXMLElement>("");
  element->LoadFromXML(Nested(MaxXMLNesting));
  EXPECT_EQ(Levels(*element), MaxXMLNesting);
  // The first depth checks the exact boundary. The second is far beyond it, where a reader that
  // went down without a limit would run out of stack.
  for (const int depth : {MaxXMLNesting + 1, 200000}) {
    SCOPED_TRACE(depth);
    try {
      TXMLElement other("");
      other.LoadFromXML(Nested(depth));
      ADD_FAILURE() << "no error";
    } catch (const EXMLParseError &e) {
      // The 500 is spelled out, so a change of MaxXMLNesting has to be made here too. Only the
      // start is compared, because the report goes on with the source line, 1,400,000 characters
      // at the greater depth.
      const std::string expected = "XML Parse error ( Elements are nested more than 500 deep ) in line : 0:";
      EXPECT_EQ(e.Message().substr(0, expected.size()), expected);
    }
  }
}

// A tree built as deep as a caller likes is written in a size that grows
// with it (the indentation stops growing), and freed without recursion.
TEST(TXMLElement, DeepTreesAreWrittenInLinearSizeAndFreedWithoutStack) {
  const int depth = 200000;
  auto root = std::make_unique<TXMLElement>("a");
  TXMLElement *node = root.get();
  for (int i = 1; i < depth; ++i)
    node = node->AddChild("a");
  const std::string text = root->AsXML();
  // The widest indentation the writer may use, at four blanks for each level.
  const size_t deepest = size_t(TSerializer::MaxIndentLevel) * 4;
  // Each element takes at most two lines, and 8 characters are enough for "</a>" with its line
  // break. If the indentation kept growing, 200000 levels would need about 160 billion blanks.
  EXPECT_LE(text.size(), size_t(depth) * 2 * (deepest + 8));
  // The first search shows that the widest indentation is really reached, the second that no line
  // goes beyond it.
  EXPECT_NE(text.find("\r\n" + std::string(deepest, ' ') + "<a>"), std::string::npos);
  EXPECT_EQ(text.find(std::string(deepest + 1, ' ')), std::string::npos);
  // Frees the whole chain at this point; a destructor calling itself for each child would exhaust
  // the stack.
  root.reset();

  // Up to the limit, what was written reads back and writes the same bytes.
  root = std::make_unique<TXMLElement>("");
  root->LoadFromXML(Nested(MaxXMLNesting));
  const std::string first = root->AsXML();
  TXMLElement again("");
  again.LoadFromXML(first);
  EXPECT_EQ(Levels(again), MaxXMLNesting);
  EXPECT_EQ(again.AsXML(), first);
}

// A read tree's nodes and lists share large blocks of memory. Parts of it
// live on without it, are edited and freed in any order and on another
// thread than the one that read them, while other trees are read into the
// memory it gave back.
TEST(TXMLElement, PartsOfAReadTreeLiveOnWithoutIt) {
  const std::string form = "<form><object class=\"TWebPanel\" Hint=\"a hint of more than sixteen\">"
                           "<Caption>first &amp; more</Caption><object name=\"Button2\"/><![CDATA[code]]>"
                           "</object><Font name=\"Tahoma\"/></form>";
  // The join comes before the return, so the document is complete and the thread that read it has
  // ended when the caller gets it.
  auto ReadOnThread = [&form] {
    std::unique_ptr<TXMLDocument> document;
    std::thread([&] {
      document = std::make_unique<TXMLDocument>("");
      document->LoadFromXML(form);
    }).join();
    return document;
  };
  // Each tree is freed at the end of its round, so the next can take over its memory. The 40
  // letters replace a shorter hint; a part still pointing into memory given back would show
  // foreign text in the comparisons.
  auto ReadAnother = [&form] {
    for (int i = 0; i < 3; ++i) {
      TXMLDocument other("");
      other.LoadFromXML(form);
      other.GetChild(0)->SetAttribute("Hint", std::string(40, 'x'));
    }
  };
  // Both halves of the test end in this same text: the inner object is gone, and an attribute and
  // a child have been added after the read.
  const std::string kept = "<object class=\"TWebPanel\"\r\n    Hint=\"a hint of more than sixteen\"\r\n"
                           "    Top=\"a value added after the read\">\r\n"
                           "    <Caption>first &amp; more</Caption>\r\n"
                           "    <![CDATA[\r\n    code\r\n    ]]>\r\n"
                           "    <added>text added after the read</added>\r\n"
                           "</object>\r\n";

  // Taken out of a tree read here, which is then freed.
  auto read = std::make_unique<TXMLDocument>("");
  read->LoadFromXML(form);
  TXMLElement taken("");
  // Moves the name, attributes and children of the object into an element that is not part of the
  // tree. Freeing that tree on the next line must not touch them.
  taken.TakeContentFrom(*read->GetChild(0));
  read.reset();
  ReadAnother();
  taken.RemoveChild(taken.FindChild("object"));
  taken.SetAttribute("Top", "a value added after the read");
  taken.AddChild("added", "text added after the read");
  ReadAnother();
  EXPECT_EQ(taken.AsXML(), kept);

  // Read on another thread, parts freed here before and after the rest.
  read = ReadOnThread();
  // The parts are freed out of the order in which they were read, the last child of the form first
  // and then one from the middle of the object.
  read->RemoveChild(read->FindChild("Font"));
  TXMLElement *object = read->GetChild(0);
  object->RemoveChild(object->FindChild("object"));
  object->SetAttribute("Top", "a value added after the read");
  object->AddChild("added", "text added after the read");
  ReadAnother();
  EXPECT_EQ(object->AsXML(), kept);
  // Frees the rest on a third thread, neither the reading one nor this one. From here on the
  // pointer "object" is no longer valid.
  std::thread([&read] { read.reset(); }).join();
  // Reads once more into the memory given back by that thread. Nothing is compared; damage would
  // show as a crash or a parse error.
  ReadAnother();
}

} // namespace
