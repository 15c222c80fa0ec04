// Test helpers: timestamps from calendar fields and a blob record backed by
// memory, read and written in segments as the engine does.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "udf/BRNFunctions.h"
#include "udf/BRNUDF.h"

namespace bravel::udf::testing {

// Builds the arguments and readable results that tests of the functions need. Ts makes a timestamp
// from calendar fields, and TMemoryBlob poses as the engine behind a blobcallback record. Code
// given Record() calls back through its function pointers, and the handle leads those static
// functions to the object. Writes append segments and update the record's totals, while reads move
// a cursor forward through the same list.
inline ISC_TIMESTAMP Ts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  ISC_TIMESTAMP ts;
  ts.timestamp_date = EncodeDayNumber(year, month, day);
  // Time counts ten-thousandths of a second since midnight, so 01:00:00 is 36000000.
  ts.timestamp_time = static_cast<ISC_TIME>(((hour * 60 + minute) * 60 + second) * 10000);
  return ts;
}

// A null result gets its own text, so it can't pass for an empty string.
inline std::string Text(const char *result) { return result ? std::string(result) : std::string("<null>"); }

// The engine's side of a blob argument: stored segments, read back in pieces
// no larger than the caller asks for.
class TMemoryBlob {
public:
  explicit TMemoryBlob(std::vector<std::string> segments = {}) : FSegments(std::move(segments)) {
    FRecord.blob_get_segment = &GetSegment;
    FRecord.blob_handle = this;
    FRecord.blob_put_segment = &PutSegment;
    FRecord.blob_lseek = nullptr;
    Refresh();
  }
  // The record's handle holds this object's address, so a copy would call back into the original.
  TMemoryBlob(const TMemoryBlob &) = delete;
  TMemoryBlob &operator=(const TMemoryBlob &) = delete;

  blobcallback *Record() { return &FRecord; }
  const std::vector<std::string> &Segments() const { return FSegments; }
  std::string Content() const {
    std::string all;
    for (const std::string &s : FSegments)
      all += s;
    return all;
  }

private:
  static short GetSegment(void *handle, ISC_UCHAR *buffer, ISC_USHORT size, ISC_USHORT *length) {
    auto *self = static_cast<TMemoryBlob *>(handle);
    *length = 0;
    if (self->FSegment >= self->FSegments.size())
      return 0;
    const std::string &segment = self->FSegments[self->FSegment];
    // A segment longer than the buffer comes in pieces: 5 bytes read with size 2 arrive as 2, 2
    // and 1. An empty segment still answers 1, with length 0.
    size_t count = std::min<size_t>(size, segment.size() - self->FOffset);
    std::copy_n(segment.data() + self->FOffset, count, buffer);
    self->FOffset += count;
    if (self->FOffset == segment.size()) {
      ++self->FSegment;
      self->FOffset = 0;
    }
    *length = static_cast<ISC_USHORT>(count);
    return 1;
  }
  static void PutSegment(void *handle, const ISC_UCHAR *buffer, ISC_USHORT length) {
    auto *self = static_cast<TMemoryBlob *>(handle);
    self->FSegments.emplace_back(reinterpret_cast<const char *>(buffer), length);
    // The record's counts are plain fields, so they go stale unless recomputed after each append.
    self->Refresh();
  }
  void Refresh() {
    size_t total = 0, longest = 0;
    for (const std::string &s : FSegments) {
      total += s.size();
      longest = std::max(longest, s.size());
    }
    FRecord.blob_number_segments = static_cast<ISC_LONG>(FSegments.size());
    FRecord.blob_max_segment = static_cast<ISC_LONG>(longest);
    FRecord.blob_total_length = static_cast<ISC_LONG>(total);
  }

  std::vector<std::string> FSegments;
  size_t FSegment = 0, FOffset = 0;
  blobcallback FRecord{};
};

} // namespace bravel::udf::testing
