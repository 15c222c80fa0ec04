// Compares the system's XML tree with libxml2's reading of the same file:
// element names, attribute values and element child counts.
#pragma once

#include <string>

namespace bravel::tools {

enum class TOracleVerdictKind { ovkMatch, ovkSkipped, ovkMismatch, ovkLoadError };

struct TOracleVerdict {
  TOracleVerdictKind Kind = TOracleVerdictKind::ovkMatch;
  // Why a file was skipped, where the trees differ, or the load error.
  std::string Detail;
  int Elements = 0; // elements compared
};

// Skips a file that libxml2 finds not well-formed and one whose text is not
// 8-bit (UTF-16 or UTF-32). Attribute values of our tree are compared after
// the reading that XML gives them: white space becomes blanks, then entity
// and character references are decoded. Nothing is fetched: no network, no
// external DTD or entity.
TOracleVerdict CompareWithLibxml2(const std::string &fileName);

} // namespace bravel::tools
