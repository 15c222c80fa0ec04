// The readable dump of a highlighted text: per line, the start state, the
// tokens with their classes and texts, and the end state. The lexer dump
// tool prints it and the golden tests compare it.
#pragma once

#include "editor/HighlightParser.h"

#include <string>
#include <string_view>
#include <vector>

namespace bravel::editor {

// One output line per text line: "<n> [<start>] <class>"<text>" ... -> <end>".
std::string DumpHighlight(const THighlightParser &parser, std::string_view text);

// The language a file name's extension stands for (".pas", ".bas", ".cs",
// ".java", ".dpr", ".js", ".xml", ".html", ".css").
bool LanguageForFileName(std::string_view fileName, THighlightLanguage &language);

// Splits a text into lines at "\n", dropping a "\r" before it.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace bravel::editor
