// Fuzz target of the XML scanner and tree: scans the input, reads it into a
// tree, looks things up, writes it and reads the writing back, which must
// write the same bytes again.
#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace bravel::foundation;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "xml fuzz: %s\n", what);
  std::abort();
}

// Every token, over a text source and over a string list whose lines may
// still hold CR characters.
void Scan(std::string_view text) {
  TXmlParser parser;
  parser.SetSourceText(text);
  parser.Reset();
  std::string scratch;
  std::string_view token;
  while (parser.NextConstruct(scratch, token))
    Check(!token.empty() || parser.LastKind() == tkEnd, "empty token");

  bravel::rtl::TStringList lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.Add(std::string(text.substr(start, end - start)));
    start = end + 1;
  }
  parser.SetSource(&lines);
  parser.Reset();
  while (parser.NextToken() != tkEnd)
    (void)parser.TextBetween(parser.TokenStart(), parser.CurrentPosition(), parser.LastKind());
}

// A reader known only by its serializer operations: the tree reads it token
// by token, the way every other reader is read.
class TTokenReader : public TSerializer {
public:
  explicit TTokenReader(TXMLStringSerializer &reader) : FIn(reader) {}
  const std::string &CurrentToken() override { return FIn.CurrentToken(); }
  const std::string &NextToken() override { return FIn.NextToken(); }
  void Error(const std::string &message) override { FIn.Error(message); }

private:
  TXMLStringSerializer &FIn;
};

void Look(const TXMLElement &element) {
  (void)element.FindChild("a");
  (void)element.FindChild("x:a b=\"1\"");
  (void)element.CountChildren("item");
  (void)element.FindChildNS("binding", "urn:x");
  (void)element.NamespacePrefix("urn:x");
  (void)element.GetAttribute("xmlns");
  (void)UnescapeXMLText(element.GetText());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  Scan(text);
  TXMLDocument document("");
  bool read = true;
  try {
    document.LoadFromXML(text);
  } catch (const bravel::rtl::Exception &) {
    // A parse error keeps what was read; that tree must write as well.
    read = false;
  }
  Look(document);
  const std::string written = document.AsXML();

  // Reading through a text reader's tokens gives the same tree, or the same
  // error, as reading the text straight.
  TXMLDocument viaReader("");
  viaReader.Clear();
  std::string readerError;
  std::string directError;
  try {
    TXMLDocument direct("");
    direct.LoadFromXML(text);
  } catch (const bravel::rtl::Exception &e) {
    directError = e.Message();
  }
  try {
    TXMLStringSerializer reader;
    reader.SetText(std::string(text));
    viaReader.LoadFrom(reader);
  } catch (const bravel::rtl::Exception &e) {
    readerError = e.Message();
  }
  Check(readerError == directError, "a text reader and the text disagree on an error");
  Check(viaReader.AsXML() == written, "a text reader's tree differs");

  TXMLDocument viaTokens("");
  viaTokens.Clear();
  std::string tokensError;
  try {
    TXMLStringSerializer reader;
    reader.SetText(std::string(text));
    TTokenReader tokens(reader);
    viaTokens.LoadFrom(tokens);
  } catch (const bravel::rtl::Exception &e) {
    tokensError = e.Message();
  }
  Check(tokensError == directError, "reading token by token and the text disagree on an error");
  Check(viaTokens.AsXML() == written, "reading token by token gives another tree");

  // What the serializer writes through a string writer is what AsXML gives.
  {
    TXMLStringSerializer writer;
    document.SaveTo(writer);
    writer.Flush();
    Check(writer.Text() == written, "a string writer's text differs");
  }

  // A document our writer produced reads back and writes the same bytes.
  TXMLDocument again("");
  try {
    again.LoadFromXML(written);
  } catch (const bravel::rtl::Exception &) {
    // Only a tree left by an error can hold what does not read back (an
    // element without a name).
    Check(!read, "what the writer wrote did not read back");
    return 0;
  }
  if (read)
    Check(again.AsXML() == written, "writing what the writer wrote changed it");
  return 0;
}
