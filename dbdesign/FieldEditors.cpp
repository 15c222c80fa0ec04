/*
 * Chooses the editor for a field kind and converts between stored values and what the editors
 * show: text limited to a charset, links stored as description#address, and file records.
 * TDBFileBlob keeps one decoded record, which Load or LoadFromFile fills and Save encodes again. A
 * linked file's content lives in Folder, so Save also writes that file and may settle on another
 * name. DropReplaced compares that final name with the original's before it deletes the old file,
 * so it belongs after Save.
 */
#include "dbdesign/FieldEditors.h"

#include <filesystem>
#include <system_error>

#include "database/DataTypeManager.h"
#include "dbdesign/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/Charsets.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace bravel::dbdesign {

namespace fs = std::filesystem;

namespace {

std::string ErrorOf(const std::exception &error) { return error.what(); }

} // namespace

TFieldEditorKind FieldEditorKindOf(int fieldKind) {
  switch (fieldKind) {
  case database::gdtBlob:
    return TFieldEditorKind::Blob;
  case database::gdtHyperLink:
    return TFieldEditorKind::HyperLink;
  case database::gdtPicture:
  case database::gdtLinkedPicture:
  case database::gdtMultiMedia:
  case database::gdtLinkedMultiMedia:
  case database::gdtDocument:
  case database::gdtLinkedDocument:
    return TFieldEditorKind::FileBlob;
  default:
    return TFieldEditorKind::None;
  }
}

bool IsEmbeddedFileKind(int fieldKind) {
  return fieldKind == database::gdtPicture || fieldKind == database::gdtMultiMedia ||
         fieldKind == database::gdtDocument;
}

bool IsMemoCellKind(int fieldKind) {
  switch (fieldKind) {
  case database::gdtText:
  case database::gdtMemo:
  case database::gdtManualGUIDString:
  case database::gdtManualGUIDOctets:
    return true;
  default:
    return false;
  }
}

int MemoMaxLength(int fieldKind) {
  return fieldKind == database::gdtManualGUIDOctets || fieldKind == database::gdtAutoNumberGUIDOctets
             ? MaxGUIDTextLength
             : 0;
}

bool TextFitsCharset(const std::string &text, const std::string &charset) {
  return charset.empty() || foundation::IsCharsetRoundTrip(text, charset);
}

std::string CharsetQuestion(const std::string &charset) {
  return msg::CharsetLacksHead + charset + msg::CharsetLacksTail;
}

std::string ThroughCharset(const std::string &text, const std::string &charset) {
  return charset.empty() ? text : foundation::CharsetToWide(foundation::WideToCharset(text, charset), charset);
}

std::string BlobSizeText(size_t size) {
  return "Size= " + std::to_string(size) + (size < 2 ? " byte" : " bytes");
}

// Splits at the first '#': "Home#page#top" gives "Home" and "page#top". Text without a '#' is all
// address.
void SplitHyperLink(const std::string &text, std::string &description, std::string &address) {
  const size_t hash = text.find('#');
  if (hash == std::string::npos) {
    description.clear();
    address = text;
    return;
  }
  description = text.substr(0, hash);
  address = text.substr(hash + 1);
}

// The '#' is written even when one part is empty, so the address "page" alone becomes "#page".
// SplitHyperLink restores both parts as long as the description holds no '#'.
std::optional<std::string> JoinHyperLink(const std::string &description, const std::string &address) {
  if (description.empty() && address.empty())
    return std::nullopt;
  return description + "#" + address;
}

std::string FileBlobCellText(const std::optional<std::string> &value) {
  if (!value)
    return {};
  database::TFileBlobRecord record;
  database::DecodeFileBlob(*value, record, 0);
  return record.Description.empty() ? msg::BlobCellText : record.Description;
}

TDBFileBlob::TDBFileBlob(bool embedded, std::string folder) : Embedded(embedded), Folder(std::move(folder)) {
  Clear();
}

void TDBFileBlob::Load(const std::optional<std::string> &value, bool headerOnly, std::string &error) {
  Clear();
  if (!value)
    return;
  const double now = foundation::NowUTC();
  if (!database::DecodeFileBlob(*value, Record, now))
    error = msg::DamagedFileBlob;
  if (Embedded || headerOnly || Record.FileName.empty())
    return;
  // FilePath is inside the try because it can throw for a name outside the folder. After a failure
  // the header stays in Record and only Content is emptied.
  try {
    Record.Content = rtl::ReadFileBytes(FilePath());
  } catch (const std::exception &failure) {
    Record.Content.clear();
    error = ErrorOf(failure);
  }
}

// A linked file counts by its name, so after a header-only Load it is not empty although Content
// is.
bool TDBFileBlob::IsEmpty() const { return Embedded ? Record.Content.empty() : Record.FileName.empty(); }

