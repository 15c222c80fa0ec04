// What the data view's field editors do with a value, without their
// windows: file blob values of Picture, Document and MultiMedia fields
// (embedded or linked to a file in the field's folder), binary blobs and
// hyperlink texts.
#pragma once

#include <optional>
#include <string>

#include "database/FileBlob.h"

namespace bravel::dbdesign {

// The editor a data view's cell opens, by the field's kind.
enum class TFieldEditorKind { None, Blob, FileBlob, HyperLink };
TFieldEditorKind FieldEditorKindOf(int fieldKind);
// Picture, MultiMedia and Document kinds keep their content in the record.
bool IsEmbeddedFileKind(int fieldKind);

// "Size= n byte" below 2, else "Size= n bytes".
std::string BlobSizeText(size_t size);

// A hyperlink is stored as description + "#" + address: the part before
// the first "#" and the rest (all address without one).
void SplitHyperLink(const std::string &text, std::string &description, std::string &address);
// The text to store; none (a null value) when both parts are empty.
std::optional<std::string> JoinHyperLink(const std::string &description, const std::string &address);

// Text cells edit in the popup memo: text and memo fields, and GUIDs as
// their braced text (at most MaxGUIDTextLength characters).
bool IsMemoCellKind(int fieldKind);
inline constexpr int MaxGUIDTextLength = 38;
int MemoMaxLength(int fieldKind);
// The popup memo's apply: false when the text holds a character the
// character set cannot hold (the question of CharsetQuestion decides);
// ThroughCharset is what such a text becomes when the user goes on.
bool TextFitsCharset(const std::string &text, const std::string &charset);
std::string CharsetQuestion(const std::string &charset);
std::string ThroughCharset(const std::string &text, const std::string &charset);

// What a file blob cell shows: the record's Description, else "(BLOB)";
// a null value shows nothing.
std::string FileBlobCellText(const std::optional<std::string> &value);

// One Picture, Document or MultiMedia value as its editor holds it: the
// record and the content (a linked field's read from its file in Folder).
// A linked file is only ever written or deleted by a save: loading another
// file or clearing the value leaves the old file until then. Main thread.
class TDBFileBlob {
public:
  TDBFileBlob(bool embedded, std::string folder);

  // Reads a stored value (none: an empty blob). Never raises: a damaged
  // record keeps what was read, a linked file that cannot be read (or whose
  // name points outside the folder) leaves the content empty; the reason
  // goes to error.
  void Load(const std::optional<std::string> &value, bool headerOnly, std::string &error);
  bool IsEmpty() const;
  // The linked content file (empty for an embedded field); raises when the
  // record's FileName is not inside the folder.
  std::string FilePath() const;
  // The file's name and extension, its bytes, the dates now; false with
  // the reason when it cannot be read (the blob is then empty). A missing
  // file changes nothing.
  bool LoadFromFile(const std::string &path, std::string &error);
  // Empties the value (names, content, reserved words; dates now).
  void Clear();
  // The header (names, dates, reserved words), not the content.
  void AssignTo(TDBFileBlob &other) const;
  // A name (case counted), a date or a reserved word differs.
  bool Differs(const TDBFileBlob &other) const;
  // The value to store (none for an empty blob). A linked blob's content is
  // written into the folder first (made when missing, else "Cannot create
  // directory: " + folder): over the snapshot's file when the blob still
  // names it, else under a free name ("report(1).pdf" beside
  // "report.pdf"), which FileName then holds.
  std::optional<std::string> Save(const TDBFileBlob &snapshot);
  // After a save was stored: the original's linked file is deleted when the
  // blob no longer names it. False with the reason when that fails.
  bool DropReplaced(const TDBFileBlob &original, std::string &error) const;
  // Content into a new file of the temporary folder ("brn", the record's
  // extension); empty when there is no content.
  std::string SaveContentToTempFile() const;

  database::TFileBlobRecord Record;
  bool Embedded;
  std::string Folder;
};

} // namespace bravel::dbdesign
