// Settings files: the in-memory ini file, the settings file kept as XML and
// the small list of name and value pairs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Hooks.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace bravel::rtl {
class TStream;
}

namespace bravel::foundation {

class TBRXMLDocument;
class TXMLElement;

// An ini file held in memory: sections of "key=value" lines, section and key
// names compared ignoring ASCII case. It can be loaded from and saved to
// streams, texts and string lists; it never writes a file by itself
// (UpdateFile does nothing). TXMLIniFile keeps its content as XML instead and
// redefines the storage operations; the typed operations of this class work
// for both, through ReadString and WriteString.
//
// Typed values are stored as texts whatever the process locale: integers in
// decimal (a read also takes "0x" and hexadecimal digits), booleans as "1"
// and "0", floats with "." as decimal separator, dates as "dd/mm/yyyy",
// times as "hh:nn:ss", date-times as both joined by a blank (the time left
// out at midnight), streams as two upper-case hexadecimal digits per byte. A
// stored text that is empty or no value of the type reads as the default.
//
// Main thread only; the code that opens one owns it.
class TBRMemIniStream : public TSettingsFile {
public:
  explicit TBRMemIniStream(std::string fileName = {});
  ~TBRMemIniStream() override;
  TBRMemIniStream(const TBRMemIniStream &) = delete;
  TBRMemIniStream &operator=(const TBRMemIniStream &) = delete;

  const std::string &FileName() const { return FFileName; }

  // The ini interface.
  virtual std::string ReadString(const std::string &section, const std::string &key,
                                 const std::string &defaultValue);
  // An empty section or key changes nothing.
  void WriteString(const std::string &section, const std::string &key,
                   const std::string &value) override;
  virtual int32_t ReadInteger(const std::string &section, const std::string &key, int32_t defaultValue);
  virtual void WriteInteger(const std::string &section, const std::string &key, int32_t value);
  virtual bool ReadBool(const std::string &section, const std::string &key, bool defaultValue);
  virtual void WriteBool(const std::string &section, const std::string &key, bool value);
  // Decodes the stored hexadecimal text (up to its first pair that is not
  // hexadecimal) into the stream at its position, then puts the position
  // back; answers the number of bytes written (0 when the key is missing).
  virtual int ReadBinaryStream(const std::string &section, const std::string &key, rtl::TStream &value);
  virtual rtl::TDateTime ReadDate(const std::string &section, const std::string &key,
                                  rtl::TDateTime defaultValue);
  virtual rtl::TDateTime ReadDateTime(const std::string &section, const std::string &key,
                                      rtl::TDateTime defaultValue);
  virtual double ReadFloat(const std::string &section, const std::string &key, double defaultValue);
  virtual rtl::TDateTime ReadTime(const std::string &section, const std::string &key,
                                  rtl::TDateTime defaultValue);
  // Stores the stream's bytes from its position to its end.
  virtual void WriteBinaryStream(const std::string &section, const std::string &key, rtl::TStream &value);
  virtual void WriteDate(const std::string &section, const std::string &key, rtl::TDateTime value);
  virtual void WriteDateTime(const std::string &section, const std::string &key, rtl::TDateTime value);
  virtual void WriteFloat(const std::string &section, const std::string &key, double value);
  virtual void WriteTime(const std::string &section, const std::string &key, rtl::TDateTime value);
  // Clears keys, then adds the key of every value of the section in order.
  virtual void ReadSection(const std::string &section, rtl::TStrings &keys);
  // Clears sections, then adds every section name in order.
  virtual void ReadSections(rtl::TStrings &sections);
  // The sections named section + "\" + a name, as that name; with recurse,
  // deeper names too ("a\b" under section).
  virtual void ReadSubSections(const std::string &section, rtl::TStrings &sections, bool recurse = false);
  void ReadSectionValues(const std::string &section, rtl::TStrings &values) override;
  virtual void EraseSection(const std::string &section);
  virtual void DeleteKey(const std::string &section, const std::string &key);
  virtual void UpdateFile();
  // The key is among ReadSection's keys, ignoring case.
  virtual bool ValueExists(const std::string &section, const std::string &key);

  // The operations this class adds.
  virtual bool SectionExists(const std::string &section);
  // From the stream's start, its lines become the content.
  virtual void LoadFromStream(rtl::TStream &stream);
  // Empties the stream and writes the content into it.
  virtual void SaveToStream(rtl::TStream &stream);
  virtual void SetText(const std::string &text);
  virtual std::string GetText();
  virtual void SetStrings(const rtl::TStrings &strings);
  virtual void GetStrings(rtl::TStrings &strings);

