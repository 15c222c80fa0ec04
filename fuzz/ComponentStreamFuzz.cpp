// Fuzz target of the component stream readers: the input is taken as a
// binary stream (converted to XML, to the text form, and read into live
// components), as the text form and as designed-form XML. Whatever one
// conversion accepts, the next must take without crashing.
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "platform/component/ComponentReader.h"
#include "platform/component/tests/TestWidgets.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace bravel;
using namespace bravel::foundation;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "component stream fuzz: %s\n", what);
  std::abort();
}

// The XML text layer ends every line of an element's text with CR LF, so
// line breaks are compared without their form.
std::string SameBreaks(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    out += text[i] == '\r' ? '\n' : text[i];
  }
  return out;
}

template <class F> bool Try(F &&f) {
  try {
    f();
    return true;
  } catch (const rtl::Exception &) {
    return false;
  }
}

std::string BinaryToXML(const std::string &binary) {
  rtl::TStringStream in(binary), out;
  ComponentStreamToXMLStream(in, out, "");
  return out.DataString();
}

std::string XMLToBinary(rtl::TStream &xml) {
  rtl::TMemoryStream out;
  XMLStreamToComponentStream(xml, out);
  return std::string(out.Bytes());
}

std::string XMLToBinary(const std::string &xml) {
  rtl::TStringStream in(xml);
  return XMLToBinary(in);
}

void FromBinary(const std::string &binary) {
  rtl::TStringStream xml;
  if (Try([&] {
        rtl::TStringStream in(binary);
        ComponentStreamToXMLStream(in, xml, "");
      })) {
    // What came back from the XML converts again, and from then on the
    // round trip through XML changes nothing (the first one may normalise
    // damaged values: an identifier that is no name, a float that is no
    // number).
    xml.SetPosition(0);
    std::string back;
    if (Try([&] { back = XMLToBinary(xml); })) {
      std::string second, third;
      Check(Try([&] { second = BinaryToXML(back); }), "the XML's own stream did not convert");
      Check(Try([&] { third = BinaryToXML(XMLToBinary(second)); }), "the second XML did not convert back");
      Check(SameBreaks(second) == SameBreaks(third), "the XML changed after its first round trip");
    }
  }
  rtl::TStringStream text;
  if (Try([&] {
        rtl::TStringStream in(binary);
        ObjectBinaryToTextEx(in, text);
      })) {
    Try([&] {
      text.SetPosition(0);
      rtl::TMemoryStream out;
      ObjectTextToBinaryEx(text, out);
    });
  }
  Try([&] {
    rtl::TStringStream in(binary);
    component::testing::TWidget root(nullptr);
    component::ReadComponent(in, root);
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  component::testing::RegisterTestWidgets();
  const std::string input(reinterpret_cast<const char *>(data), size);
  FromBinary(input);
  // The same bytes behind a signature, so that damaged objects are reached.
  FromBinary("TPF0" + input);
  rtl::TMemoryStream fromText;
  if (Try([&] {
        rtl::TStringStream in(input);
        ObjectTextToBinaryEx(in, fromText);
      }))
    FromBinary(std::string(fromText.Bytes()));
  Try([&] {
    rtl::TStringStream in(input);
    rtl::TMemoryStream out;
    XMLStreamToComponentStream(in, out);
  });
  Try([&] {
    rtl::TStringStream in(input);
    (void)ToComponentStream(in);
  });
  return 0;
}