std::string TDBFileBlob::FilePath() const {
  if (Embedded)
    return {};
  return database::LinkedFilePath(Folder, Record.FileName);
}

// A path that is no regular file returns false with Record and error untouched; a failed read
// empties the record and sets error. For "photo.jpg" the description and file name become
// "photo.jpg" and the extension "jpg".
bool TDBFileBlob::LoadFromFile(const std::string &path, std::string &error) {
  std::error_code missing;
  if (!fs::is_regular_file(path, missing))
    return false;
  try {
    std::string bytes = rtl::ReadFileBytes(path);
    Clear();
    const fs::path name = fs::path(path).filename();
    Record.Description = Record.FileName = name.string();
    const std::string extension = name.extension().string();
    Record.Extension = extension.empty() ? std::string() : extension.substr(1);
    Record.Content = std::move(bytes);
    return true;
  } catch (const std::exception &failure) {
    Clear();
    error = ErrorOf(failure);
    return false;
  }
}

void TDBFileBlob::Clear() {
  Record = database::TFileBlobRecord();
  Record.Modified = Record.Created = foundation::NowUTC();
}

// Copies the header without Content, Embedded or Folder. Save builds a path from its snapshot, so
// the snapshot must have been constructed with the same folder and mode.
void TDBFileBlob::AssignTo(TDBFileBlob &other) const {
  other.Record.Description = Record.Description;
  other.Record.FileName = Record.FileName;
  other.Record.Extension = Record.Extension;
  other.Record.Modified = Record.Modified;
  other.Record.Created = Record.Created;
  other.Record.Reserved = Record.Reserved;
}

// Content is not compared; a newly loaded file shows through the time stamps that Clear renews.
bool TDBFileBlob::Differs(const TDBFileBlob &other) const {
  return Record.Description != other.Record.Description || Record.FileName != other.Record.FileName ||
         Record.Extension != other.Record.Extension || Record.Modified != other.Record.Modified ||
         Record.Created != other.Record.Created || Record.Reserved != other.Record.Reserved;
}

std::optional<std::string> TDBFileBlob::Save(const TDBFileBlob &snapshot) {
  if (IsEmpty())
    return std::nullopt;
  if (!Embedded) {
    if (!foundation::DirectoryAccessible(Folder) && !foundation::EnsureFolder(Folder))
      throw rtl::Exception(msg::CannotCreateDirectory + Folder);
    // The name must stay inside the folder before anything is written.
    const std::string path = FilePath();
    std::string name = Record.FileName;
    // Only the file the snapshot already named is overwritten under its own name; any other goes
    // through FreeLinkedFileName, whose callback tells whether a candidate is taken.
    const bool same = !snapshot.Record.FileName.empty() && snapshot.FilePath() == path;
    if (!same)
      name = database::FreeLinkedFileName(name, [this](const std::string &candidate) {
        std::error_code error;
        return fs::exists(database::LinkedFilePath(Folder, candidate), error);
      });
    // Writes what Content holds, so it must have been loaded in full: a header-only Load leaves it
    // empty. The record takes the new name only once the write has succeeded.
    rtl::WriteFileBytes(database::LinkedFilePath(Folder, name), Record.Content);
    Record.FileName = name;
  }
  return database::EncodeFileBlob(Record, Embedded);
}

bool TDBFileBlob::DropReplaced(const TDBFileBlob &original, std::string &error) const {
  if (Embedded || original.Record.FileName.empty())
    return true;
  std::string path;
  try {
    path = original.FilePath();
    // The same path means the file is still in use. IsEmpty is tested first, so an emptied field
    // goes on to delete its old file.
    if (!IsEmpty() && FilePath() == path)
      return true;
  } catch (const std::exception &failure) {
    // A name outside the folder names no file of the field's.
    error = ErrorOf(failure);
    return false;
  }
  std::error_code failure;
  if (!fs::exists(path, failure))
    return true;
  // The call also returns false for a missing file, which the exists test above has already let
  // pass as done.
  if (!fs::remove(path, failure)) {
    error = msg::CannotDeleteFile + path + ".";
    return false;
  }
  return true;
}

std::string TDBFileBlob::SaveContentToTempFile() const {
  if (Record.Content.empty())
    return {};
  const std::string made = foundation::NewTempFileName(foundation::TempFolder());
  // With "x.tmp" made and the extension "jpg" the path is "x.jpg"; without an extension it is "x".
  // If the rename fails, the content goes under the made name. Deleting the file is left to the
  // caller.
  std::string path = fs::path(made).replace_extension(Record.Extension.empty() ? "" : "." + Record.Extension).string();
  if (path != made) {
    std::error_code error;
    if (!rtl::RenameFile(made, path, error))
      path = made;
  }
  rtl::WriteFileBytes(path, Record.Content);
  return path;
}

} // namespace bravel::dbdesign
