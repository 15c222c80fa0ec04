// MD5 digests (RFC 1321) of memory, texts and files, as 32 lower-case
// hexadecimal digits.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bravel::foundation {

// The digest text of the bytes; empty when the digest cannot be computed.
std::string MD5OfBuffer(const void *data, size_t size);
std::string MD5OfString(std::string_view text);
// The digest text of the file's contents; empty (no digest) for a file that
// cannot be read and for an empty file.
std::string MD5OfFile(const std::string &fileName);

} // namespace bravel::foundation
