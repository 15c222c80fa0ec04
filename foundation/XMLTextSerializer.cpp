// The XML text writers and readers.
#include "foundation/XMLTextSerializer.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include <unistd.h>

#include "foundation/Messages.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::foundation {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string ReadRest(rtl::TStream &stream) {
  const int64_t position = stream.Position();
  const int64_t size = stream.Size();
  std::string bytes;
  if (size > position) {
    bytes.resize(size_t(size - position));
    stream.ReadBuffer(bytes.data(), int32_t(bytes.size()));
  }
  return bytes;
}

} // namespace

// TXMLTextSerializer --------------------------------------------------------

TXMLTextSerializer::TXMLTextSerializer() : FParser(std::make_unique<TXmlParser>()) {
  // Until a source is given a reader sees an empty one.
  SetSource(std::string_view());
}

TXMLTextSerializer::~TXMLTextSerializer() {
  try {
    TXMLTextSerializer::Flush();
  } catch (...) {
    // Descendants with an output flush in their own destructors; nothing is
    // put out here.
  }
}

void TXMLTextSerializer::SetSource(std::string_view text) {
  FParser->SetSourceText(text);
  FParser->Reset();
  FCurrentToken.clear();
}

const std::string &TXMLTextSerializer::CurrentToken() { return FCurrentToken; }

void TXMLTextSerializer::Write(std::string_view text) { FPendingLine += text; }

namespace {

// Empties the pending line when the output is done, also when it fails; the
// line keeps its capacity for the next one.
class TPendingLineReset {
public:
  explicit TPendingLineReset(std::string &line) : FLine(line) {}
  ~TPendingLineReset() { FLine.clear(); }

private:
  std::string &FLine;
};

} // namespace

void TXMLTextSerializer::WriteLine(std::string_view text) {
  if (FPendingLine.empty()) {
    OutputLine(text);
    return;
  }
  FPendingLine += text;
  TPendingLineReset reset(FPendingLine);
  OutputLine(FPendingLine);
}

void TXMLTextSerializer::Flush() {
  if (FPendingLine.empty())
    return;
  TPendingLineReset reset(FPendingLine);
  OutputText(FPendingLine);
}

void TXMLTextSerializer::Advance() {
  std::string_view token;
  if (FParser->NextConstruct(FJoined, token))
    FCurrentToken.assign(token);
  else
    FCurrentToken.assign(XMLEndMarker);
}

void TXMLTextSerializer::EnsureToken() {
  if (FCurrentToken.empty())
    Advance();
}

const std::string &TXMLTextSerializer::NextToken() {
  Advance();
  return FCurrentToken;
}

std::string TXMLTextSerializer::ReadSourceLine() {
  std::string line;
  SourceLine(line);
  return line;
}

std::string TXMLTextSerializer::TokenText() { return std::string(FParser->TokenText()); }

void TXMLTextSerializer::Error(const std::string &message) {
  std::string report = rtl::Format(msg::XMLParseError, message, FParser->LineIndex());
  report += "\r\n<<";
  report += FParser->LineText();
  report += ">>";
  DebugOutput(report);
  throw EXMLParseError(report);
}

void TXMLTextSerializer::Expect(std::string_view text) {
  if (FCurrentToken != text)
    Error(std::string(msg::XMLExpected) + std::string(text));
  else
    Advance();
}

bool TXMLTextSerializer::Accept(std::string_view text) {
  if (FCurrentToken != text)
    return false;
  Advance();
  return true;
}

void TXMLTextSerializer::SkipInstructions() {
  while (FCurrentToken == "<?" || StartsWith(FCurrentToken, "<!--")) {
    if (FCurrentToken != "<?") {
      Advance(); // a comment is one token
      continue;
    }
    do
      Advance();
    while (FCurrentToken != "?>" && FCurrentToken != XMLEndMarker);
    if (FCurrentToken == "?>")
      Advance();
  }
}

// Passes instructions and comments and expects "<"; true when the tag name
// that follows is name. The tag name stays the current token.
bool TXMLTextSerializer::StartTagNamed(std::string_view name) {
  SkipInstructions();
  Expect("<");
  return FCurrentToken == name;
}

