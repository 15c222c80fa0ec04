// Serializers that deal in XML text: writers to a stream, a file, a string
// or the debugger output, and readers that hand out one token at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Serializer.h"
#include "platform/rtl/Exception.h"

namespace bravel::rtl {
class TStream;
class TFileStream;
} // namespace bravel::rtl

namespace bravel::foundation {

class TXmlParser;

// A parse error of an XML text reader; the message is the whole report
// ("XML Parse error ( ... ) in line : n:" and the source line).
class EXMLParseError : public rtl::Exception {
public:
  using Exception::Exception;
};

// The current token once the source is used up: the single character 26.
inline constexpr std::string_view XMLEndMarker{"\x1A", 1};

// The base of the XML text serializers. As a writer it collects the pending
// output line and puts lines out through OutputLine / OutputText; as a
// reader it drives its parser over the source lines and joins every
// construct that runs over several lines (comments, CDATA sections, quoted
// values, text) into one token. Values go straight into XML text: one
// element per value, an object an element around its values.
//
// Made for one save or load and used by one thread.
class TXMLTextSerializer : public TSerializer {
  BRAVEL_SERIALIZABLE_CLASS(TXMLTextSerializer, TSerializer)

public:
  TXMLTextSerializer();
  // Puts out the pending line (OutputText of a descendant runs in the
  // descendant's own destructor, which flushes first).
  ~TXMLTextSerializer() override;

  TXmlParser &Parser() { return *FParser; }

  const std::string &CurrentToken() override;
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  const std::string &NextToken() override;
  std::string ReadSourceLine() override;
  std::string TokenText() override;
  // Reports "XML Parse error ( message ) in line : n:" with the parser's
  // line index (from 0), CR LF and the current line between "<<" and ">>",
  // to the debugger output, and raises it as EXMLParseError.
  void Error(const std::string &message) override;
  void Flush() override;

  std::string ReadText(std::string_view name) override;
  void WriteText(std::string_view name, std::string_view text) override;
  void ReadObject(std::string_view name, TSerializable &object) override;
  void WriteObject(std::string_view name, TSerializable *object) override;
  void WriteSerializableList(std::string_view name, TSerializableList &list) override;
  void WriteStrings(std::string_view name, const rtl::TStrings &strings) override;

  // Reading.
  // Moves to the next token; the end marker once the source is used up.
  void Advance();
  // Error "Expected : " and text when the current token differs, else Advance.
  void Expect(std::string_view text);
  // Advance and true when the current token equals text.
  bool Accept(std::string_view text);
  // Passes over processing instructions and comments.
  void SkipInstructions();
  // Passes over start tags up to and past the one named name (its ">").
  void FindObjectStart(std::string_view name);
  // Expects "</", the name and ">".
  void ReadObjectEnd(std::string_view name);

  // Writing.
  // "<name>" on a line of its own, then one level deeper.
  void BeginElement(std::string_view name);
  // One level up, then "</name>" (the name up to its first blank).
  void EndElement(std::string_view name);

protected:
  // Makes text (split into lines at CR LF, LF or CR) the parser's source and
  // starts reading over; the text must stay as it is while it is read.
  void SetSource(std::string_view text);
  // Moves to the first token when there is none yet.
  void EnsureToken();
  bool StartTagNamed(std::string_view name);

private:
  std::unique_ptr<TXmlParser> FParser;
  std::string FPendingLine;
  std::string FCurrentToken;
  std::string FJoined;
};

// A reader over lines read from a stream or a text.
class TXMLTextStreamReader : public TXMLTextSerializer {
  BRAVEL_SERIALIZABLE_CLASS(TXMLTextStreamReader, TXMLTextSerializer)

public:
  // Reads the stream from its position to its end as lines (split at CR LF,
  // LF or CR).
  explicit TXMLTextStreamReader(rtl::TStream &stream);
  static TSerializablePtr<TXMLTextStreamReader> CreateFromText(std::string_view text);
  ~TXMLTextStreamReader() override;

  bool SourceLine(std::string &line) override;

protected:
  TXMLTextStreamReader() = default;
  // Reads the stream from its position to its end as the source.
  void LoadSource(rtl::TStream &stream);

private:
  std::string FSource;
};

// A reader over a file. A byte-order mark at its start is passed over (the
// bytes after it are taken as they are, not decoded). EFOpenError when the
// file cannot be read.
class TXMLFileReader : public TXMLTextStreamReader {
  BRAVEL_SERIALIZABLE_CLASS(TXMLFileReader, TXMLTextStreamReader)

public:
  explicit TXMLFileReader(const std::string &fileName);
};

// A writer to a stream it does not own, from the stream's position on; lines
// end with CR LF. A failing stream raises to the caller.
class TXMLStreamWriter : public TXMLTextSerializer {
  BRAVEL_SERIALIZABLE_CLASS(TXMLStreamWriter, TXMLTextSerializer)

public:
  explicit TXMLStreamWriter(rtl::TStream &stream);
  ~TXMLStreamWriter() override;

  void OutputLine(std::string_view line) override;
  void OutputText(std::string_view text) override;

protected:
  // For a descendant that makes its stream after this base.
  TXMLStreamWriter() = default;
  void SetStream(rtl::TStream *stream) { FStream = stream; }

private:
  rtl::TStream *FStream = nullptr;
  std::string FLineBuffer;
};

// A writer to a file of its own. The text is held until Close, which saves
// it with rtl::WriteFileBytes (written beside, flushed, renamed over the
// target), so the target is old or new, never torn.
// Freeing the writer without Close does the same when no exception is in
// flight, and otherwise throws the new text away.
class TXMLFileWriter : public TXMLStreamWriter {
  BRAVEL_SERIALIZABLE_CLASS(TXMLFileWriter, TXMLStreamWriter)

public:
  // EFCreateError naming fileName when the file cannot be made.
  explicit TXMLFileWriter(const std::string &fileName);
  ~TXMLFileWriter() override;

  void OutputLine(std::string_view line) override;
  void OutputText(std::string_view text) override;

  // Puts out the pending line and replaces the target; raises on failure,
  // leaving the old file as it was. Nothing once closed.
  void Close();
  const std::string &FileName() const { return FFileName; }

private:
  void Discard() noexcept;

  std::string FFileName;
  std::string FBuffer;
  int FUncaughtAtCreation;
  bool FClosed = false;
};

// A writer to the debugger output (DebugOutput).
class TXMLDebug : public TXMLTextSerializer {
  BRAVEL_SERIALIZABLE_CLASS(TXMLDebug, TXMLTextSerializer)

public:
  TXMLDebug() = default;
  ~TXMLDebug() override;

  void OutputLine(std::string_view line) override;
  void OutputText(std::string_view text) override;
};

// A text that is the output of its writing and, once set with SetText, the
// source of its reading. Writing after SetText ends the reading (the reader
// then sees the end marker).
class TXMLStringSerializer : public TXMLTextSerializer {
  BRAVEL_SERIALIZABLE_CLASS(TXMLStringSerializer, TXMLTextSerializer)

public:
  TXMLStringSerializer();
  ~TXMLStringSerializer() override;

  // The text collected by writing, or the one given by SetText.
  const std::string &Text() const { return FText; }
  // The text becomes the serializer's text and the source of its reading,
  // which starts over.
  void SetText(std::string text);

  void OutputLine(std::string_view line) override;
  void OutputText(std::string_view text) override;

private:
  std::string FText;
  // True while FText is the parser's source; writing ends the reading.
  bool FReading = false;
};

} // namespace bravel::foundation
