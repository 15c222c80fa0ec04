// A strictly sequential file stream with 32 KB read and write buffers.
#include "foundation/BufferedFileStream.h"

#include "foundation/Messages.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Messages.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace bravel::foundation {

// The mode is fixed here for the object's life: FBufferPos counts bytes served when reading and
// bytes pending when writing, so one object cannot do both.
TBufferedFileStream::TBufferedFileStream(const std::string &fileName, bool write)
    : FFileStream(std::make_unique<rtl::TFileStream>(
          fileName, write ? uint16_t(rtl::fmCreate) : uint16_t(rtl::fmOpenRead | rtl::fmShareExclusive))),
      FBuffer(BufferSize), FWriting(write) {}

// The body runs before FFileStream is destroyed, so the file is still open for the last pending
// bytes.
TBufferedFileStream::~TBufferedFileStream() {
  try {
    FlushBuffer();
  } catch (const rtl::Exception &) {
    // A destructor cannot report; callers that care flush first.
  }
}

int32_t TBufferedFileStream::Read(void *buffer, int32_t count) {
  assert(!FWriting && "TBufferedFileStream: Read on a stream opened for writing");
  auto *out = static_cast<char *>(buffer);
  int32_t done = 0;
  while (done < count) {
    // The file is read only once the buffer is used up, which keeps the bytes in order: with 100
    // left, a request for 40000 takes those 100, then reads 39900 directly.
    if (FBufferPos == FBufferEnd) {
      // Large requests bypass the buffer.
      if (count - done >= BufferSize) {
        const int32_t got = FFileStream->Read(out + done, count - done);
        if (got <= 0)
          break;
        done += got;
        continue;
      }
      FBufferPos = 0;
      FBufferEnd = FFileStream->Read(FBuffer.data(), BufferSize);
      if (FBufferEnd <= 0) {
        // Makes the end equal FBufferPos again, so a negative result cannot turn into a step size.
        FBufferEnd = 0;
        break;
      }
    }
    const int32_t step = std::min(count - done, FBufferEnd - FBufferPos);
    std::memcpy(out + done, FBuffer.data() + FBufferPos, size_t(step));
    FBufferPos += step;
    done += step;
  }
  FPosition += done;
  if (done < count)
    throw rtl::EReadError(rtl::msg::ReadError);
  return count;
}

int32_t TBufferedFileStream::Write(const void *buffer, int32_t count) {
  assert(FWriting && "TBufferedFileStream: Write on a stream opened for reading");
  const auto *in = static_cast<const char *>(buffer);
  if (count >= BufferSize) {
    // Earlier small writes must reach the file before this block, or the bytes would change order.
    FlushBuffer();
    FFileStream->WriteBuffer(in, count);
  } else {
    // With 32000 bytes pending 768 are free, so a write of 1000 flushes first and is then stored
    // from 0.
    if (count > BufferSize - FBufferPos)
      FlushBuffer();
    std::memcpy(FBuffer.data() + FBufferPos, in, size_t(count));
    FBufferPos += count;
  }
  FPosition += count;
  return count;
}

int64_t TBufferedFileStream::Seek(int64_t offset, rtl::TSeekOrigin origin) {
  if (offset == 0 && origin == rtl::TSeekOrigin::soCurrent)
    return FPosition;
  throw rtl::EStreamError(msg::SeekNotSupported);
}

void TBufferedFileStream::FlushBuffer() {
  if (!FWriting || FBufferPos == 0)
    return;
  const int32_t pending = FBufferPos;
  // Reset before the write: if that raises, the destructor's flush finds nothing pending and does
  // not write the same bytes again.
  FBufferPos = 0;
  FFileStream->WriteBuffer(FBuffer.data(), pending);
}

} // namespace bravel::foundation
