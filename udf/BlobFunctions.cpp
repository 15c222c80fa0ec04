// Blob functions: sizes, content as text, writing text into a result blob and
// comparing two blobs, all through the engine's blob callback record.
#include "udf/BRNFunctions.h"
#include "udf/BRNUDF.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

using namespace bravel::udf;

namespace {

// Turns blob content into text, and text into blob content, through the function pointers of the
// engine's record. Readers take the length from the record, pull the bytes in pieces of at most
// 65535, the largest count an ISC_USHORT holds, cut them at the first zero byte and pass them to
// ResultText. BlobBinCmp works on the raw bytes without that cut. Null and an empty text are
// distinct answers, and the functions differ in when they give each.
constexpr int64_t MaxSegment = 65535;

bool Missing(const blobcallback *blob) { return !blob || !blob->blob_handle; }

// A negative length counts as 0, so that no caller turns it into a huge unsigned size.
int64_t TotalLength(const blobcallback *blob) { return Missing(blob) ? 0 : std::max<ISC_LONG>(blob->blob_total_length, 0); }

// Reads up to wanted bytes; a read that gives nothing ends early.
std::string ReadBytes(const blobcallback *blob, int64_t wanted) {
  std::string bytes;
  if (Missing(blob) || !blob->blob_get_segment || wanted <= 0)
    return bytes;
  bytes.resize(size_t(wanted));
  int64_t done = 0;
  while (done < wanted) {
    // A request for 100000 bytes asks for 65535 first and then 34465; a callback that delivers
    // less simply causes more rounds.
    ISC_USHORT ask = static_cast<ISC_USHORT>(std::min(wanted - done, MaxSegment));
    ISC_USHORT got = 0;
    blob->blob_get_segment(blob->blob_handle, reinterpret_cast<ISC_UCHAR *>(bytes.data() + done), ask, &got);
    if (got == 0)
      break;
    // Capping at the requested size keeps done from passing wanted, on which the next write
    // position and the final resize depend.
    done += std::min(got, ask);
  }
  bytes.resize(size_t(done));
  return bytes;
}

// Text results end at the first zero byte of the content.
std::string_view AsText(const std::string &bytes) { return std::string_view(bytes.c_str()); }

// The whole content as text; nothing for a missing or empty blob.
std::optional<std::string> WholeText(const blobcallback *blob) {
  int64_t length = TotalLength(blob);
  if (Missing(blob) || length == 0)
    return std::nullopt;
  return std::string(AsText(ReadBytes(blob, length)));
}

// Here n counts raw bytes, before the cut at a zero byte, so the text can be shorter than n. Zero
// gives no value, just as a negative n does.
std::optional<std::string> LeftText(const blobcallback *blob, int64_t n) {
  if (Missing(blob) || n < 0)
    return std::nullopt;
  int64_t count = std::min(n, TotalLength(blob));
  if (count == 0)
    return std::nullopt;
  return std::string(AsText(ReadBytes(blob, count)));
}

char *Result(const std::optional<std::string> &text) { return text ? ResultText(*text) : nullptr; }

int32_t Arg(const int32_t *n) { return n ? *n : 0; }

} // namespace

BRNUDF_API int32_t BlobMaxSegmentLength(const blobcallback *blob) { return Missing(blob) ? 0 : blob->blob_max_segment; }

BRNUDF_API int32_t BlobSegmentCount(const blobcallback *blob) { return Missing(blob) ? 0 : blob->blob_number_segments; }

BRNUDF_API int32_t BlobSize(const blobcallback *blob) { return Missing(blob) ? 0 : blob->blob_total_length; }

BRNUDF_API char *BlobAsPChar(const blobcallback *blob) { return Result(WholeText(blob)); }

BRNUDF_API char *BlobLeft(const blobcallback *blob, const int32_t *n) { return Result(LeftText(blob, Arg(n))); }

BRNUDF_API char *BlobLine(const blobcallback *blob, const int32_t *n) {
  std::optional<std::string> text = WholeText(blob);
  int32_t wanted = Arg(n);
  if (!text || text->empty() || wanted == -1)
    return Result(text);
  if (wanted < -1)
    return ResultText(std::string_view());
  std::string_view rest(*text);
  // Each round cuts one line off the front. For a, CR, LF, b and wanted 1, the first round finds
  // the end at 1 and drops 3 characters, and the second returns b.
  for (int32_t line = 0;; ++line) {
    size_t end = rest.find_first_of("\r\n");
    if (line == wanted)
      return ResultText(rest.substr(0, end));
    if (end == std::string_view::npos)
      return ResultText(std::string_view());
    // A carriage return and a line feed together end one line.
    size_t next = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n' ? end + 2 : end + 1;
    rest.remove_prefix(next);
  }
}

BRNUDF_API char *BlobMid(const blobcallback *blob, const int32_t *start, const int32_t *count) {
  int64_t from = Arg(start), length = Arg(count);
  if (from < 0 || length < 0)
    return nullptr;
  if (Missing(blob))
    return ResultText(std::string_view());
  // Reading starts at the first byte, so everything up to the end of the wanted part is fetched
  // and the front is then skipped. The sum is 64-bit and cannot overflow.
  std::string text = LeftText(blob, from + length).value_or(std::string());
  std::string_view view(text);
  return ResultText(size_t(from) < view.size() ? view.substr(size_t(from), size_t(length)) : std::string_view());
}

BRNUDF_API char *BlobRight(const blobcallback *blob, const int32_t *n) {
  int64_t count = Arg(n);
  if (count < 0)
    return nullptr;
  // The count runs back from the end of the text, which is the first zero byte if there is one. A
  // count above its size gives all of it.
  std::string text = WholeText(blob).value_or(std::string());
  std::string_view view(text);
  return ResultText(view.substr(view.size() - size_t(std::min<int64_t>(count, int64_t(view.size())))));
}

BRNUDF_API blobcallback *StrBlob(const char *s, blobcallback *blob) {
  if (Missing(blob) || !blob->blob_put_segment || !s)
    return blob;
  std::string_view text(s);
  // A text of 70000 bytes becomes two segments, of 65535 and 4465 bytes; an empty text writes
  // none.
  while (!text.empty()) {
    size_t piece = std::min<size_t>(text.size(), size_t(MaxSegment));
    blob->blob_put_segment(blob->blob_handle, reinterpret_cast<const ISC_UCHAR *>(text.data()),
                           static_cast<ISC_USHORT>(piece));
    text.remove_prefix(piece);
  }
  return blob;
}

BRNUDF_API int32_t BlobBinCmp(const blobcallback *a, const blobcallback *b) {
  if (Missing(a) || Missing(b))
    return -1;
  int64_t lengthA = TotalLength(a), lengthB = TotalLength(b);
  // Different lengths are settled without reading: 3 and 5 bytes give 4, even if an earlier byte
  // differs too.
  if (lengthA != lengthB)
    return static_cast<int32_t>(std::min(lengthA, lengthB) + 1);
  if (lengthA == 0)
    return 0;
  std::string bytesA = ReadBytes(a, lengthA), bytesB = ReadBytes(b, lengthB);
  size_t common = std::min(bytesA.size(), bytesB.size());
  for (size_t i = 0; i < common; ++i)
    if (bytesA[i] != bytesB[i])
      return static_cast<int32_t>(i + 1);
  // A blob that gave fewer bytes than its length differs where it stopped.
  return bytesA.size() == bytesB.size() ? 0 : static_cast<int32_t>(common + 1);
}