  // Writes every value of every section of this in-memory content into the
  // target through its WriteString. A key written "_" and a digit loses its
  // "_".
  void CopyTo(TBRMemIniStream &target) const;

protected:
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }

private:
  struct TSection {
    std::string Name;
    std::vector<std::string> Lines;
  };
  TSection *FindSection(const std::string &section);
  const TSection *FindSection(const std::string &section) const;
  void SetLines(const rtl::TStrings &lines);
  void GetLines(rtl::TStrings &lines) const;

  std::string FFileName;
  std::vector<TSection> FSections;
};

// Raised when a settings file is not saved to keep the user's file.
class ESettingsFileError : public rtl::Exception {
public:
  using Exception::Exception;
};

// A settings file: sections and keys stored as XML under a root element named
// when the file is opened. A section is a "brn:section" child of the root
// with its name in "brn:name"; a value is an attribute of the section
// element (when the key is a plain word and the value has no quotes) or a
// "brn:section" child holding the key in "brn:name" and the value as text.
// Keys beginning with a digit are stored with "_" in front. Plain ini text
// given to it is taken over.
//
// The whole document lives in memory; freeing the object writes it to its
// file unless it is read-only. A file that exists but cannot be read or
// parsed opens empty, and is then never overwritten by the save on free (the
// user's file stays as it was and the failure is reported); LoadError tells
// the failure.
//
// Main thread only; the code that opens one owns it and frees it.
class TXMLIniFile : public TBRMemIniStream {
public:
  // Loads the file when the name is not empty and the file exists.
  TXMLIniFile(const std::string &fileName, const std::string &rootName, bool readOnly = false,
              bool caseSensitive = false);
  // Unless read-only: UpdateFile. A failure is reported through ReportError
  // unless the file is quiet or the message is an "Unable to write to "
  // message; it never leaves the destructor.
  ~TXMLIniFile() override;

  // The document itself; what the caller may change in it is not seen by
  // the index of sections, which is therefore made again on its next use.
  TBRXMLDocument &Document() {
    InvalidateSectionIndex();
    return *FDocument;
  }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  bool CaseSensitive() const { return FCaseSensitive; }
  bool Quiet() const { return FQuiet; }
  void SetQuiet(bool quiet) { FQuiet = quiet; }
  bool AttributeValues() const { return FAttributeValues; }
  void SetAttributeValues(bool attributeValues) { FAttributeValues = attributeValues; }
  // Why the last load of the file left the settings empty; empty after a
  // successful load.
  const std::string &LoadError() const { return FLoadError; }

  std::string ReadString(const std::string &section, const std::string &key,
                         const std::string &defaultValue) override;
  // A section or key name that holds both a double quote and an apostrophe
  // cannot be stored: ESettingsFileError.
  void WriteString(const std::string &section, const std::string &key, const std::string &value) override;
  void ReadSection(const std::string &section, rtl::TStrings &keys) override;
  void ReadSections(rtl::TStrings &sections) override;
  void ReadSectionValues(const std::string &section, rtl::TStrings &values) override;
  void EraseSection(const std::string &section) override;
  void DeleteKey(const std::string &section, const std::string &key) override;
  // SaveToFile of the file name when there is one. Raises
  // ESettingsFileError, without touching the file, while the settings are
  // empty because the file could not be loaded (LoadError).
  void UpdateFile() override;
  bool SectionExists(const std::string &section) override;
  // The whole XML text of the document; plain ini text is taken over. A
  // source that cannot be read leaves the settings empty.
  void LoadFromStream(rtl::TStream &stream) override;
  void SaveToStream(rtl::TStream &stream) override;
  void SetText(const std::string &text) override;
  std::string GetText() override;
  void SetStrings(const rtl::TStrings &strings) override;
  void GetStrings(rtl::TStrings &strings) override;

  // Loads the file when the name is not empty and the file exists.
  void LoadFromFile(const std::string &fileName);
  // Replaces the file with the document (written aside, flushed, renamed);
  // a failure raises EFCreateError and leaves the old file as it was.
  void SaveToFile(const std::string &fileName);
  // No sections and no root attributes; the root name stays.
  void Clear();
  // Takes over the source's whole document (root, encoding, prolog and
  // sections) without writing and reading it again. For a source read from
  // a stream or text and not changed since, that gives the settings a
  // SaveToStream of the source and a LoadFromStream of that stream give.
  // The source is left cleared; meant for a source about to be freed.
  void TakeSettingsFrom(TXMLIniFile &source);

