// The converter of older stored component descriptions (text or binary
// form) to their XML form, over the component streaming of foundation.
#include "database/StorageRecord.h"

#include <cctype>

#include "foundation/ComponentStreaming.h"
#include "platform/rtl/Stream.h"

namespace bravel::database {

namespace {

// The text form begins with "object" or "inherited" within its first nine
// characters, in any letter case, after any blank lines a text section
// holds before it; the binary form begins with its signature.
bool IsTextForm(const std::string &description) {
  const size_t start = description.find_first_not_of(" \t\r\n");
  std::string head = start == std::string::npos ? std::string() : description.substr(start, 9);
  for (char &c : head)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return head.rfind("object", 0) == 0 || head.rfind("inherited", 0) == 0;
}

} // namespace

void ConvertComponentDescription(const std::string &description, const std::string &encoding, rtl::TStream &xml) {
  rtl::TStringStream binary;
  if (IsTextForm(description)) {
    rtl::TStringStream text(description);
    foundation::ObjectTextToBinaryEx(text, binary);
    binary.SetPosition(0);
  } else {
    binary.WriteBuffer(description.data(), int32_t(description.size()));
    binary.SetPosition(0);
  }
  foundation::ComponentStreamToXMLStream(binary, xml, encoding);
}

namespace {

class TComponentDescriptionConverter final : public TVisualPropertiesConverter {
public:
  void Convert(const std::string &description, const std::string &encoding, rtl::TStream &xml) override {
    ConvertComponentDescription(description, encoding, xml);
  }
};

TComponentDescriptionConverter GConverter;

} // namespace

foundation::TStartupStep ComponentDescriptionConverterStep() {
  return foundation::ServiceStep<TVisualPropertiesConverter>("ComponentDescriptionConverter", GConverter);
}

} // namespace bravel::database
