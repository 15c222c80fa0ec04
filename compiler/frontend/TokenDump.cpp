// The tokenizer dump.
#include "compiler/frontend/TokenDump.h"

#include "compiler/frontend/SimpleParser.h"
#include "compiler/frontend/Tokenizer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace bravel::compiler::frontend {

namespace {

// Runs a source through a parser and writes down, or only counts, the tokens, comments and errors
// it gives. Run reads token after token; errors are queued as they are raised, and Flush queues
// the new tokens and comments, sorts the queue by place and appends it to the output. Flush is
// called after each token read and from LineRead, and two running indexes see that nothing is
// given twice. With dumping off the same path runs but queues no text.
std::string_view CommentKindName(TCommentKind kind) {
  switch (kind) {
  case TCommentKind::Ordinary:
    return "Comment";
  case TCommentKind::Documentation:
    return "DocComment";
  case TCommentKind::ExternalDocumentation:
    return "ExternalDoc";
  case TCommentKind::SecondMarker:
    return "MarkedComment";
  case TCommentKind::Directive:
    return "Directive";
  }
  return "";
}

// A parser that hands out what each source line gave, in column order.
class TDumpParser : public TSimpleParser {
public:
  // The handler keeps this object's address, so the parser has to stay where it was built. Errors
  // are counted in both modes.
  TDumpParser(TBravelSyntax &syntax, bool dumping) : TSimpleParser(&syntax), FDumping(dumping) {
    OnError = [this](std::unique_ptr<TParserError> error) {
      ++Counts.Errors;
      if (!FDumping)
        return;
      const TSourcePosition &p = error->Position();
      AddItem(p.Line, p.StartColumn,
              Format(p.Line, p.StartColumn, p.EndColumn) + " Error " + EscapeDumpText(error->Message()));
    };
  }

  void LineRead() override {
    ++Counts.Lines;
    Flush(false);
  }

  void Flush(bool atEnd) {
    std::string endOfFile;
    for (; FPrintedTokens < TokenCount(); ++FPrintedTokens) {
      const TToken *token = TokenAt(FPrintedTokens);
      ++Counts.Tokens;
      // The end-of-file token has no place in the source: it comes last.
      if (FDumping && token->Kind == TTokenKind::EndOfFile)
        endOfFile += "EOF\n";
      else if (FDumping)
        AddItem(token->Position.Line, token->Position.StartColumn,
                Format(token->Position.Line, token->Position.StartColumn, token->Position.EndColumn) + " " +
                    std::string(TokenKindName(token->Kind)) + " " + EscapeDumpText(token->Text));
    }
    const TTokenizer *source = SourceAt(0);
    // The last comment still grows while its block is open, so it waits for a later flush;
    // otherwise its end and later lines would be missing from the dump. The flag atEnd lifts the
    // wait for a block that is never closed.
    const bool open = !atEnd && source && source->InBlockComment();
    for (; FPrintedComments < CommentCount(); ++FPrintedComments) {
      if (open && FPrintedComments == CommentCount() - 1)
        break;
      const TComment *comment = CommentAt(FPrintedComments);
      ++Counts.Comments;
      if (!FDumping)
        continue;
      std::string text;
      for (int i = 0; i < comment->Lines.Count(); ++i)
        text += (i ? "\n" : "") + comment->Lines.Get(i);
      AddItem(comment->StartLine, comment->StartColumn,
              std::to_string(comment->StartLine) + ":" + std::to_string(comment->StartColumn) + "-" +
                  std::to_string(comment->EndLine) + ":" + std::to_string(comment->EndColumn) + " " +
                  std::string(CommentKindName(comment->Kind)) + " " + EscapeDumpText(text));
    }
    // Only the items of this flush are sorted. Items at the same place keep the order in which
    // they were added, so the error of an unterminated string stands before the string token that
    // starts in the same column.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TItem &a, const TItem &b) {
      return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
    });
    for (const TItem &item : FItems)
      Output += item.Text + "\n";
    FItems.clear();
    Output += endOfFile;
  }

  TDumpCounts Counts;
  std::string Output;

private:
  struct TItem {
    int Line;
    int Column;
    std::string Text;
  };

  static std::string Format(int line, int start, int end) {
    return std::to_string(line) + ":" + std::to_string(start) + "-" + std::to_string(end);
  }
  void AddItem(int line, int column, std::string text) { FItems.push_back({line, column, std::move(text)}); }

  bool FDumping;
  int FPrintedTokens = 0;
  int FPrintedComments = 0;
  std::vector<TItem> FItems;
};

TDumpCounts Run(TDumpParser &parser, const std::string &name, std::string text, const TDumpOptions &options) {
  for (const std::string &symbol : options.Defines)
    parser.DefineSymbol(symbol);
  parser.SetIncludeFolders(options.IncludeFolders);
  // The name is a file name: one without a folder lies in the working folder.
  if (std::filesystem::path(name).parent_path().empty())
    parser.SetSourceFolder(".");
  parser.SetSourceText(name, std::move(text));
  // An end-of-file token does not end the loop while a source is left on the stack. The condition
  // reads the current token, so one has to be read first.
  do {
    parser.ReadNextToken();
    parser.Flush(false);
  } while (parser.CurrentToken()->Kind != TTokenKind::EndOfFile || parser.SourceCount() > 0);
  parser.Flush(true);
  --parser.Counts.Tokens; // the end-of-file token
  return parser.Counts;
}

} // namespace

// A backslash is doubled so that an escape cannot be mistaken for source text: a tab gives \x09,
// while those four characters in the source give \\x09. Bytes from 0x80 up pass unchanged, which
// keeps UTF-8 whole.
std::string EscapeDumpText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = uint8_t(c);
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string DumpSource(TBravelSyntax &syntax, const std::string &name, std::string text,
                       const TDumpOptions &options, TDumpCounts *counts) {
  TDumpParser parser(syntax, true);
  const TDumpCounts result = Run(parser, name, std::move(text), options);
  if (counts)
    *counts = result;
  return parser.Output;
}

// Output stays empty in this mode; the counts are the same as those of a dump.
TDumpCounts TokenizeSource(TBravelSyntax &syntax, const std::string &name, std::string text,
                           const TDumpOptions &options) {
  TDumpParser parser(syntax, false);
  return Run(parser, name, std::move(text), options);
}

} // namespace bravel::compiler::frontend