  // Takes the element over as the document's root, in the encoding, as
  // writing the element after an XML declaration of that encoding and
  // loading the settings from that text would, without the writing and
  // reading. The element is left empty; meant for an element of a document
  // about to be freed or read again.
  void TakeRootFrom(TXMLElement &element, const std::string &encoding);

  // Copies a section: between two settings files the target section element
  // becomes a copy of the source's (a missing source section removes the
  // target section); otherwise every value of the source section is written
  // into the target section, whose other values stay.
  static void CopySection(TSettingsFile &source, TSettingsFile &target, const std::string &sourceSection,
                          const std::string &targetSection);

private:
  bool SameName(const std::string &a, const std::string &b) const;
  TXMLElement *FindSectionElement(const std::string &section) const;
  TXMLElement *FindKeyElement(TXMLElement *parent, const std::string &name, bool create) const;
  int FindKeyAttribute(TXMLElement *section, const std::string &key) const;
  // Loads the document from the stream; false and the reason when it fails
  // (the document is then empty).
  bool LoadDocument(rtl::TStream &stream, std::string &error);
  // The index of sections: a section's name (folded unless case-sensitive)
  // to its element and last known position among the root's children, so
  // that finding a section does not walk all of them. It is in step while
  // FIndexedCount is the root's child count (every change made here keeps
  // it so; Document() gives it up). An element is trusted only once it is
  // found among the current children, at its position or by a walk that
  // compares only addresses; else the index is made again.
  struct TIndexedSection {
    TXMLElement *Element;
    int Position;
  };
  std::string SectionKey(std::string_view name) const;
  void InvalidateSectionIndex() const { FIndexedCount = -1; }
  void RebuildSectionIndex() const;
  TXMLElement *IndexedSection(const std::string &section) const;
  void SectionAdded(TXMLElement *section) const;
  void SectionRemoved(const std::string &section);

  std::unique_ptr<TBRXMLDocument> FDocument;
  mutable std::unordered_map<std::string, TIndexedSection> FSectionIndex;
  mutable int FIndexedCount = -1;
  // Two sections of one name: the first is found, and a removal makes the
  // index again.
  mutable bool FIndexHasDuplicates = false;
  std::string FLoadError;
  bool FAttributeValues = true;
  bool FReadOnly;
  bool FCaseSensitive;
  bool FQuiet = false;
};

// The hexadecimal text form of bytes in settings: two upper-case digits a
// byte.
std::string BytesToHexText(std::string_view bytes);
// Reads two digits (either case) a byte; a last single digit is ignored.
// False at the first pair that is not hexadecimal, with the bytes before it.
bool HexTextToBytes(std::string_view text, std::string &bytes);

// How every part of the environment opens a settings file. An empty file name
// makes a settings document that lives only in memory.
std::unique_ptr<TXMLIniFile> OpenXMLIniFile(const std::string &fileName, const std::string &rootName,
                                            bool readOnly, bool caseSensitive = false, bool quiet = false);

// Name and value pairs, names found ignoring case, in order of addition.
class TPairsList {
public:
  TPairsList() = default;

  int Count() const { return FNames.Count(); }
  std::string Name(int index) const { return FNames[index]; }
  std::string Value(int index) const { return FValues[index]; }

  bool FindValue(const std::string &name, std::string &value) const;
  // The value, or an empty text.
  std::string GetValue(const std::string &name) const;
  // Replaces the value of a present name, or appends the pair.
  void SetValue(const std::string &name, const std::string &value);
  // Appends without looking for the name.
  void Add(const std::string &name, const std::string &value);
  void Delete(const std::string &name);
  void Clear();
  // SetValue for each "name=value" line (a line without "=" is a name with an
  // empty value).
  void AddLines(const rtl::TStrings &lines);

  // Lines of name, "=" and value; a value that begins with "=" is written
  // as "![", the rest and "]!".
  void LoadFromLines(const rtl::TStrings &lines);
  void SaveToLines(rtl::TStrings &lines) const;
  // SaveToLines' lines, each double-quoted with inner quotes doubled, joined
  // with ",".
  std::string GetCommaText() const;
  void SetCommaText(const std::string &text);

private:
  int IndexOfName(const std::string &name) const;

  rtl::TStringList FNames;
  rtl::TStringList FValues;
};

} // namespace bravel::foundation
