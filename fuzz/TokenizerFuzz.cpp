// Fuzz target of the tokenizer and the simple parser, in all four dialects:
// the first input byte picks the dialect (low two bits) and whether the
// source is read with expectations (bit 2); the rest is the source. Every
// token must lie on its line, and a parse must end by the end-of-file limit.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"
#include "compiler/frontend/Tokenizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace bravel::compiler::frontend;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "tokenizer fuzz: %s\n", what);
  std::abort();
}

const std::string ReservedFile = std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt";

TBravelSyntax &Syntax(int language) {
  static TPascalSyntax pascal(ReservedFile);
  static TBasicSyntax basic(ReservedFile);
  static TCSharpSyntax csharp(ReservedFile);
  static TJavaSyntax java(ReservedFile);
  TBravelSyntax *all[] = {&pascal, &basic, &csharp, &java};
  return *all[language];
}

void ReadAll(TSimpleParser &parser) {
  do
    parser.ReadNextToken();
  while (parser.CurrentToken()->Kind != TTokenKind::EndOfFile);
  for (int i = 0; i < parser.TokenCount(); ++i) {
    const TToken *token = parser.TokenAt(i);
    Check(token->Position.EndColumn >= token->Position.StartColumn || token->Kind == TTokenKind::EndOfFile,
          "a token ends before it starts");
  }
  for (int i = 0; i < parser.CommentCount(); ++i)
    Check(parser.CommentAt(i)->Lines.Count() >= 1, "a comment without text");
}

// Expectations chosen by the source's own bytes. Each takes a token or puts
// a substitute before it, so the parse reaches the end-of-file limit, and
// then stops.
void Expect(TSimpleParser &parser, const std::string &source) {
  std::string text;
  try {
    for (size_t step = 0; step < 3 * source.size() + 400; ++step) {
      const uint8_t choice = source.empty() ? 0 : uint8_t(source[step % source.size()]);
      if (choice & 1)
        parser.ExpectKind(text, TTokenKindSet(choice >> 1));
      else
        parser.ExpectText(text, {";", "begin", ""}, int(choice % 4) - 1);
      if (choice % 7 == 0)
        parser.IsNextToken("end", (choice & 8) != 0);
      if (choice % 11 == 0) {
        std::string peek;
        parser.PeekTokenKind(1 + choice % 3, peek);
      }
    }
  } catch (const EEndOfFileError &) {
    Check(parser.EndOfFileCount() == 50, "the end-of-file limit raised at the wrong count");
  }
  Check(parser.EndOfFileCount() == 50, "the parse did not reach the end-of-file limit");
  parser.ExpectKind(text, KindBit(TTokenKind::Identifier));
  Check(text.empty(), "an expectation past the limit left its text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const int language = data[0] & 3;
  const bool expecting = (data[0] & 4) != 0;
  const std::string source(reinterpret_cast<const char *>(data + 1), size - 1);
  TSimpleParser parser(&Syntax(language));
  int errors = 0;
  parser.OnError = [&errors](std::unique_ptr<TParserError>) { ++errors; };
  parser.DefineSymbol("DEBUG");
  // No source name: include directives find nothing and read no file.
  parser.SetSourceText("", source);
  if (expecting)
    Expect(parser, source);
  else
    ReadAll(parser);
  return 0;
}
