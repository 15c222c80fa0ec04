// The rules of the highlighting parsers: one scanner loop per language
// family over a line, with the word lists of each language.
#include "editor/HighlightParser.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "platform/rtl/SysUtils.h"

namespace bravel::editor {

namespace {

using C = THighlightClass;

// A word list looked up without regard to ASCII case, or with case for the
// embedded-script list.
class TWordList {
public:
  // Words are stored in the form that Key gives them, so an entry may be spelled in mixed case,
  // such as "Using" or "EXTRN", and still be found by a lookup in any case.
  TWordList(std::initializer_list<std::string_view> words, bool caseSensitive = false)
      : FCaseSensitive(caseSensitive) {
    for (std::string_view w : words)
      if (!w.empty())
        FWords.insert(Key(w));
  }
  bool Contains(std::string_view word) const { return FWords.count(Key(word)) != 0; }

private:
  // Contains and the constructor must both go through here, or stored and searched forms would
  // differ. Folding touches A to Z alone, so bytes of multi-byte characters stay as they are.
  std::string Key(std::string_view w) const {
    std::string k(w);
    if (!FCaseSensitive)
      for (char &c : k)
        if (c >= 'A' && c <= 'Z')
          c = char(c - 'A' + 'a');
    return k;
  }
  bool FCaseSensitive;
  std::unordered_set<std::string> FWords;
};

// Shared by the two Pascal dialects. The entry "asm" does more than colour a word: ScanPascal
// enters the assembler block only when this list contains it.
const TWordList &PascalWords() {
  static const TWordList list{
      "absolute", "abstract", "and", "array", "as", "asm", "assembler", "automated", "begin",
      "break", "case", "cdecl", "class", "const", "constructor", "continue", "default",
      "destructor", "dispid", "dispinterface", "div", "do", "downto", "dynamic", "else", "end",
      "except", "exit", "export", "exports", "external", "far", "file", "finalization",
      "finally", "for", "forward", "function", "if", "implementation", "in", "inherited",
      "initialization", "inline", "interface", "is", "label", "library", "message", "mod",
      "near", "nil", "nodefault", "not", "object", "of", "or", "out", "overload", "override",
      "packed", "pascal", "private", "procedure", "program", "property", "protected", "public",
      "published", "raise", "read", "readonly", "record", "register", "reintroduce", "repeat",
      "resident", "resourcestring", "safecall", "set", "shl", "shr", "stdcall", "stored",
      "stringresource", "then", "threadvar", "to", "try", "type", "unit", "until", "uses",
      "var", "virtual", "while", "with", "write", "writeonly", "xor", "browsermodule",
      "operator", "primitive", "list", "extends", "Using", "namespace", "import",
      "servermodule", "javascript"};
  return list;
}

// ScanAsm looks here after AsmDirectives, so a word put in both lists would be shown as a
// directive. The word "end" is dealt with before either list and closes the block.
const TWordList &AsmMnemonics() {
  static const TWordList list{
      "aaa", "jnbe", "fld1", "pushad", "enter", "loopdne", "fsub", "setnge", "aad", "jnc",
      "fldcw", "pushf", "enterd", "loopdnz", "fsubp", "setnl", "aam", "jne", "fldenv", "pushfd",
      "enterw", "loopdz", "fsubr", "setnle", "aas", "jng", "fldl2e", "rcl", "f2xm1", "loope",
      "fsubrp", "setno", "adc", "jnge", "fldl2t", "rcr", "fabs", "loopne", "ftst", "setnp",
      "add", "jnl", "fldlg2", "rdmsr", "fadd", "loopnz", "fucom", "setns", "and", "jnle",
      "fldln2", "rdtsc", "faddp", "loopw", "fucomp", "setnz", "arpl", "jno", "fldpi", "ret",
      "fbld", "loopwe", "fucompp", "seto", "bound", "jnp", "fldz", "retf", "fbstp", "loopwne",
      "fwait", "setp", "bsf", "jns", "fmul", "retn", "fchs", "loopwnz", "fxam", "setpe", "bsr",
      "jnz", "fmulp", "rol", "fclex", "loopwz", "fxch", "setpo", "bswap", "jo", "fnclex", "ror",
      "fcom", "loopz", "fxtract", "sets", "bt", "jp", "fndisi", "rsm", "fcomp", "lsl", "fyl2x",
      "setz", "btc", "jpe", "fneni", "sahf", "fcompp", "lss", "fyl2xp1", "sgdt", "btr", "jpo",
      "fninit", "sal", "fcos", "ltr", "hlt", "shl", "js", "fnop", "sar", "fdecstp", "mov",
      "idiv", "shld", "call", "jz", "fnsave", "sbb", "fdisi", "movsb", "imul", "shr", "cbw",
      "lahf", "fnstcw", "scasb", "fdiv", "movsd", "in", "shrd", "cdq", "lar", "fnstenv",
      "scasd", "fdivp", "movsw", "inc", "sidt", "clc", "lds", "fnstsw", "scasw", "fdivr",
      "movsx", "insb", "sldt", "cld", "lea", "fpatan", "seta", "fdivrp", "movzx", "insd",
      "smsw", "cli", "leave", "fprem", "setae", "feni", "mul", "insw", "stc", "clts", "leaved",
      "fprem1", "setb", "ffree", "neg", "int", "std", "cmc", "leavew", "fptan", "setbe",
      "fiadd", "nop", "into", "sti", "cmp", "les", "frndint", "setc", "ficom", "not", "invd",
      "stosb", "cmpsb", "lfs", "frstor", "sete", "ficomp", "or", "invlpg", "stosd", "cmpsd",
      "lgdt", "fsave", "setg", "fidiv", "out", "iret", "stosw", "cmpsw", "lgs", "fscale",
      "setge", "fidivr", "outsb", "iretd", "str", "cmpxchg", "lidt", "fsetpm", "setl", "fild",
      "outsd", "ja", "sub", "cmpxchg8b", "lldt", "fsin", "setle", "fimul", "outsw", "jae",
      "test", "cpuid", "lmsw", "fsincos", "setna", "fincstp", "pop", "jb", "verr", "cwd",
      "lodsb", "fsqrt", "setnae", "finit", "popa", "jbe", "verw", "cwde", "lodsd", "fst",
      "setnb", "fist", "popad", "jc", "wait", "daa", "lodsw", "fsrcw", "setnbe", "fistp",
      "popf", "jcxz", "wbinvd", "das", "loop", "fstenv", "setnc", "fisub", "popfd", "je",
      "wrmsr", "dec", "loopd", "fstp", "setne", "fisubr", "push", "jecxz", "xadd", "div",
      "loopde", "fstsw", "setng", "fld", "pusha", "jg", "xchg", "jle", "xor", "jge", "xlat",
      "jmp", "jnae", "jl", "xlatb", "jna", "jnb"};
  return list;
}

const TWordList &AsmDirectives() {
  static const TWordList list{"db", "dw", "dd", "df", "dp", "EXTRN", "PUBLIC", "DATA32",
                              "include", "BeginProc", "IFDEF", "ENDIF", "MACRO", "ENDM"};
  return list;
}

// The entry "rem" is not what makes a comment: ScanBasic tests for that word before it looks here.
const TWordList &BasicWords() {
  static const TWordList list{
      "and", "as", "case", "class", "const", "default", "do", "dynamic", "else", "end",
      "except", "exit", "file", "finalization", "finally", "for", "forward", "function", "if",
      "imports", "in", "initialization", "inline", "is", "label", "message", "mod",
      "mustoverride", "mybase", "nodefault", "not", "nothing", "object", "of", "or", "out",
      "overridable", "overrides", "packed", "private", "property", "protected", "public",
      "published", "read", "readonly", "register", "resident", "safecall", "set", "shl", "shr",
      "stdcall", "stored", "structure", "sub", "then", "to", "try", "type", "until", "var",
      "while", "with", "write", "writeonly", "xor", "primitive", "list", "dim", "select",
      "catch", "loop", "elseif", "next", "byval", "byref", "rem", "inherits", "get", "enum",
      "shared", "namespace", "step", "javascript", "overloads", "call", "external", "delegate",
      "ref", "deref", "reintroduce", "CDecl", "Using"};
  return list;
}

const TWordList &CSharpWords() {
  static const TWordList list{
      "abstract", "as", "base", "break", "case", "catch", "cdecl", "class", "const", "default",
      "delegate", "dispose", "do", "dynamic", "else", "external", "exit", "file",
      "finalization", "finally", "for", "forward", "if", "in", "initialization", "inline",
      "imports", "is", "label", "message", "new", "null", "nodefault", "object", "of", "out",
      "overload", "override", "packed", "private", "property", "protected", "public",
      "published", "read", "register", "resident", "return", "safecall", "set", "shl", "shr",
      "stdcall", "stored", "struct", "thread", "throw", "to", "try", "type", "typedef",
      "until", "using", "var", "virtual", "while", "with", "write", "primitive", "list",
      "switch", "ref", "get", "enum", "shared", "void", "namespace", "javascript",
      "openparameter"};
  return list;
}

const TWordList &JavaWords() {
  static const TWordList list{
      "abstract", "as", "break", "case", "class", "final", "default", "do", "dynamic", "else",
      "catch", "exit", "file", "finalization", "finally", "for", "forward", "if", "in", "super",
      "initialization", "inline", "is", "label", "message", "null", "nodefault", "object", "of",
      "out", "packed", "private", "property", "protected", "public", "published", "throw",
      "read", "struct", "register", "resident", "safecall", "set", "shl", "shr", "stdcall",
      "stored", "to", "try", "type", "until", "import", "var", "while", "with", "write", "xor",
      "primitive", "switch", "ref", "get", "enum", "shared", "new", "dispose", "extends",
      "void", "package", "javascript", "const"};
  return list;
}

// Serves both the JavaScript parser and the script blocks embedded in other languages. The
// trailing true makes it case-sensitive, so "var" is reserved and "Var" is an identifier.
const TWordList &ScriptWords() {
  static const TWordList list{
      {"break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
       "do", "else", "enum", "export", "extends", "false", "finally", "for", "function", "if",
       "import", "in", "new", "null", "return", "super", "switch", "this", "throw", "true",
       "try", "typeof", "var", "void", "while", "with"},
      true};
  return list;
}

// The entries with a leading colon are looked up together with that colon, after ScanCss has
// joined it to the word behind it. The others are plain names, in which a hyphen counts as part of
// the word.
const TWordList &CssWords() {
  static const TWordList list{
      "background", "background-image", "background-repeat", "background-attachment",
      "background-position", "background-color", "border", "border-style", "border-color",
      "border-bottom", "border-bottom-color", "border-bottom-style", "border-bottom-width",
      "border-left", "border-left-color", "border-left-style", "border-left-width",
      "border-right", "border-right-color", "border-right-style", "border-right-width",
      "border-top", "border-top-color", "border-top-style", "border-top-width", "border-width",
      "clear", "cursor", "display", "float", "position", "visibility", "height", "line-height",
      "max-height", "max-width", "min-height", "min-width", "width", "font", "font-family",
      "font-size", "font-size-adjust", "font-stretch", "font-style", "font-variant",
      "font-weight", "content", "counter-increment", "counter-reset", "quotes", "list-style",
      "list-style-position", "list-style-image", "list-style-type", "margin", "margin-bottom",
      "margin-left", "margin-right", "margin-top", "outline", "outline-style", "outline-width",
      "outline-color", "padding", "padding-right", "padding-bottom", "padding-left",
      "padding-top", "bottom", "clip", "left", "overflow", "right", "top", "vertical-align",
      "z-index", "border-collapse", "border-spacing", "caption-side", "empty-cells",
      "table-layout", "color", "direction", "letter-spacing", "text-align", "text-decoration",
      "text-indent", "text-shadow", "text-transform", "unicode-bidi", "embed", "white-space",
      ":active", ":focus", ":hover", ":link", ":visited", ":first-child", ":lang",
      ":first-letter", ":first-line", ":before", ":after"};
  return list;
}

// Bytes from 0x80 up count as letters, so a word with UTF-8 characters stays in one piece without
// being decoded.
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHex(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsWordStart(unsigned char c) { return IsLetter(c) || c == '_'; }
bool IsWordChar(unsigned char c) { return IsWordStart(c) || IsDigit(c); }
// Control characters count as blanks too, including the zero that At returns past the end. Loops
// over blanks must therefore test the length as well.
bool IsBlank(unsigned char c) { return c <= ' ' || c == 0x7F; }

const TWordList &SqlWords() {
  static const TWordList list{
      "add", "all", "alter", "and", "any", "as", "asc", "ascending", "avg", "between", "by", "case",
      "cast", "check", "coalesce", "collate", "column", "commit", "constraint", "containing", "count",
      "create", "cross", "current_date", "current_time", "current_timestamp", "default", "delete", "desc",
      "descending", "distinct", "drop", "else", "end", "escape", "exists", "first", "foreign", "from",
      "full", "group", "having", "in", "index", "inner", "insert", "into", "is", "join", "key", "left",
      "like", "max", "min", "not", "null", "on", "or", "order", "outer", "primary", "procedure",
      "references", "right", "rollback", "rows", "select", "set", "skip", "some", "starting", "sum",
      "table", "then", "trigger", "union", "unique", "update", "upper", "using", "values", "view", "when",
      "where", "with"};
  return list;
}

// The cursor over one line and the runs it appends.
struct TScanner {
  // The views and the reference are borrowed from the ScanLine call, so a scanner must not outlive
  // it. The scan functions fill these fields by position, so their order matters.
  std::string_view S;
  size_t I = 0;
  std::vector<TTokenRun> &Runs;

  bool AtEnd() const { return I >= S.size(); }
  // Reading past the end gives 0, which is no digit, letter or quote. Callers can look several
  // characters ahead without testing the length, and loops such as the one in Word stop at the end
  // of the line.
  unsigned char At(size_t k = 0) const { return I + k < S.size() ? (unsigned char)S[I + k] : 0; }
  bool StartsWith(std::string_view t) const { return S.substr(I, t.size()) == t; }
  // A run goes from start up to the cursor, counted in bytes, so the cursor must be moved before
  // this is called. An empty run is dropped.
  void Emit(size_t start, C cls) {
    if (I > start)
      Runs.push_back({uint32_t(start), uint32_t(I - start), cls});
  }
  // Skips blanks; true when the line has ended.
  bool SkipBlanks() {
    while (I < S.size() && IsBlank((unsigned char)S[I]))
      ++I;
    return I >= S.size();
  }
  void ToEnd() { I = S.size(); }
  // Moves past the closer and answers true, or to the end of the line.
  bool RunTo(std::string_view closer) {
    // The search starts at the cursor, so callers step over the opener first if it shares a
    // character with the closer. From the start of "(*)" the closer "*)" would be found inside the
    // opener.
    size_t k = S.find(closer, I);
    if (k == std::string_view::npos) {
      I = S.size();
      return false;
    }
    I = k + closer.size();
    return true;
  }
  void Word() {
    while (IsWordChar(At()))
      ++I;
  }
  // A quoted text whose quote is doubled inside; true when closed.
  bool DoubledQuoted(char quote) {
    ++I;
    while (I < S.size()) {
      if (S[I] == quote) {
        // A doubled quote stands for one quote and does not close the text. In '''' the first
        // quote opens, the next two form a pair and the fourth closes, which leaves the cursor at
        // 4.
        if (At(1) == (unsigned char)quote) {
          I += 2;
          continue;
        }
        ++I;
        return true;
      }
      ++I;
    }
    return false;
  }
  // A quoted text with backslash escapes, from the current position (the
  // opening quote already passed when opened is false); true when closed.
  // continued tells whether the line ended in an escaped line break.
  bool Escaped(char quote, bool opened, bool &continued) {
    if (opened)
      ++I;
    continued = false;
    while (I < S.size()) {
      if (S[I] == '\\') {
        // A backslash as the last character escapes the line break. This is the one case that sets
        // continued; a text that simply lacks its closing quote returns false with continued
        // unset.
        if (I + 1 >= S.size()) {
          continued = true;
          I = S.size();
          return false;
        }
        // The escaped character is skipped unseen, so in "a\"b" the middle quote does not close
        // the text.
        I += 2;
        continue;
      }
      if (S[I] == quote) {
        ++I;
        return true;
      }
      ++I;
    }
    return false;
  }
  // Digits with an optional fraction and exponent, or "0x" hexadecimal.
  C Number() {
    // A hexadecimal digit must follow the prefix. Otherwise "0x" is read as the number 0, and the
    // x is left for the next token.
    if (At() == '0' && (At(1) == 'x' || At(1) == 'X') && IsHex(At(2))) {
      I += 2;
      while (IsHex(At()))
        ++I;
      return C::Integer;
    }
    C cls = C::Integer;
    while (IsDigit(At()))
      ++I;
    // The dot belongs to the number only with a digit behind it, so "1..10" gives 1, two symbols
    // and 10.
    if (At() == '.' && IsDigit(At(1))) {
      cls = C::Real;
      ++I;
      while (IsDigit(At()))
        ++I;
    }
    // The exponent needs a digit, directly or after one sign. "2E-3" is one Real, while "2em"
    // gives the Integer 2 and leaves "em" as a word.
    if ((At() == 'e' || At() == 'E') &&
        (IsDigit(At(1)) || ((At(1) == '+' || At(1) == '-') && IsDigit(At(2))))) {
      cls = C::Real;
      // Steps over the "e" and the character behind it, which is either the sign or the first
      // digit.
      I += 2;
      while (IsDigit(At()))
        ++I;
    }
    return cls;
  }
  // Moves at least one byte, which is what lets the scan loops use it as their last resort without
  // standing still. UTF-8 continuation bytes have the form 10xxxxxx, so a three-byte character
  // becomes one run of length 3.
  void Symbol() {
    size_t start = I++;
    // A multi-byte character is one symbol.
    while (I < S.size() && ((unsigned char)S[I] & 0xC0) == 0x80)
      ++I;
    Emit(start, C::Symbol);
  }
};

// "#" followed by exactly six hexadecimal digits.
bool AtColourLiteral(const TScanner &sc) {
  for (size_t k = 1; k <= 6; ++k)
    if (!IsHex(sc.At(k)))
      return false;
  // A seventh word character rules out a colour. "#1234567" fails here and is then taken by Hash
  // as a character code.
  return !IsWordChar(sc.At(7));
}

// A character code ("#" digits or "#$" hexadecimal digits) at the position.
bool AtCharCode(const TScanner &sc) {
  return sc.At() == '#' && (IsDigit(sc.At(1)) || (sc.At(1) == '$' && IsHex(sc.At(2))));
}

// Character codes and quoted strings following each other: one string token.
void CodesAndStrings(TScanner &sc, char quote) {
  // The loop goes on while a code or an opening quote follows directly, so 'a'#13#10'b' is one
  // run. A blank between two parts ends the token.
  for (;;) {
    if (AtCharCode(sc)) {
      ++sc.I;
      if (sc.At() == '$') {
        ++sc.I;
        while (IsHex(sc.At()))
          ++sc.I;
      } else {
        while (IsDigit(sc.At()))
          ++sc.I;
      }
    } else if (sc.At() == (unsigned char)quote) {
      // An unclosed string has already taken the cursor to the end of the line, so nothing can
      // follow it.
      if (!sc.DoubledQuoted(quote))
        return;
    } else {
      return;
    }
  }
}

// "#": a colour literal, else a character code (with what follows), else a symbol.
void Hash(TScanner &sc, char quote) {
  size_t start = sc.I;
  // The colour test has to come first because six decimal digits fit both forms: "#123456" is a
  // colour here, while "#13" falls through to the character codes.
  if (AtColourLiteral(sc)) {
    sc.I += 7;
    sc.Emit(start, C::Integer);
  } else if (AtCharCode(sc)) {
    CodesAndStrings(sc, quote);
    sc.Emit(start, C::String);
  } else {
    sc.Symbol();
  }
}

// The dialects differ in their comment closer and in their word lists.
struct TDialect {
  // Points to a list held in a function's static variable, which stays valid for as long as any
  // scan can run.
  const TWordList *Words;
  std::string_view BlockClose; // "*)" or "*/"
  bool DocAndScript;           // "(**"/"/**" and "(*!"/"/*!" are recognised
};

// The comment's run begins at start (its opener) or at the current position.
int ContinueComment(TScanner &sc, std::string_view closer, C cls, int openState, int closedState,
                    size_t start = std::string_view::npos) {
  // With no start given, the run begins at the cursor. That suits a line that continues a comment
  // from above, where there is no opener to include.
  if (start == std::string_view::npos)
    start = sc.I;
  bool closed = sc.RunTo(closer);
  // The run is emitted whether or not the closer was found, so an open comment still colours its
  // part of the line. The state returned then tells the caller whether to go on with the comment.
  sc.Emit(start, cls);
  return closed ? closedState : openState;
}

// Inside an embedded JavaScript block (state 12 or 13) up to the block's
// closer; returns the state at the end of the line.
int ScanEmbeddedScript(TScanner &sc, int state, std::string_view close) {
  while (!sc.AtEnd()) {
    if (state == StateEmbeddedScriptComment) {
      size_t start = sc.I;
      bool closed = sc.RunTo("*/");
      sc.Emit(start, C::Comment);
      if (!closed)
        return state;
      state = StateEmbeddedScript;
      continue;
    }
    if (sc.SkipBlanks())
      break;
    size_t start = sc.I;
    unsigned char c = sc.At();
    // The closer is tested before any token, or its "*" would be taken as a symbol and the block
    // would run on. It is coloured as a comment, like its opener in BlockOpener.
    if (sc.StartsWith(close)) {
      sc.I += close.size();
      sc.Emit(start, C::Comment);
      return StateNormal;
    }
    if (c == '"' || c == '\'') {
      bool continued = false;
      // The result is not used: a script string that is still open at the end of the line does not
      // continue on the next one.
      sc.Escaped(char(c), true, continued);
      sc.Emit(start, C::String);
    } else if (IsWordStart(c) || c == '$') {
      ++sc.I;
      while (IsWordChar(sc.At()) || sc.At() == '$')
        ++sc.I;
      sc.Emit(start, ScriptWords().Contains(sc.S.substr(start, sc.I - start)) ? C::Reserved
                                                                              : C::Identifier);
    } else if (IsDigit(c)) {
      C cls = sc.Number();
      sc.Emit(start, cls);
    } else if (sc.StartsWith("/*")) {
      sc.I += 2;
      state = ContinueComment(sc, "*/", C::Comment, StateEmbeddedScriptComment,
                              StateEmbeddedScript, start);
    } else if (sc.StartsWith("//")) {
      // A line comment stops at the block's closer so that the block can end.
      size_t k = sc.S.find(close, sc.I);
      sc.I = k == std::string_view::npos ? sc.S.size() : k;
      sc.Emit(start, C::Comment);
    } else {
      sc.Symbol();
    }
  }
  return state;
}

// A comment that runs to its closer; returns the state at the end of the line.
// The assembler block of the Pascal dialect; returns the state at the end of the line.
int ScanAsm(TScanner &sc, int state) {
  while (!sc.AtEnd()) {
    // The two comment states come first because they may be handed over from the line above. Both
    // lead back to StateAsm, so the block goes on behind the comment.
    if (state == StateAsmBraceComment) {
      state = ContinueComment(sc, "}", C::Comment, StateAsmBraceComment, StateAsm);
      continue;
    }
    if (state == StateAsmBlockComment) {
      state = ContinueComment(sc, "*)", C::Comment, StateAsmBlockComment, StateAsm);
      continue;
    }
    if (state != StateAsm)
      return state;
    if (sc.SkipBlanks())
      break;
    size_t start = sc.I;
    unsigned char c = sc.At();
    if (IsWordStart(c)) {
      sc.Word();
      std::string_view w = sc.S.substr(start, sc.I - start);
      // This is tested before the word lists, since it ends the block. The cursor stays behind the
      // word, and ScanPascal scans the rest of the line by its normal rules.
      if (rtl::SameText(w, "end")) {
        sc.Emit(start, C::Reserved);
        return StateNormal;
      }
      if (AsmDirectives().Contains(w))
        sc.Emit(start, C::AsmDirective);
      else if (AsmMnemonics().Contains(w))
        sc.Emit(start, C::Reserved);
      else
        sc.Emit(start, C::AsmText);
    } else if (c == '@' && (start == 0 || sc.S[start - 1] == ' ')) {
      ++sc.I;
      while (IsWordChar(sc.At()) || sc.At() == '@')
        ++sc.I;
      sc.Emit(start, C::AsmDirective);
    } else if (c == ';' || sc.StartsWith("//")) {
      // In this block a semicolon starts a comment, unlike in the surrounding Pascal code, where
      // it is a symbol.
      sc.ToEnd();
      sc.Emit(start, C::Comment);
    } else if (c == '{') {
      ++sc.I;
      state = ContinueComment(sc, "}", C::Comment, StateAsmBraceComment, StateAsm, start);
    } else if (sc.StartsWith("(*")) {
      sc.I += 2;
      state = ContinueComment(sc, "*)", C::Comment, StateAsmBlockComment, StateAsm, start);
    } else if (c == '\'' || c == '"') {
      sc.DoubledQuoted(char(c));
      sc.Emit(start, C::String);
    } else {
      // One character is taken before the tests, so the scan moves on even if that character is in
      // the list of stops. In "mov eax,@x" the comma is a run of its own because the "@" ends it.
      ++sc.I;
      while (!sc.AtEnd() && !IsBlank(sc.At()) && !IsWordStart(sc.At()) && sc.At() != ';' &&
             sc.At() != '{' && sc.At() != '\'' && sc.At() != '"' && sc.At() != '@' &&
             !sc.StartsWith("(*") && !sc.StartsWith("//"))
        ++sc.I;
      sc.Emit(start, C::AsmText);
    }
  }
  return state;
}

// The states that comments and embedded blocks share across the Pascal-like
// and C-like dialects. Returns true when the state was handled (the line may
// have more to scan in state).
bool ContinueSpanning(TScanner &sc, int &state, const TDialect &d) {
  // Each case consumes text up to the closer or the end of the line and stores the state that
  // follows. The caller loops again, so code behind a closed comment is scanned on the same line.
  switch (state) {
  case StateBraceComment:
    state = ContinueComment(sc, "}", C::Comment, StateBraceComment, StateNormal);
    return true;
  case StateBlockComment:
    state = ContinueComment(sc, d.BlockClose, C::Comment, StateBlockComment, StateNormal);
    return true;
  case StateDocComment:
    state = ContinueComment(sc, d.BlockClose, C::DocComment, StateDocComment, StateNormal);
    return true;
  case StateEmbeddedScript:
  case StateEmbeddedScriptComment:
    state = ScanEmbeddedScript(sc, state, d.BlockClose);
    return true;
  default:
    // Callers answer this by falling back to StateNormal. Without that their loop would repeat
    // with the same state and the same cursor.
    return false;
  }
}

// "(*" or "/*" openers: embedded script, documentation or block comment.
// The opener's first character is at the position; true when it opened one.
bool BlockOpener(TScanner &sc, int &state, const TDialect &d) {
  char open2 = '*';
  // The caller has matched the first character, "(" or "/". On false the cursor has not moved, so
  // the caller can still treat that character as a symbol.
  if (sc.At(1) != (unsigned char)open2)
    return false;
  size_t start = sc.I;
  char closeLast = d.BlockClose[1];
  // Only the three opener characters are emitted. The rest of the line is left to the caller's
  // loop, which meets the new state and goes to ScanEmbeddedScript.
  if (d.DocAndScript && sc.At(2) == '!') {
    sc.I += 3;
    sc.Emit(start, C::Comment);
    state = StateEmbeddedScript;
    return true;
  }
  // The fourth character is checked so that "(**)" counts as an empty block comment. As a
  // documentation comment its closer would be half consumed and the comment would run on.
  if (d.DocAndScript && sc.At(2) == '*' && sc.At(3) != (unsigned char)closeLast) {
    sc.I += 3;
    state = ContinueComment(sc, d.BlockClose, C::DocComment, StateDocComment, StateNormal, start);
    return true;
  }
  // Both opener characters are passed before the search, so the "*" of "(*)" cannot serve as the
  // start of the closer.
  sc.I += 2;
  state = ContinueComment(sc, d.BlockClose, C::Comment, StateBlockComment, StateNormal, start);
  return true;
}

// Scans one line for both Pascal dialects. Each turn of the loop either continues a state left
// open or takes one token at the cursor, and the state that remains at the end goes to the next
// line.
int ScanPascal(std::string_view line, int state, std::vector<TTokenRun> &runs, const TDialect &d) {
  TScanner sc{line, 0, runs};
  while (!sc.AtEnd()) {
    if (state == StateAsm || state == StateAsmBraceComment || state == StateAsmBlockComment) {
      // The same scanner is passed on, so when ScanAsm returns at an "end" in mid-line, the loop
      // continues from there.
      state = ScanAsm(sc, state);
      continue;
    }
    if (state != StateNormal) {
      if (!ContinueSpanning(sc, state, d))
        state = StateNormal; // a state of another language: start afresh
      continue;
    }
    if (sc.SkipBlanks())
      break;
    size_t start = sc.I;
    unsigned char c = sc.At();
    if (c == '\'') {
      CodesAndStrings(sc, '\'');
      sc.Emit(start, C::String);
    } else if (c == '{') {
      // The opener need not be skipped first, as "}" cannot match the "{" at the cursor.
      state = ContinueComment(sc, "}", C::Comment, StateBraceComment, StateNormal);
    } else if (IsWordStart(c)) {
      sc.Word();
      std::string_view w = sc.S.substr(start, sc.I - start);
      bool reserved = d.Words->Contains(w);
      sc.Emit(start, reserved ? C::Reserved : C::Identifier);
      // The word itself is already emitted as reserved; the assembler rules start with the text
      // behind it.
      if (reserved && rtl::SameText(w, "asm"))
        state = StateAsm;
    } else if (c == '"') {
      // Double quotes do not make a string in this dialect: the quoted text is shown as an
      // identifier.
      sc.DoubledQuoted('"');
      sc.Emit(start, C::Identifier);
    } else if (c == '$' && IsHex(sc.At(1))) {
      ++sc.I;
      while (IsHex(sc.At()))
        ++sc.I;
      sc.Emit(start, C::Integer);
    } else if (IsDigit(c)) {
      C cls = sc.Number();
      sc.Emit(start, cls);
    } else if (sc.StartsWith("//")) {
      sc.ToEnd();
      sc.Emit(start, C::Comment);
    } else if (c == '(' && BlockOpener(sc, state, d)) {
    } else if (c == '#') {
      Hash(sc, '\'');
    } else {
      sc.Symbol();
    }
  }
  return state;
}

int ScanBasic(std::string_view line, int state, std::vector<TTokenRun> &runs) {
  // The block comments of this dialect use the C form, with documentation and script openers
  // enabled. BlockOpener and ContinueSpanning read the closer from here.
  static const TDialect d{&BasicWords(), "*/", true};
  TScanner sc{line, 0, runs};
  while (!sc.AtEnd()) {
    if (state != StateNormal) {
      if (!ContinueSpanning(sc, state, d))
        state = StateNormal;
      continue;
    }
    if (sc.SkipBlanks())
      break;
    size_t start = sc.I;
    unsigned char c = sc.At();
    if (c == '"') {
      sc.DoubledQuoted('"');
      sc.Emit(start, C::String);
    } else if (c == '[') {
      // A bracketed name is one identifier even if it spells a reserved word, as in "[class]". If
      // the bracket is not closed, the run takes the rest of the line.
      sc.RunTo("]");
      sc.Emit(start, C::Identifier);
    } else if (IsWordStart(c)) {
      sc.Word();
      std::string_view w = sc.S.substr(start, sc.I - start);
      // The whole word has been read before the test, so "remark" stays an identifier.
      if (rtl::SameText(w, "rem")) {
        sc.ToEnd();
        sc.Emit(start, C::Comment);
      } else {
        sc.Emit(start, d.Words->Contains(w) ? C::Reserved : C::Identifier);
      }
    } else if (c == '$' && (sc.At(1) == 'H' || sc.At(1) == 'h') && IsHex(sc.At(2))) {
      // Steps over the "$H" prefix; the condition has made sure that a hexadecimal digit follows,
      // so "$H1F" is one run of four characters.
      sc.I += 2;
      while (IsHex(sc.At()))
        ++sc.I;
      sc.Emit(start, C::Integer);
    } else if (IsDigit(c)) {
      C cls = sc.Number();
      sc.Emit(start, cls);
    } else if (c == '\'') {
      sc.ToEnd();
      sc.Emit(start, C::Comment);
    } else if (c == '#') {
      // A code may be followed directly by a double-quoted text, as in #13"abc". The other way
      // round gives two tokens, because the string branch above stops at its closing quote.
      Hash(sc, '"');
    } else if (c == '/' && BlockOpener(sc, state, d)) {
    } else {
      sc.Symbol();
    }
  }
  return state;
}

// The C-like base of C#, Java and JavaScript.
int ScanCLike(std::string_view line, int state, std::vector<TTokenRun> &runs, const TDialect &d,
              bool atTokens, bool preprocessor) {
  TScanner sc{line, 0, runs};
  // An empty line ends a continued directive or string.
  if (line.empty() && (state == StatePreprocessor || state == StateDoubleQuoted ||
                       state == StateSingleQuoted))
    return StateNormal;
  // Lets "#" open a directive only as the first token of the line. It has to be cleared after each
  // token and each continued state, or a "#" in mid-line would be taken as a directive.
  bool onlyBlanksBefore = true;
  while (!sc.AtEnd()) {
    if (state == StatePreprocessor) {
      size_t start = sc.I;
      sc.ToEnd();
      sc.Emit(start, C::AsmDirective);
      // The loop runs only while text is left, so the line is not empty and back() is valid. A
      // final backslash hands the directive on to the next line.
      return line.back() == '\\' ? StatePreprocessor : StateNormal;
    }
    if (state == StateDoubleQuoted || state == StateSingleQuoted) {
      size_t start = sc.I;
      bool continued = false;
      // The opening quote was on an earlier line, so the scan starts inside the text. The state
      // tells which quote has to close it.
      bool closed = sc.Escaped(state == StateDoubleQuoted ? '"' : '\'', false, continued);
      sc.Emit(start, C::String);
      // The string goes on to a further line only after another final backslash. A missing quote
      // alone ends it with this line.
      if (!closed)
        return continued ? state : StateNormal;
      state = StateNormal;
      onlyBlanksBefore = false;
      continue;
    }
    if (state != StateNormal) {
      if (!ContinueSpanning(sc, state, d))
        state = StateNormal;
      onlyBlanksBefore = false;
      continue;
    }
    if (sc.SkipBlanks())
      break;
    size_t start = sc.I;
    unsigned char c = sc.At();
    if (c == '"' || c == '\'') {
      bool continued = false;
      bool closed = sc.Escaped(char(c), true, continued);
      sc.Emit(start, C::String);
      // The quote character is kept in the state, because the next line must look for the same
      // one.
      if (!closed && continued)
        state = c == '"' ? StateDoubleQuoted : StateSingleQuoted;
    } else if (IsWordStart(c) || (!atTokens && c == '$')) {
      // The first character is passed separately because the condition has already accepted it.
      // With atTokens false, "$" may stand anywhere in a name, as in "$item" or "a$b".
      ++sc.I;
      while (IsWordChar(sc.At()) || (!atTokens && sc.At() == '$'))
        ++sc.I;
      sc.Emit(start, d.Words->Contains(sc.S.substr(start, sc.I - start)) ? C::Reserved
                                                                         : C::Identifier);
    } else if (atTokens && c == '@') {
      if (sc.At(1) == '@') {
        sc.I += 2;
        sc.Emit(start, C::Symbol);
      } else {
        sc.ToEnd();
        sc.Emit(start, d.Words->Contains(sc.S.substr(start)) ? C::Reserved : C::Identifier);
      }
    } else if (IsDigit(c)) {
      C cls = sc.Number();
      sc.Emit(start, cls);
    } else if (preprocessor && c == '#' && onlyBlanksBefore) {
      sc.ToEnd();
      sc.Emit(start, C::AsmDirective);
      // A directive starts and continues under the same rule as in the StatePreprocessor branch
      // above: a backslash as the very last character.
      if (line.back() == '\\')
        state = StatePreprocessor;
    } else if (c == '/' && sc.At(1) == '/') {
      sc.ToEnd();
      sc.Emit(start, C::Comment);
    } else if (c == '/' && BlockOpener(sc, state, d)) {
    } else {
      sc.Symbol();
    }
    onlyBlanksBefore = false;
  }
  return state;
}

// Hyphens, dots and colons belong to a name, so "xsl:value-of" is one token. Digits count too,
// which is why the callers decide separately what may start a value.
bool IsMarkupNameChar(unsigned char c) {
  return IsWordChar(c) || c == '-' || c == '.' || c == ':';
}

// Moves between text, tag and attribute value. In <a href="x"> the "<" enters StateTag, "a" is the
// tag name, "href" an attribute name, "=" switches to StateAttributeValue, the string switches
// back, and ">" returns to StateNormal. The state is returned at the end of the line, so a tag may
// span several lines.
int ScanXml(std::string_view line, int state, std::vector<TTokenRun> &runs) {
  TScanner sc{line, 0, runs};
  bool afterOpener = false; // the last token was "<", "</" or "<?"
  while (!sc.AtEnd()) {
    size_t start = sc.I;
    if (state == StateMarkupComment) {
      state = ContinueComment(sc, "-->", C::Comment, StateMarkupComment, StateNormal);
      continue;
    }
    if (state == StateTag || state == StateAttributeValue) {
      if (sc.SkipBlanks())
        break;
      start = sc.I;
      unsigned char c = sc.At();
      // The flag is saved and cleared before the token is looked at, so it holds for the one token
      // behind the opener. That separates the tag name from the attribute names.
      bool wasAfterOpener = afterOpener;
      afterOpener = false;
      if (c == '>' || sc.StartsWith("/>")) {
        sc.I += c == '>' ? 1 : 2;
        sc.Emit(start, C::AsmDirective);
        state = StateNormal;
      } else if (state == StateAttributeValue && c == '"') {
        sc.DoubledQuoted('"');
        sc.Emit(start, C::String);
        // One value ends the value state, so the next name is again an attribute name.
        state = StateTag;
      } else if (state == StateAttributeValue && IsDigit(c)) {
        C cls = sc.Number();
        sc.Emit(start, cls);
        state = StateTag;
      } else if (IsMarkupNameChar(c) && (state == StateTag || !IsDigit(c))) {
        while (IsMarkupNameChar(sc.At()))
          ++sc.I;
        if (state == StateAttributeValue) {
          sc.Emit(start, C::Identifier);
          state = StateTag;
        } else {
          sc.Emit(start, wasAfterOpener ? C::AsmText : C::Reserved);
        }
      } else if (state == StateTag && c == '=') {
        ++sc.I;
        sc.Emit(start, C::Identifier);
        state = StateAttributeValue;
      } else {
        sc.Symbol();
        // Carries the flag over the "?" of "<?xml", so that "xml" is still coloured as a tag name.
        afterOpener = wasAfterOpener && c == '?';
      }
      continue;
    }
    // Text between tags, one character at a time.
    if (sc.SkipBlanks())
      break;
    start = sc.I;
    if (sc.StartsWith("<!--")) {
      // Tested before the plain "<", which would otherwise open a tag. The four characters are
      // passed so that the search for the closer starts behind them.
      sc.I += 4;
      state = ContinueComment(sc, "-->", C::Comment, StateMarkupComment, StateNormal, start);
    } else if (sc.At() == '<') {
      sc.I += sc.At(1) == '/' ? 2 : 1;
      sc.Emit(start, C::AsmDirective);
      state = StateTag;
      afterOpener = true;
    } else {
      sc.Symbol();
    }
  }
  return state;
}

// CSS keeps no state from one line to the next.
int ScanCss(std::string_view line, int /*state*/, std::vector<TTokenRun> &runs) {
  TScanner sc{line, 0, runs};
  // This is a local state for the part behind a colon. It is not returned, so each line starts
  // outside a value.
  int state = StateNormal;
  bool onlyBlanksBefore = true;
  while (!sc.AtEnd()) {
    if (sc.SkipBlanks())
      break;
    size_t start = sc.I;
    unsigned char c = sc.At();
    if (state == StateCssValue) {
      if (c == ';') {
        sc.Symbol();
        state = StateNormal;
      } else if (c == '#' && IsHex(sc.At(1))) {
        // Any number of hexadecimal digits is taken here, so both "#FFF" and "#FFFFFF" are one
        // run. The six-digit test of AtColourLiteral is not used.
        ++sc.I;
        while (IsHex(sc.At()))
          ++sc.I;
        sc.Emit(start, C::Integer);
      } else if (c == '"' || c == '\'') {
        bool continued = false;
        if (c == '"')
          sc.Escaped('"', true, continued);
        else
          sc.DoubledQuoted('\'');
        sc.Emit(start, C::String);
      } else if (c == '!') {
        // Everything from the "!" to the end of the line becomes one run, including a semicolon
        // behind it.
        sc.ToEnd();
        sc.Emit(start, C::Comment);
      } else if (IsDigit(c)) {
        // Number is not used, so neither a 0x prefix nor an exponent is recognised. For "1.5em"
        // the run is "1.5", and the unit follows as single symbols.
        while (IsDigit(sc.At()))
          ++sc.I;
        if (sc.At() == '.' && IsDigit(sc.At(1))) {
          ++sc.I;
          while (IsDigit(sc.At()))
            ++sc.I;
        }
        sc.Emit(start, C::Integer);
      } else {
        sc.Symbol();
      }
      onlyBlanksBefore = false;
      continue;
    }
    if (c == '.' && onlyBlanksBefore && IsWordStart(sc.At(1))) {
      // A name with a leading dot is coloured as reserved if it comes first on the line; later on
      // the line the dot is a symbol and the name is looked up by itself.
      ++sc.I;
      while (IsWordChar(sc.At()) || sc.At() == '-')
        ++sc.I;
      sc.Emit(start, C::Reserved);
    } else if (IsWordStart(c)) {
      while (IsWordChar(sc.At()) || sc.At() == '-')
        ++sc.I;
      size_t wordEnd = sc.I;
      bool pseudo = false;
      // Looks ahead to tell a pseudo-class from a value. In "a:hover" the text ":hover" is in the
      // list, so the cursor moves to 7 and the whole is one run. In "color:red" the text ":red" is
      // not, so the cursor stays at 5 and the colon starts a value on the next turn.
      if (sc.At() == ':' && IsWordChar(sc.At(1))) {
        size_t k = sc.I + 1;
        while (k < line.size() && IsWordChar((unsigned char)line[k]))
          ++k;
        if (CssWords().Contains(line.substr(wordEnd, k - wordEnd))) {
          sc.I = k;
          pseudo = true;
        }
      }
      // The lookup without a pseudo-class uses wordEnd, so the colon is not part of the name that
      // is searched.
      sc.Emit(start, pseudo || CssWords().Contains(line.substr(start, wordEnd - start))
                         ? C::Reserved
                         : C::Identifier);
    } else if (c == ':') {
      sc.Symbol();
      // From here on words are no longer looked up, until a semicolon or the end of the line.
      state = StateCssValue;
    } else if (sc.StartsWith("/*")) {
      sc.I += 2;
      // The answer is not needed, since an unclosed comment takes the rest of this line and no
      // state is handed on.
      sc.RunTo("*/");
      sc.Emit(start, C::Comment);
    } else if (sc.StartsWith("//")) {
      sc.ToEnd();
      sc.Emit(start, C::Comment);
    } else {
      sc.Symbol();
    }
    onlyBlanksBefore = false;
  }
  return StateNormal;
}

// Differs from DelphiDialect in the last field alone: here "(**" opens a documentation comment and
// "(*!" a script block, while there both are plain block comments.
const TDialect &PascalDialect() {
  static const TDialect d{&PascalWords(), "*)", true};
  return d;
}
const TDialect &DelphiDialect() {
  static const TDialect d{&PascalWords(), "*)", false};
  return d;
}

} // namespace

int TBRDelphiParser::ScanLine(std::string_view line, int state, std::vector<TTokenRun> &runs) const {
  return ScanPascal(line, state, runs, DelphiDialect());
}

int TDSharpVisualParser::ScanLine(std::string_view line, int state,
                                  std::vector<TTokenRun> &runs) const {
  return ScanPascal(line, state, runs, PascalDialect());
}

int TBravelBasicVisualParser::ScanLine(std::string_view line, int state,
                                       std::vector<TTokenRun> &runs) const {
  return ScanBasic(line, state, runs);
}

int TCSharpVisualParser::ScanLine(std::string_view line, int state,
                                  std::vector<TTokenRun> &runs) const {
  // Built once, on the first call, and shared by later scans. The two true arguments switch on the
  // handling of "@" and of "#" directives.
  static const TDialect d{&CSharpWords(), "*/", true};
  return ScanCLike(line, state, runs, d, true, true);
}

int TJavaVisualParser::ScanLine(std::string_view line, int state,
                                std::vector<TTokenRun> &runs) const {
  static const TDialect d{&JavaWords(), "*/", false};
  return ScanCLike(line, state, runs, d, true, true);
}

int TBRJavaScriptParser::ScanLine(std::string_view line, int state,
                                  std::vector<TTokenRun> &runs) const {
  static const TDialect d{&ScriptWords(), "*/", false};
  // With both switches off, "$" can be part of a name, while "@" and "#" are plain symbols.
  return ScanCLike(line, state, runs, d, false, false);
}

int TBRXmlParser::ScanLine(std::string_view line, int state, std::vector<TTokenRun> &runs) const {
  return ScanXml(line, state, runs);
}

int TBRCssParser::ScanLine(std::string_view line, int state, std::vector<TTokenRun> &runs) const {
  return ScanCss(line, state, runs);
}

int TSQLVisualParser::ScanLine(std::string_view line, int state, std::vector<TTokenRun> &runs) const {
  TScanner sc{line, 0, runs};
  while (!sc.AtEnd()) {
    size_t start = sc.I;
    if (state == StateNormal) {
      if (sc.SkipBlanks())
        break;
      start = sc.I;
      if (sc.At() == '/' && sc.At(1) == '*') {
        sc.I += 2;
        // The code goes on into the block below with start still at the opener, so opener and
        // comment text form one run.
        state = StateBlockComment;
      }
    }
    if (state == StateBlockComment) {
      // Serves both a comment opened just above and one continued from an earlier line. In the
      // second case the cursor is at the start of the line and the search covers it from there.
      const bool closed = sc.RunTo("*/");
      sc.Emit(start, C::Comment);
      if (!closed)
        return state;
      state = StateNormal;
      continue;
    }
    const unsigned char c = sc.At();
    if (c == '\'') {
      // Strings hand no state on: one without its closing quote ends with the line.
      sc.DoubledQuoted('\'');
      sc.Emit(start, C::String);
    } else if (c == '"' || c == '`') {
      // Quoted names are identifiers whatever word they contain. The quote that opened the name
      // must close it, and doubling it keeps it inside.
      sc.DoubledQuoted(char(c));
      sc.Emit(start, C::Identifier);
    } else if (c == '[') {
      sc.RunTo("]");
      sc.Emit(start, C::Identifier);
    } else if (c == '-' && sc.At(1) == '-') {
      sc.ToEnd();
      sc.Emit(start, C::Comment);
    } else if (IsWordStart(c)) {
      sc.Word();
      sc.Emit(start, SqlWords().Contains(sc.S.substr(start, sc.I - start)) ? C::Reserved : C::Identifier);
    } else if (IsDigit(c)) {
      const C cls = sc.Number();
      sc.Emit(start, cls);
    } else {
      sc.Symbol();
    }
  }
  return state;
}

namespace {
// The position is the numeric value of the language, as LanguageName and LanguageFromName convert
// directly between the two. A new language needs its name at the matching place; if a name is left
// out at the end, the code still compiles and that entry is empty.
constexpr std::array<std::string_view, size_t(THighlightLanguage::LastLanguage) + 1> LanguageNames{
    "delphi", "javascript", "xml", "html", "css", "pascal", "basic", "csharp", "java", "sql"};
}

std::string_view LanguageName(THighlightLanguage language) {
  // There is no range check, so language must be one of the values the array was sized for.
  return LanguageNames[size_t(language)];
}

bool LanguageFromName(std::string_view name, THighlightLanguage &language) {
  // Names are compared without regard to case. If none matches, language is left unchanged, so the
  // caller must test the answer.
  for (size_t i = 0; i < LanguageNames.size(); ++i)
    if (rtl::SameText(LanguageNames[i], name)) {
      language = THighlightLanguage(i);
      return true;
    }
  return false;
}

// Returns a new parser that the caller owns. A THighlightCache keeps just a reference to its
// parser, so the owner must keep the object alive for as long as the cache is used.
std::unique_ptr<THighlightParser> CreateHighlightParser(THighlightLanguage language) {
  switch (language) {
  case THighlightLanguage::Delphi:
    return std::make_unique<TBRDelphiParser>();
  case THighlightLanguage::JavaScript:
    return std::make_unique<TBRJavaScriptParser>();
  case THighlightLanguage::Xml:
    return std::make_unique<TBRXmlParser>();
  case THighlightLanguage::Html:
    return std::make_unique<TBRHtmlParser>();
  case THighlightLanguage::Css:
    return std::make_unique<TBRCssParser>();
  case THighlightLanguage::Pascal:
    return std::make_unique<TDSharpVisualParser>();
  case THighlightLanguage::Basic:
    return std::make_unique<TBravelBasicVisualParser>();
  case THighlightLanguage::CSharp:
    return std::make_unique<TCSharpVisualParser>();
  case THighlightLanguage::Java:
    return std::make_unique<TJavaVisualParser>();
  case THighlightLanguage::Sql:
    return std::make_unique<TSQLVisualParser>();
  }
  // Reached only with a value that matches none of the cases, so the caller gets a null pointer
  // and not some default parser.
  return nullptr;
}

// Gives 1 for a line that opens a region, -1 for one that closes it and 0 otherwise, so adding up
// the results of successive lines gives the nesting depth.
int RegionDelta(THighlightLanguage language, std::string_view line) {
  size_t k = 0;
  while (k < line.size() && IsBlank((unsigned char)line[k]))
    ++k;
  line.remove_prefix(k);
  // Compares the beginning of the line without regard to case, so a caption may follow: "{$REGION
  // 'Types'}" counts as an opener.
  auto startsWith = [&](std::string_view prefix) {
    return line.size() >= prefix.size() && rtl::SameText(line.substr(0, prefix.size()), prefix);
  };
  std::string_view open, close, close2;
  switch (language) {
  case THighlightLanguage::Pascal:
  case THighlightLanguage::Delphi:
    open = "{$region";
    close = "{$endregion";
    break;
  case THighlightLanguage::Basic:
    open = "#region";
    // Basic accepts two spellings of the closer, with and without the blank; close2 stays empty
    // for the other languages.
    close = "#end region";
    close2 = "#endregion";
    break;
  case THighlightLanguage::CSharp:
  case THighlightLanguage::Java:
  case THighlightLanguage::JavaScript:
    open = "#region";
    close = "#endregion";
    break;
  case THighlightLanguage::Xml:
  case THighlightLanguage::Html:
  case THighlightLanguage::Css:
  case THighlightLanguage::Sql:
    // Returning here also keeps the empty open from being compared below, where it would match any
    // line.
    return 0;
  }
  if (startsWith(open))
    return 1;
  // An empty prefix matches any line, so without the test of close2 an ordinary line of Pascal
  // would count as a closer.
  if (startsWith(close) || (!close2.empty() && startsWith(close2)))
    return -1;
  return 0;
}

// The first two characters of the pattern are dropped unseen and the rest must be the end of the
// name, without regard to case. "*.pas" becomes "pas" and matches "Main.PAS". A pattern of two
// characters or fewer leaves nothing to compare and matches any name.
bool MatchesNamePattern(std::string_view name, std::string_view pattern) {
  std::string_view tail = pattern.size() >= 2 ? pattern.substr(2) : std::string_view();
  if (tail.size() > name.size())
    return false;
  // The length test above keeps this subtraction from wrapping around when the name is shorter
  // than the tail.
  return rtl::SameText(name.substr(name.size() - tail.size()), tail);
}

void StringToResult(std::string_view text, std::string &result) { result = text; }

} // namespace bravel::editor
