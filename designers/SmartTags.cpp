// Smart-tag texts: parameter lists, quoting and statement wrapping.
#include "designers/SmartTags.h"

namespace bravel::designers {

char QuoteChar(int language) { return language == 0 ? '\'' : '"'; }

// An added escape goes out just before the character it protects and is never scanned itself, so
// it cannot be doubled again. Pascal turns it's into it''s; C# turns a\b into a\\b.
std::string EscapeText(const std::string &text, int language) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (language) {
    case 0:
      if (c == '\'')
        out += '\'';
      break;
    case 1:
      if (c == '"')
        out += '"';
      break;
    default:
      if (c == '\\')
        out += '\\';
      else if (c == '"')
        out += '\\';
      break;
    }
    out += c;
  }
  return out;
}

bool ParseParameterList(const std::string &text, std::vector<std::string> &pairs) {
  pairs.clear();
  size_t i = 0;
  const auto skipSpaces = [&] {
    while (i < text.size() && text[i] == ' ')
      ++i;
  };
  // Up to the stop character outside square brackets.
  const auto readUntil = [&](char stop, std::string &into) {
    // Each call counts brackets afresh. In "b=[f("x")]" the quotes around x lie at depth 1 and
    // join the value; an unclosed bracket hides the closing quote, so the read runs to the end and
    // fails.
    int depth = 0;
    while (i < text.size() && !(text[i] == stop && depth == 0)) {
      if (text[i] == '[')
        ++depth;
      else if (text[i] == ']' && depth > 0)
        --depth;
      into += text[i++];
    }
    if (i >= text.size())
      return false;
    ++i; // the stop character
    return true;
  };
  skipSpaces();
  if (i == text.size())
    return true;
  for (;;) {
    skipSpaces();
    if (i >= text.size() || text[i] != '"') {
      pairs.clear();
      return false;
    }
    ++i;
    std::string name, value;
    if (!readUntil('=', name)) {
      pairs.clear();
      return false;
    }
    // Spaces after the "=" are dropped, while those before it stay part of the name.
    skipSpaces();
    if (!readUntil('"', value)) {
      pairs.clear();
      return false;
    }
    pairs.push_back(name + "=" + value);
    skipSpaces();
    if (i == text.size())
      return true;
    if (text[i] != ',') {
      pairs.clear();
      return false;
    }
    // A pair must follow the comma, so a trailing comma fails at the top of the loop.
    ++i;
  }
}

std::string BuildParameterList(const std::vector<std::string> &pairs, int language) {
  const std::string q(1, QuoteChar(language));
  // The inner double quote as the language writes it inside its literal: " in Pascal, "" in Basic,
  // \" in C# and Java.
  const std::string dq = EscapeText("\"", language);
  std::string result = q;
  bool first = true;
  for (const std::string &pair : pairs) {
    const size_t eq = pair.find('=');
    // Pairs lacking a name or value are skipped before the comma is written, so they leave no
    // stray separator.
    if (eq == std::string::npos || eq == 0 || eq + 1 >= pair.size())
      continue;
    const std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (!first)
      result += ",";
    first = false;
    // The bracketed value is source code, so it stays unescaped and the literal is closed and
    // reopened around it. In Pascal, a=1 and b=[x] give '"a=1","b=' + x + '"'.
    if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
      result += dq + EscapeText(name, language) + "=" + q + " + " + value.substr(1, value.size() - 2) + " + " + q + dq;
    else
      result += dq + EscapeText(name + "=" + value, language) + dq;
  }
  return result + q;
}

std::string WrapStatement(int language, const std::string &statement) {
  std::vector<std::string> lines;
  // The lines before the statement differ by language, which shifts positions in the wrapped text:
  // two for Basic, four for C#, three for Java and six for Pascal.
  switch (language) {
  case 1:
    lines = {"namespace DummyUnit;", "sub DummyMethod", statement, "end sub", "end namespace"};
    break;
  case 2:
    lines = {"namespace DummyUnit", "{", "void DummyMethod()", "{", statement, "}", "}"};
    break;
  case 3:
    lines = {"package DummyUnit;", "void DummyMethod()", "{", statement, "}"};
    break;
  default:
    lines = {"unit DummyUnit;", "interface", "procedure DummyMethod;", "implementation", "procedure DummyMethod;",
             "begin", statement, "end;", "end."};
    break;
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += (i ? "\r\n" : "") + lines[i];
  return text;
}

} // namespace bravel::designers
