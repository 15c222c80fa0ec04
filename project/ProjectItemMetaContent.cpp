// The item thumbnail file: two recorded pictures behind a tag, compressed.
#include "project/ProjectItemMetaContent.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectItem.h"

namespace bravel::project {

namespace {

namespace fs = std::filesystem;

// The tag is 18 characters, and TagLength leaves out the terminating null, so the first picture's
// length starts at offset 18 of the uncompressed content.
constexpr char Tag[] = "BRNMetaContent.1.1";
constexpr size_t TagLength = sizeof Tag - 1;

// Writes the low byte first whatever the machine's byte order, to match ReadContent: a length of
// 258 (0x102) becomes the bytes 02 01 00 00.
void AppendLength(std::string &out, size_t length) {
  uint32_t value = uint32_t(length);
  for (int i = 0; i < 4; ++i)
    out += char((value >> (8 * i)) & 0xFF);
}

// The bytes of a whole zlib stream, or nothing when it is not one.
bool Inflate(const std::string &compressed, std::string &out) {
  // The braces zero the allocator fields, which zlib reads during inflateInit2 and takes as a
  // request for its default allocators.
  z_stream stream{};
  if (inflateInit2(&stream, 15) != Z_OK)
    return false;
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
  stream.avail_in = uInt(compressed.size());
  char buffer[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef *>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (result == Z_BUF_ERROR && stream.avail_in == 0)
      break;
  }
  inflateEnd(&stream);
  // Only Z_STREAM_END proves a complete stream with a matching checksum. After a failure, out may
  // still hold the part unpacked so far.
  return result == Z_STREAM_END;
}

} // namespace

std::string TBRProjectItemMetaContent::GetFileName() const {
  if (!Item.Project)
    return {};
  std::string name = Item.GetName();
  // The extension of a dotted name is replaced, and the name stays a file
  // of the folder.
  name = fs::path(name).filename().string();
  // Only the last extension goes, and a leading dot doesn't count as one: "Main.v2.form" gives
  // "Main.v2.Btc", while ".form" gives ".form.Btc".
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  return Item.Project->Files().CacheFolder(true) + "/MetaContent/" + name + ".Btc";
}

void TBRProjectItemMetaContent::DeleteFile() {
  std::string fileName = GetFileName();
  std::error_code error;
  if (!fileName.empty())
    fs::remove(fileName, error);
}

std::string TBRProjectItemMetaContent::WriteContent() const {
  std::string out(Tag, TagLength);
  for (const std::optional<std::string> *picture : {&Snapshot, &RenderedSnapshot}) {
    // A picture that isn't set is written as length 0, so after reading back it is an empty string
    // and no longer unset.
    const std::string bytes = picture->value_or("");
    AppendLength(out, bytes.size());
    out += bytes;
  }
  return out;
}

void TBRProjectItemMetaContent::ReadContent(const std::string &content) {
  Snapshot = std::string();
  RenderedSnapshot = std::string();
  if (content.compare(0, TagLength, Tag) != 0)
    return;
  size_t position = TagLength;
  for (std::optional<std::string> *picture : {&Snapshot, &RenderedSnapshot}) {
    // Content cut short ends the reading here or at the length check below; pictures already read
    // are kept and the rest stay empty.
    if (position + 4 > content.size())
      return;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
      length |= uint32_t(uint8_t(content[position + size_t(i)])) << (8 * i);
    position += 4;
    // Compared with the bytes left, because adding a huge length to position could wrap. With a
    // snapshot "abc", its length is at 18, its bytes at 22 and the next length at 25.
    if (length > content.size() - position)
      return;
    *picture = content.substr(position, length);
    position += length;
  }
}

void TBRProjectItemMetaContent::SaveToFile() {
  if (IsEmpty())
    return;
  std::string fileName = GetFileName();
  if (fileName.empty())
    return;
  fs::create_directories(fs::path(fileName).parent_path());
  std::string content = WriteContent();
  // The bound covers the worst case, so compress2 can't run out of room. It then sets size to the
  // bytes really used, and the string is cut to that.
  uLongf size = compressBound(uLong(content.size()));
  std::string compressed(size, '\0');
  if (compress2(reinterpret_cast<Bytef *>(compressed.data()), &size,
                reinterpret_cast<const Bytef *>(content.data()), uLong(content.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw rtl::Exception("Cannot compress the thumbnail of \"" + Item.GetName() + "\".");
  compressed.resize(size);
  rtl::WriteFileBytes(fileName, compressed);
}

void TBRProjectItemMetaContent::LoadFromFile() {
  Clear();
  std::string fileName = GetFileName();
  std::error_code error;
  if (fileName.empty() || !fs::is_regular_file(fileName, error))
    return;
  std::string content;
  // Partial output is dropped, so a damaged file reads like one with another tag: two empty
  // pictures. A missing file returns earlier and leaves the object empty.
  if (!Inflate(rtl::ReadFileBytes(fileName), content))
    content.clear();
  ReadContent(content);
}

} // namespace bravel::project
