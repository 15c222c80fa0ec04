// The texts of web-action smart tags: the quoted name=value parameter
// lists of an action's argument, the literal quoting of each language and
// the one-method unit a statement is wrapped in to be parsed.
#pragma once

#include <string>
#include <vector>

namespace bravel::designers {

// Languages: 0 Pascal, 1 Basic, 2 C#, 3 Java.
// The quote of a text literal: "'" for Pascal, else '"'.
char QuoteChar(int language);
// A text made fit to stand inside a literal of the language: Basic doubles
// double quotes; C# and Java double backslashes and escape double quotes;
// Pascal doubles single quotes.
std::string EscapeText(const std::string &text, int language);

// Parses a comma-separated list of pairs each enclosed in double quotes
// ("a=1","b=[x]"): names end at the first "=" and values at the first '"'
// outside square brackets. True when the whole text parsed (an empty text
// does); a false answer leaves the list empty.
bool ParseParameterList(const std::string &text, std::vector<std::string> &pairs);

// The literal of the language holding the pairs with a name and a value,
// each as "name=value" in double quotes, joined by ","; a value enclosed
// in square brackets is an expression joined in with " + ".
std::string BuildParameterList(const std::vector<std::string> &pairs, int language);

// The statement placed in a one-method unit of the language, lines joined
// by CR LF.
std::string WrapStatement(int language, const std::string &statement);

} // namespace bravel::designers
