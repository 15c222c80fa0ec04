// The comparison of our XML tree with libxml2's.
#include "tools/xmloracle/XmlOracle.h"

#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"
#include "platform/rtl/Exception.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <iconv.h>

#include <strings.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace bravel::tools {

namespace {

using foundation::TXMLElement;
using foundation::TXMLNodeKind;

// Checks our XML reader against libxml2 on one file and describes the first difference.
// CompareWithLibxml2 hands the file's bytes to libxml2 and skips what cannot be compared; then our
// reader loads the same file by name, and Compare walks both trees in step. Names and values of
// our tree pass through TToUtf8, and values also through AsXmlReadsIt, because our side holds text
// as written while libxml2 gives decoded UTF-8. Since the skips come first, a load error is
// reported just for a file that libxml2 accepted.
std::string ReadBytes(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Recognizes UTF-16 and UTF-32 by byte order mark, and UTF-16 without one by the zero bytes in its
// opening "<?". Input shorter than a mark does not match it.
bool IsWideText(std::string_view bytes) {
  auto starts = [&](std::string_view head) { return bytes.substr(0, head.size()) == head; };
  // The heads with zero bytes need their explicit length 4. Built from a plain literal, a view
  // would end at the first zero, and "\0\0\xFE\xFF" would be empty and match any file.
  return starts("\xFF\xFE") || starts("\xFE\xFF") || starts(std::string_view("\0\0\xFE\xFF", 4)) ||
         starts(std::string_view("<\0?\0", 4)) || starts(std::string_view("\0<\0?", 4));
}

// Code pages whose characters of two bytes may end in "<", "[", "\\" and
// the like: text in them is not 8-bit text to a byte scanner.
bool HasAsciiTrailBytes(const xmlChar *encoding) {
  if (!encoding)
    return false;
  for (const char *name : {"Shift_JIS", "SJIS", "CP932", "Windows-31J", "Big5", "GBK", "GB18030", "CP936", "CP950"})
    if (strcasecmp(reinterpret_cast<const char *>(encoding), name) == 0)
      return true;
  return false;
}

// Encodes one code point in one to four bytes. For example 0x20AC takes the third branch and gives
// E2 82 AC.
void AppendUtf8(std::string &out, unsigned long code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Our values are kept as written; XML reads white space in them as blanks
// (a CR LF pair as one) and then decodes the references.
std::string AsXmlReadsIt(std::string_view raw) {
  // White space is replaced before references are decoded, so a literal line feed becomes a blank
  // while one written as "&#10;" stays a line feed.
  std::string blanks;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // Dropping the CR leaves the LF to become the pair's single blank.
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
      continue;
    blanks += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  }
  static const std::pair<std::string_view, char> Named[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < blanks.size(); ++i) {
    if (blanks[i] != '&') {
      out += blanks[i];
      continue;
    }
    std::string_view rest = std::string_view(blanks).substr(i + 1);
    bool done = false;
    for (const auto &[name, c] : Named)
      if (rest.starts_with(name)) {
        // The decoded character goes straight to out and is not scanned again, so "&amp;lt;" gives
        // "&lt;" and not "<".
        out += c;
        // The name includes its semicolon, so i now stands on it and the loop's increment steps
        // past.
        i += name.size();
        done = true;
        break;
      }
    if (done)
      continue;
    const size_t semicolon = rest.find(';');
    if (rest.starts_with("#") && semicolon != std::string_view::npos) {
      const bool hex = rest.size() > 1 && (rest[1] == 'x');
      // For "&#x41;" rest starts with "#x41;", the semicolon is at 4 and the digits are the 2
      // characters from index 2: "41", read as hex, gives "A".
      const std::string digits(rest.substr(hex ? 2 : 1, semicolon - (hex ? 2 : 1)));
      out.append("");
      AppendUtf8(out, std::stoul(digits, nullptr, hex ? 16 : 10));
      i += semicolon + 1;
      continue;
    }
    // An entity other than the five named ones stays as written.
    out += '&';
  }
  return out;
}

// Our tree holds the file's bytes; libxml2 gives UTF-8. Texts of a file in
// another encoding are converted before they are compared.
class TToUtf8 {
public:
  // Without an encoding, or with UTF-8 or ASCII, no converter is opened and texts pass through
  // unchanged. The same happens when iconv does not know the name, as iconv_open then returns
  // iconv_t(-1).
  explicit TToUtf8(const xmlChar *encoding) {
    if (!encoding)
      return;
    const std::string name = reinterpret_cast<const char *>(encoding);
    if (strcasecmp(name.c_str(), "UTF-8") == 0 || strcasecmp(name.c_str(), "US-ASCII") == 0 ||
        strcasecmp(name.c_str(), "ASCII") == 0)
      return;
    FConverter = iconv_open("UTF-8", name.c_str());
  }
  ~TToUtf8() {
    if (FConverter != iconv_t(-1))
      iconv_close(FConverter);
  }
  // The object owns the descriptor; a copy would close it a second time.
  TToUtf8(const TToUtf8 &) = delete;
  TToUtf8 &operator=(const TToUtf8 &) = delete;

  std::string operator()(const std::string &text) const {
    if (FConverter == iconv_t(-1) || text.empty())
      return text;
    // Four output bytes for each input byte leave room for the growth into UTF-8; the surplus is
    // cut off below.
    std::string out(text.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(text.data());
    size_t inLeft = text.size();
    char *to = out.data();
    size_t outLeft = out.size();
    // Returns the converter to its initial state, so nothing is left over from an earlier text,
    // even one that failed halfway.
    iconv(FConverter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(FConverter, &in, &inLeft, &to, &outLeft) == size_t(-1))
      return text;
    // outLeft is what iconv did not use. One byte 0xE9 of ISO-8859-1 gets 8 bytes, leaves 6 and so
    // keeps 2.
    out.resize(out.size() - outLeft);
    return out;
  }

private:
  iconv_t FConverter = iconv_t(-1);
};

// libxml2 splits "a:b" into prefix and local name, whereas our tree is compared by the whole name,
// so the two are joined again. A default namespace has no prefix and adds nothing.
std::string QualifiedName(const xmlNode *node) {
  std::string name;
  if (node->ns && node->ns->prefix) {
    name = reinterpret_cast<const char *>(node->ns->prefix);
    name += ':';
  }
  name += reinterpret_cast<const char *>(node->name);
  return name;
}

// libxml2's attributes of an element: namespace declarations, then the
// others, as name and value.
std::vector<std::pair<std::string, std::string>> Attributes(xmlDoc *doc, const xmlNode *node) {
  std::vector<std::pair<std::string, std::string>> result;
  // libxml2 keeps xmlns declarations apart from the other attributes. They must be listed too, or
  // the counts in Compare would differ for an element that declares a namespace.
  for (const xmlNs *ns = node->nsDef; ns; ns = ns->next) {
    std::string name = "xmlns";
    if (ns->prefix)
      name += std::string(":") + reinterpret_cast<const char *>(ns->prefix);
    result.emplace_back(name, ns->href ? reinterpret_cast<const char *>(ns->href) : "");
  }
  for (const xmlAttr *attribute = node->properties; attribute; attribute = attribute->next) {
    std::string name;
    if (attribute->ns && attribute->ns->prefix)
      name = std::string(reinterpret_cast<const char *>(attribute->ns->prefix)) + ":";
    name += reinterpret_cast<const char *>(attribute->name);
    // The 1 asks for entity references to be replaced by their content. The string is newly
    // allocated, hence the copy and xmlFree; it is null for some empty values.
    xmlChar *value = xmlNodeListGetString(doc, attribute->children, 1);
    result.emplace_back(name, value ? reinterpret_cast<const char *>(value) : "");
    xmlFree(value);
  }
  return result;
}

// Text, comments and other nodes are left out, so the lists of both trees can be paired by index.
std::vector<const xmlNode *> ElementChildren(const xmlNode *node) {
  std::vector<const xmlNode *> children;
  for (const xmlNode *child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE)
      children.push_back(child);
  return children;
}

std::vector<const TXMLElement *> ElementChildren(const TXMLElement &element) {
  std::vector<const TXMLElement *> children;
  for (int i = 0; i < element.ChildCount(); ++i)
    if (element.GetChild(i)->Kind() == TXMLNodeKind::nkElement)
      children.push_back(element.GetChild(i));
  return children;
}

// The first difference between the two trees, empty when there is none.
std::string Compare(xmlDoc *doc, const xmlNode *theirs, const TXMLElement &ours, int &elements) {
  const TToUtf8 toUtf8(doc->encoding);
  // An explicit stack instead of recursion keeps deeply nested documents from exhausting the call
  // stack.
  std::vector<std::pair<const xmlNode *, const TXMLElement *>> pending{{theirs, &ours}};
  while (!pending.empty()) {
    auto [node, element] = pending.back();
    pending.pop_back();
    ++elements;
    const std::string name = QualifiedName(node);
    const std::string where = "element \"" + name + "\" at line " + std::to_string(xmlGetLineNo(node));
    if (toUtf8(element->Name()) != name)
      return where + ": our name is \"" + toUtf8(element->Name()) + "\"";
    const auto attributes = Attributes(doc, node);
    // With equal counts, finding each libxml2 attribute by name in our element is enough to notice
    // one too many on our side. The order of attributes does not matter.
    if (int(attributes.size()) != element->AttributeCount())
      return where + ": " + std::to_string(element->AttributeCount()) + " attributes, libxml2 has " +
             std::to_string(attributes.size());
    for (const auto &[attributeName, value] : attributes) {
      const foundation::TXMLAttribute *attribute = nullptr;
      for (int i = 0; i < element->AttributeCount() && !attribute; ++i)
        if (toUtf8(element->GetAttributeByIndex(i)->Name()) == attributeName)
          attribute = element->GetAttributeByIndex(i);
      if (!attribute)
        return where + ": no attribute \"" + attributeName + "\"";
      // Conversion comes first: AsXmlReadsIt writes decoded references as UTF-8, which must not be
      // mixed with bytes of another encoding.
      const std::string ourValue = AsXmlReadsIt(toUtf8(attribute->Value()));
      if (ourValue != value)
        return where + ": attribute \"" + attributeName + "\" is \"" + ourValue + "\", libxml2 has \"" + value + "\"";
    }
    const auto theirChildren = ElementChildren(node);
    const auto ourChildren = ElementChildren(*element);
    if (theirChildren.size() != ourChildren.size())
      return where + ": " + std::to_string(ourChildren.size()) + " child elements, libxml2 has " +
             std::to_string(theirChildren.size());
    // Pushed last to first, so that the first child is popped next and differences are found in
    // document order. The equal sizes checked above make the shared index valid.
    for (size_t i = theirChildren.size(); i-- > 0;)
      pending.emplace_back(theirChildren[i], ourChildren[i]);
  }
  return {};
}

void IgnoreLibxml2Error(void *, const char *, ...) {}

// Lets unique_ptr release the document, with its whole tree, on each return path.
struct TDocFree {
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

} // namespace

// Kind starts as ovkMatch, so the exits below set it just for other outcomes. An exception other
// than rtl::Exception passes on to the caller.
TOracleVerdict CompareWithLibxml2(const std::string &fileName) {
  // libxml2's complaints about files it rejects are not ours to print.
  xmlSetGenericErrorFunc(nullptr, IgnoreLibxml2Error);
  TOracleVerdict verdict;
  const std::string bytes = ReadBytes(fileName);
  if (IsWideText(bytes)) {
    verdict.Kind = TOracleVerdictKind::ovkSkipped;
    verdict.Detail = "not 8-bit text";
    return verdict;
  }
  // No network, no DTD loading, no entity substitution; huge documents are
  // fine.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  std::unique_ptr<xmlDoc, TDocFree> doc(xmlReadMemory(bytes.data(), int(bytes.size()), fileName.c_str(), nullptr, options));
  if (!doc || !xmlDocGetRootElement(doc.get())) {
    verdict.Kind = TOracleVerdictKind::ovkSkipped;
    verdict.Detail = "not well-formed";
    return verdict;
  }
  // Can be asked only now, as the encoding is known from the parsed document.
  if (HasAsciiTrailBytes(doc->encoding)) {
    verdict.Kind = TOracleVerdictKind::ovkSkipped;
    verdict.Detail = "multi-byte code page whose second bytes fall in ASCII";
    return verdict;
  }
  foundation::TXMLDocument ours("");
  ours.Clear();
  try {
    foundation::TXMLFileReader reader(fileName);
    ours.LoadFrom(reader);
  } catch (const rtl::Exception &e) {
    verdict.Kind = TOracleVerdictKind::ovkLoadError;
    verdict.Detail = e.Message();
    return verdict;
  }
  // Our document object itself stands for the root element. Elements counts the pairs visited,
  // including the one that differs.
  verdict.Detail = Compare(doc.get(), xmlDocGetRootElement(doc.get()), ours, verdict.Elements);
  if (!verdict.Detail.empty())
    verdict.Kind = TOracleVerdictKind::ovkMismatch;
  return verdict;
}

} // namespace bravel::tools
