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
#include <string>
#include <string_view>

using namespace bravel;
using namespace bravel::foundation;

namespace {

template <class F> bool Try(F &&f) {
  try {
    f();
    return true;
  } catch (const rtl::Exception &) {
    return false;
  }
}

void FromBinary(const std::string &binary) {
  rtl::TStringStream xml;
  if (Try([&] {
        rtl::TStringStream in(binary);
        ComponentStreamToXMLStream(in, xml, "");
      })) {
    Try([&] {
      xml.SetPosition(0);
      rtl::TMemoryStream out;
      XMLStreamToComponentStream(xml, out);
    });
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