// Values are read in the order they were written: elements of other names
// before the wanted one are passed over when they hold only text.
std::string TXMLTextSerializer::ReadText(std::string_view name) {
  const std::string_view lookup = TextBeforeBlank(name);
  EnsureToken();
  for (;;) {
    const bool match = StartTagNamed(lookup);
    Advance();
    std::string value;
    if (!Accept("/>")) {
      Expect(">");
      // The token after ">" is always taken as text, even "<" or "</".
      do {
        if (match)
          value += UnescapeXMLText(FCurrentToken);
        Advance();
      } while (FCurrentToken != "<" && FCurrentToken != "</" && FCurrentToken != XMLEndMarker);
      Expect("</");
      if (match)
        Expect(lookup);
      else
        Advance();
      Expect(">");
    }
    if (match)
      return value;
    if (FCurrentToken == XMLEndMarker)
      break;
  }
  Error(std::string(msg::XMLStringTagNotFound) + std::string(name) + "\"");
  return {};
}

void TXMLTextSerializer::FindObjectStart(std::string_view name) {
  const std::string_view lookup = TextBeforeBlank(name);
  EnsureToken();
  for (;;) {
    const bool match = StartTagNamed(lookup);
    while (FCurrentToken != ">" && FCurrentToken != "/>" && FCurrentToken != XMLEndMarker)
      Advance();
    Advance();
    if (match)
      return;
    if (FCurrentToken == XMLEndMarker)
      break;
  }
  Error(std::string(msg::XMLObjectTagNotFound) + std::string(name) + "\"");
}

void TXMLTextSerializer::ReadObjectEnd(std::string_view name) {
  EnsureToken();
  SkipInstructions();
  Expect("</");
  Expect(TextBeforeBlank(name));
  Expect(">");
}

void TXMLTextSerializer::ReadObject(std::string_view name, TSerializable &object) {
  FindObjectStart(name);
  object.LoadFrom(*this);
  ReadObjectEnd(name);
}

void TXMLTextSerializer::WriteText(std::string_view name, std::string_view text) {
  std::string line(Indent());
  line += '<';
  line += name;
  if (text.empty()) {
    line += " />";
  } else {
    line += '>';
    line += EscapeXMLText(text);
    line += "</";
    line += TextBeforeBlank(name);
    line += '>';
  }
  WriteLine(line);
}

void TXMLTextSerializer::BeginElement(std::string_view name) {
  std::string line(Indent());
  line += '<';
  line += name;
  line += '>';
  WriteLine(line);
  SetIndentLevel(IndentLevel() + 1);
}

void TXMLTextSerializer::EndElement(std::string_view name) {
  SetIndentLevel(IndentLevel() - 1);
  std::string line(Indent());
  line += "</";
  line += TextBeforeBlank(name);
  line += '>';
  WriteLine(line);
}

void TXMLTextSerializer::WriteObject(std::string_view name, TSerializable *object) {
  if (!object)
    return;
  BeginElement(name);
  try {
    object->SaveTo(*this);
  } catch (...) {
    EndElement(name);
    throw;
  }
  EndElement(name);
}

void TXMLTextSerializer::WriteSerializableList(std::string_view name, TSerializableList &list) {
  BeginElement(name);
  try {
    for (int i = 0; i < list.Count(); ++i)
      WriteObject(name, list.Items(i));
  } catch (...) {
    EndElement(name);
    throw;
  }
  EndElement(name);
}

void TXMLTextSerializer::WriteStrings(std::string_view name, const rtl::TStrings &strings) {
  for (int i = 0; i < strings.Count(); ++i)
    WriteText(name, strings.Get(i));
}

// TXMLTextStreamReader ------------------------------------------------------

TXMLTextStreamReader::TXMLTextStreamReader(rtl::TStream &stream) { LoadSource(stream); }

TXMLTextStreamReader::~TXMLTextStreamReader() = default;

TSerializablePtr<TXMLTextStreamReader> TXMLTextStreamReader::CreateFromText(std::string_view text) {
  TSerializablePtr<TXMLTextStreamReader> reader(new TXMLTextStreamReader());
  reader->FSource.assign(text);
  reader->SetSource(reader->FSource);
  return reader;
}

void TXMLTextStreamReader::LoadSource(rtl::TStream &stream) {
  FSource = ReadRest(stream);
  SetSource(FSource);
}

bool TXMLTextStreamReader::SourceLine(std::string &line) {
  line.assign(Parser().LineText());
  return Parser().AtEnd();
}

// TXMLFileReader ------------------------------------------------------------

