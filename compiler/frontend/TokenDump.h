// A readable dump of what the tokenizer makes of a source: one line per
// token, comment, directive and error, in source order. Developer tools and
// the tokenizer's golden tests use it.
#pragma once

#include <string>
#include <vector>

#include "compiler/frontend/BravelSyntax.h"

namespace bravel::compiler::frontend {

struct TDumpOptions {
  std::vector<std::string> Defines;
  std::vector<std::string> IncludeFolders;
};

struct TDumpCounts {
  long Lines = 0;
  long Tokens = 0;
  long Comments = 0;
  long Errors = 0;
};

// Reads the whole source (name is its file name, used for includes) and
// answers the dump:
//   line:start-end Kind text                      a token
//   line:column-line:column CommentKind text      a comment or directive
//   line:start-end Error message                  an error
// Texts show control characters and "\" as escapes.
std::string DumpSource(TBravelSyntax &syntax, const std::string &name, std::string text,
                       const TDumpOptions &options, TDumpCounts *counts = nullptr);

// Reads the whole source without dumping it.
TDumpCounts TokenizeSource(TBravelSyntax &syntax, const std::string &name, std::string text,
                           const TDumpOptions &options);

// The dump's form of a text.
std::string EscapeDumpText(std::string_view text);

} // namespace bravel::compiler::frontend
