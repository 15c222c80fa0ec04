// Texts of entity records.
#include "compiler/model/OwnershipFieldKinds.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"

#include <cstring>

namespace bravel::compiler::model {

// Stores entity texts as a 32-bit length followed by that many bytes, so writer and reader must
// change together. Five bytes with a zero in third place are written as length 2.
void WriteEntityText(rtl::TStream &stream, const std::string &text) {
  const size_t length = ::strnlen(text.data(), text.size());
  WriteLE<int32_t>(stream, int32_t(length));
  if (length)
    stream.WriteBuffer(text.data(), int32_t(length));
}

std::string ReadEntityText(rtl::TStream &stream) {
  const int32_t length = ReadLE<int32_t>(stream);
  // Checked before the string is allocated, so a damaged length cannot request a huge buffer.
  if (length < 0 || length > stream.Size() - stream.Position())
    throw rtl::EReadError(rtl::msg::ReadError);
  std::string text(size_t(length), '\0');
  if (length)
    stream.ReadBuffer(text.data(), length);
  return text;
}

} // namespace bravel::compiler::model