TXMLFileReader::TXMLFileReader(const std::string &fileName) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  if (file.Size() > 3) {
    unsigned char head[4];
    file.ReadBuffer(head, 4);
    file.SetPosition(ByteOrderMarkLength(head));
  }
  LoadSource(file);
}

// TXMLStreamWriter ----------------------------------------------------------

TXMLStreamWriter::TXMLStreamWriter(rtl::TStream &stream) : FStream(&stream) {}

TXMLStreamWriter::~TXMLStreamWriter() {
  try {
    Flush();
  } catch (...) {
    // A caller who must know that the last line reached the stream calls
    // Flush itself; a destructor cannot report.
  }
}

void TXMLStreamWriter::OutputLine(std::string_view line) {
  if (!FStream)
    return;
  FLineBuffer.assign(line);
  FLineBuffer += "\r\n";
  FStream->WriteBuffer(FLineBuffer.data(), int32_t(FLineBuffer.size()));
}

void TXMLStreamWriter::OutputText(std::string_view text) {
  if (FStream && !text.empty())
    FStream->WriteBuffer(text.data(), int32_t(text.size()));
}

// TXMLFileWriter ------------------------------------------------------------

namespace {

// The file the name stands for: a link is followed, so that the text
// replaces the file it points at and the link stays.
std::string ResolveTarget(const std::string &fileName) {
  std::error_code error;
  if (std::filesystem::is_symlink(fileName, error)) {
    const std::filesystem::path target = std::filesystem::canonical(fileName, error);
    if (!error)
      return target.string();
  }
  return fileName;
}

[[noreturn]] void RaiseCreateError(const std::string &fileName, int error) {
  throw rtl::EFCreateError(rtl::Format(rtl::msg::FCreateError, fileName, std::strerror(error)));
}

} // namespace

TXMLFileWriter::TXMLFileWriter(const std::string &fileName)
    : FFileName(fileName), FUncaughtAtCreation(std::uncaught_exceptions()) {
  const std::string target = ResolveTarget(fileName);
  // A file that can never be made is reported at once, not after the whole
  // text was put together: an existing file we may not write, or a folder
  // we cannot make files in.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
    RaiseCreateError(fileName, errno);
  const std::string folder = std::filesystem::path(target).parent_path().string();
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
    RaiseCreateError(fileName, errno);
  FFileName = target;
}

TXMLFileWriter::~TXMLFileWriter() {
  if (!FClosed) {
    if (std::uncaught_exceptions() > FUncaughtAtCreation) {
      Discard();
    } else {
      try {
        Close();
      } catch (...) {
        // Close has already thrown the new text away; the old file stands.
      }
    }
  }
}

void TXMLFileWriter::OutputLine(std::string_view line) {
  if (FClosed)
    return;
  FBuffer += line;
  FBuffer += "\r\n";
}

void TXMLFileWriter::OutputText(std::string_view text) {
  if (FClosed)
    return;
  FBuffer += text;
}

void TXMLFileWriter::Close() {
  if (FClosed)
    return;
  try {
    Flush();
    FClosed = true;
    rtl::WriteFileBytes(FFileName, FBuffer);
  } catch (...) {
    Discard();
    throw;
  }
  FBuffer.clear();
}

void TXMLFileWriter::Discard() noexcept {
  FClosed = true;
  try {
    Flush(); // empties the pending line; output is off once closed
  } catch (...) {
  }
  FBuffer.clear();
}

// TXMLDebug -----------------------------------------------------------------

TXMLDebug::~TXMLDebug() {
  try {
    Flush();
  } catch (...) {
  }
}

void TXMLDebug::OutputLine(std::string_view line) { DebugOutput(line); }

void TXMLDebug::OutputText(std::string_view text) { DebugOutput(text); }

// TXMLStringSerializer ------------------------------------------------------

TXMLStringSerializer::TXMLStringSerializer() = default;

TXMLStringSerializer::~TXMLStringSerializer() {
  try {
    Flush();
  } catch (...) {
  }
}

void TXMLStringSerializer::SetText(std::string text) {
  FText = std::move(text);
  SetSource(FText);
  FReading = true;
}

void TXMLStringSerializer::OutputLine(std::string_view line) {
  OutputText(line);
  FText += "\r\n";
}

void TXMLStringSerializer::OutputText(std::string_view text) {
  if (FReading) {
    // The parser reads FText in place; growing it would move it.
    SetSource(std::string_view());
    FReading = false;
  }
  FText += text;
}

} // namespace bravel::foundation
