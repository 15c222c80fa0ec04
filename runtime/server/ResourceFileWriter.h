// Resource files (".Bvr") written from a JSON description of the application:
// the fixture writer of tests and demo applications. The records go through
// the catalog codec that the build's generator uses. Main thread of its
// caller only.
#pragma once

#include <string>
#include <string_view>

#include "runtime/catalog/CatalogCodec.h"

namespace bravel::runtime {

// Throws std::runtime_error naming the place of a JSON or description
// fault. baseFolder resolves the "File" entries of resources; a file
// outside it is refused.
std::string ResourceFileFromJson(std::string_view json, const std::string &baseFolder);

} // namespace bravel::runtime
