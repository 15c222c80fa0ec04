// Writes resource files (".Bvr") in the layout the catalog reads: from
// primitives, or from a JSON description of the application (the form the
// build's resource generator is checked against and that demo applications
// commit). Used by tools and tests; main thread of its caller only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::runtime {

// The primitives of a record's data: little-endian int32, booleans as int32,
// texts as length and bytes, text lists as count and texts.
class TRecordWriter {
public:
  TRecordWriter &Int32(int32_t value);
  TRecordWriter &Boolean(bool value) { return Int32(value ? 1 : 0); }
  TRecordWriter &String(std::string_view text);
  TRecordWriter &StringList(const std::vector<std::string> &lines);
  const std::string &Bytes() const { return FBytes; }

private:
  std::string FBytes;
};

class TResourceFileWriter {
public:
  void AddRecord(std::string_view name, std::string_view type, std::string_view data);
  // The whole file: the record count, then the records.
  std::string Bytes() const;

  // Throws std::runtime_error naming the place of a JSON or description
  // fault. baseFolder resolves the "File" entries of resources; a file
  // outside it is refused.
  static std::string FromJson(std::string_view json, const std::string &baseFolder);

private:
  int32_t FCount = 0;
  std::string FRecords;
};

} // namespace bravel::runtime
