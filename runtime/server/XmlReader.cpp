// The token reader of the run time's XML classes, on the environment's XML
// scanner.
#include "runtime/server/ApiGuard.h"

#include "foundation/XmlParser.h"

#include <memory>

namespace bravel::runtime {
namespace {

// Owns the text the scanner runs over.
struct TXmlReader {
  std::string Text;
  foundation::TXmlParser Parser;
  std::string Scratch;
  bool HasText = false;
};

TXmlReader &ReaderOf(void *reader) {
  if (!reader)
    throw std::invalid_argument("Strings cannot be nil");
  return *static_cast<TXmlReader *>(reader);
}

} // namespace
} // namespace bravel::runtime

using namespace bravel::runtime;

extern "C" void *brv_xml_reader_create(void) {
  return GuardValue<void *>(nullptr, [] { return static_cast<void *>(new TXmlReader); });
}

extern "C" void brv_xml_reader_free(void *reader) { delete static_cast<TXmlReader *>(reader); }

extern "C" int brv_xml_reader_set_text(void *reader, const char *text, size_t length) {
  return Guard([&] {
    TXmlReader &state = ReaderOf(reader);
    state.Text.assign(Arg(text, length));
    state.Parser.SetSourceText(state.Text);
    state.Parser.Reset();
    state.HasText = true;
    return BRV_OK;
  });
}

extern "C" int brv_xml_reader_next(void *reader, const char **token, size_t *length) {
  return Guard([&] {
    TXmlReader &state = ReaderOf(reader);
    if (!state.HasText)
      throw std::logic_error("Strings cannot be nil");
    if (!token || !length)
      throw std::invalid_argument("No place for the token");
    std::string_view found;
    if (!state.Parser.NextConstruct(state.Scratch, found)) {
      *token = "";
      *length = 0;
      return 0;
    }
    *token = found.data();
    *length = found.size();
    return 1;
  });
}

extern "C" int brv_xml_reader_line(void *reader, int *index, const char **text, size_t *length) {
  return Guard([&] {
    TXmlReader &state = ReaderOf(reader);
    if (!index || !text || !length)
      throw std::invalid_argument("No place for the line");
    // At the end of the input the scanner stands past its last line; the
    // line reported is the last one it read.
    int current = state.HasText ? state.Parser.LineIndex() : 0;
    if (state.HasText && current >= state.Parser.LineCount() && current > 0)
      current = state.Parser.LineCount() - 1;
    *index = current;
    const std::string_view line = state.HasText ? state.Parser.LineText() : std::string_view();
    *text = line.data() ? line.data() : "";
    *length = line.size();
    return BRV_OK;
  });
}
