// A strictly sequential file stream with 32 KB read and write buffers, for
// the big cache and image files that hold many small values.
#pragma once

#include "platform/rtl/Stream.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {

// Opened either for writing (the file is created, replacing an existing one)
// or for reading (not shared with other openers). Read is valid only in read
// mode, Write only in write mode; seeking other than asking the position is
// not supported. One thread at a time.
class TBufferedFileStream : public rtl::TStream {
public:
  static constexpr int32_t BufferSize = 32768;

  // Opening failures propagate (rtl::EFOpenError, rtl::EFCreateError).
  TBufferedFileStream(const std::string &fileName, bool write);
  // Writes out what is left in the buffer; a failure there is lost, so
  // writers that must know call FlushBuffer first.
  ~TBufferedFileStream() override;

  // Serves count bytes or raises rtl::EReadError; answers count.
  int32_t Read(void *buffer, int32_t count) override;
  // Takes count bytes or raises rtl::EWriteError; answers count.
  int32_t Write(const void *buffer, int32_t count) override;
  // Only Seek(0, soCurrent), the position; anything else raises EStreamError.
  int64_t Seek(int64_t offset, rtl::TSeekOrigin origin) override;

  // Writes the buffered bytes to the file; rtl::EWriteError when that fails.
  void FlushBuffer();

private:
  std::unique_ptr<rtl::TFileStream> FFileStream;
  std::vector<char> FBuffer;
  bool FWriting;
  int32_t FBufferPos = 0; // next byte to serve or to fill
  int32_t FBufferEnd = 0; // valid bytes in read mode
  int64_t FPosition = 0;  // bytes read or written so far
};

} // namespace bravel::foundation
