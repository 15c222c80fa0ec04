// The class report of code_model_roundtrip --classes: a small set of
// classes built as entities, and what the code model answers about them.
#pragma once

#include <string>

// The report's text; runs in a map of its own.
std::string ClassReport();
