// The file blob record that Picture, Document and MultiMedia columns hold
// (the description of a file and, for embedded fields, its bytes), and the
// names of linked fields' content files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bravel::database {

// One record. Tags are written into stored columns: never renumber.
//   1 Description, 2 FileName (linked), 3 Extension, 4 Modified, 5 Created,
//   6 Reserved, 7 Content (embedded), 255 end
// Each tag but 255 is followed by a 4-byte little-endian length and its
// body; dates are 8-byte doubles (days from 1899-12-30, UTC), Reserved
// sixteen 4-byte integers.
struct TFileBlobRecord {
  std::string Description;
  std::string FileName;
  std::string Extension;
  double Modified = 0;
  double Created = 0;
  std::array<int32_t, 16> Reserved{};
  std::string Content;
};

// The record's bytes: 1, 3, 4, 5, 6, then 2 for a linked field or 7 for an
// embedded one, then 255.
std::string EncodeFileBlob(const TFileBlobRecord &record, bool embedded);
// Reads the tags in any order, skipping unknown ones by their length; a
// leading "." of the extension goes. Never raises: a record that ends early
// or is damaged keeps what was read (a date cut short reads as now) and the
// answer is false.
bool DecodeFileBlob(std::string_view bytes, TFileBlobRecord &record, double now);

// A linked file's name split before its last dot: "my.photo.jpg" is
// "my.photo" and ".jpg".
void SplitLinkedFileName(const std::string &fileName, std::string &base, std::string &extension);
// The name a new content file gets in its folder: fileName when it is free,
// else the base numbered "(1)", then "(1)(2)" ... until exists says no.
std::string FreeLinkedFileName(const std::string &fileName, const std::function<bool(const std::string &)> &exists);
// The path of a linked field's content file: folder, "/" and fileName
// ("\" read as "/"). A name that is empty, absolute, or reaches outside the
// folder ("..") raises "The file name "..." of a linked field is not inside
// its folder.": names come from the database and never pick a path.
std::string LinkedFilePath(const std::string &folder, const std::string &fileName);

} // namespace bravel::database
