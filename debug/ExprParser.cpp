// The watch evaluator: tokenizer, recursive-descent parser over variant
// values, typed reads of debugged memory and the Pascal formatting.
#include "debug/ExprParser.h"

#include "debug/DwarfInfo.h"
#include "debug/Messages.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include <dwarf.h>

namespace bravel::debug {

namespace {

// Evaluates Pascal-style watch expressions against a debugged program and renders the result as
// text. The parser pulls one token at a time and computes values as it goes, without building a
// tree. Names are resolved through the DWARF tables for the function at the current program
// counter, ReadTyped turns target memory into a TValue, and Format turns that into text, reading
// members and elements on the way. A failing step throws EExpressionParser, whose message the two
// entry functions at the end return as the answer.
std::string WithArgument(const char *format, const std::string &argument) {
  std::string text = format;
  size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, argument);
}

// Being noreturn, it can close a function or a switch branch that has no value to return.
[[noreturn]] void Fail(const std::string &message) { throw EExpressionParser(message); }

// Pads to at least eight digits and cuts nothing off: 0x1F reads 0000001F, and a longer address
// keeps its full length.
std::string HexAddress(uint64_t address) {
  char text[32];
  std::snprintf(text, sizeof text, "%.8llX", static_cast<unsigned long long>(address));
  return text;
}

// Nesting of parentheses and unary operators, and of formatted records.
constexpr int MaxNesting = 256;
// Limits how many characters of a string are fetched, so a garbage length in an uninitialized
// variable does not lead to a huge allocation.
constexpr int MaxStringLength = 4096;

enum TTokenKind : uint8_t { tkEnd, tkString, tkIdentifier, tkInteger, tkReal, tkReserved, tkSymbol };

// Reserved words the grammar knows; any other identifier is a name.
const char *const ReservedWords[] = {"and", "div", "like", "mod", "nil", "not", "or", "shl", "shr", "xor"};

struct TToken {
  TTokenKind Kind = tkEnd;
  std::string Text; // a string literal without its quotes; reserved words in lower case
};

// Hands out tokens from left to right with no way to step back, so the parser works with a single
// token of look-ahead. The text is taken by value, which lets callers pass a temporary.
class TTokenizer {
public:
  explicit TTokenizer(std::string text) : FText(std::move(text)) {}

  TToken Next() {
    while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos])))
      ++FPos;
    TToken token;
    // A fresh token is of kind tkEnd, so calls past the end keep answering tkEnd.
    if (FPos >= FText.size())
      return token;
    char c = FText[FPos];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = FPos;
      while (FPos < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_'))
        ++FPos;
      token.Text = FText.substr(start, FPos - start);
      token.Kind = tkIdentifier;
      std::string lower = token.Text;
      for (char &ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // A reserved word's text is replaced by its lower-case form so the parser can compare it
      // exactly. Other names keep their spelling for use in messages.
      for (const char *word : ReservedWords)
        if (lower == word) {
          token.Kind = tkReserved;
          token.Text = lower;
        }
      return token;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
      // The first character is consumed here, so a lone $ still becomes an integer token;
      // ParseInteger rejects it later.
      size_t start = FPos++;
      bool hex = c == '$';
      while (FPos < FText.size() && (hex ? std::isxdigit(static_cast<unsigned char>(FText[FPos]))
                                         : std::isdigit(static_cast<unsigned char>(FText[FPos]))))
        ++FPos;
      token.Kind = tkInteger;
      // A point belongs to the number only if a digit follows: 1.5 is one real, while 1.x gives
      // the integer 1 and leaves the point as a symbol.
      if (!hex && FPos + 1 < FText.size() && FText[FPos] == '.' && std::isdigit(static_cast<unsigned char>(FText[FPos + 1]))) {
        token.Kind = tkReal;
        ++FPos;
        while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])))
          ++FPos;
      }
      // Hexadecimal numbers are excluded because e is one of their digits. An exponent makes the
      // number real even without a point, as in 1e3.
      if (!hex && FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
        size_t mark = FPos++;
        if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-'))
          ++FPos;
        if (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
          token.Kind = tkReal;
          while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
        } else {
          // No digit followed the mark, so the position goes back to the e: 2e gives the integer 2
          // and then the name e.
          FPos = mark;
        }
      }
      token.Text = FText.substr(start, FPos - start);
      return token;
    }
    if (c == '\'') {
      token.Kind = tkString;
      ++FPos;
      for (;;) {
        if (FPos >= FText.size())
          Fail(msg::UnterminatedString);
        if (FText[FPos] == '\'') {
          // Two quotes in a row stand for one inside the literal, so 'it''s' yields it's.
          if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
            token.Text += '\'';
            FPos += 2;
            continue;
          }
          ++FPos;
          return token;
        }
        token.Text += FText[FPos++];
      }
    }
    token.Kind = tkSymbol;
    // The pairs are tried before the single character; otherwise <= would arrive as < and then =.
    // At the end of the text compare sees just the one character left, so it cannot match a pair.
    static const char *const TwoCharacter[] = {"<>", "<=", ">="};
    for (const char *symbol : TwoCharacter)
      if (FText.compare(FPos, 2, symbol) == 0) {
        token.Text = symbol;
        FPos += 2;
        return token;
      }
    token.Text = std::string(1, c);
    ++FPos;
    return token;
  }

private:
  std::string FText;
  size_t FPos = 0;
};

// vkSymbol marks the ready text of enumerations and sets. Keeping it apart from vkText lets Format
// print it without quotes, and Compare and Binary refuse it as an operand.
enum TValueKind : uint8_t { vkUnassigned, vkBool, vkInt, vkReal, vkText, vkSymbol, vkPointer, vkRecord, vkArray };

// Kind decides which fields mean anything. For a pointer, Address is the address it points to; for
// a record or array it is where the data itself starts. Member access relies on both giving the
// start of the object.
struct TValue {
  TValueKind Kind = vkUnassigned;
  bool Bool = false;
  int64_t Int = 0;
  double Real = 0;
  std::string Text; // texts, and the ready text of enumerations and sets
  uint64_t Address = 0;
  int32_t Type = -1; // pointed-to type of a pointer, the type of a record or array

  static TValue OfBool(bool value) { TValue v; v.Kind = vkBool; v.Bool = value; return v; }
  static TValue OfInt(int64_t value) { TValue v; v.Kind = vkInt; v.Int = value; return v; }
  static TValue OfReal(double value) { TValue v; v.Kind = vkReal; v.Real = value; return v; }
  static TValue OfText(std::string value) { TValue v; v.Kind = vkText; v.Text = std::move(value); return v; }
  static TValue Reference(TValueKind kind, uint64_t address, int32_t type) {
    TValue v; v.Kind = kind; v.Address = address; v.Type = type; return v;
  }
  bool Numeric() const { return Kind == vkInt || Kind == vkReal; }
  // Meaningful only when Numeric() holds; for other kinds it gives the unused Real field.
  double AsReal() const { return Kind == vkInt ? static_cast<double>(Int) : Real; }
};

// Matches without regard to case, with _ for one character and % for any run. For Counter and c%r,
// c takes the C, then % tries each later start until the r at index 6 matches and both texts end.
bool Like(const std::string &text, const std::string &pattern, size_t t = 0, size_t p = 0, int depth = 0) {
  if (depth > MaxNesting)
    return false;
  while (p < pattern.size()) {
    if (pattern[p] == '%') {
      // The loop includes text.size(), so a closing % also matches an empty rest.
      for (size_t k = t; k <= text.size(); ++k)
        if (Like(text, pattern, k, p + 1, depth + 1))
          return true;
      return false;
    }
    if (t >= text.size() || (pattern[p] != '_' && std::tolower(static_cast<unsigned char>(pattern[p])) !=
                                                     std::tolower(static_cast<unsigned char>(text[t]))))
      return false;
    ++t, ++p;
  }
  return t == text.size();
}

// One object serves one expression: Evaluate or Inspect sets the function and the tokenizer, and
// the grammar methods consume them. It keeps references to the tables and the target, so both must
// outlive it, and the tables must not be reloaded meanwhile.
class TExprParser {
public:
  TExprParser(const TDwarfInfo &info, TDebugTarget &target, bool shortFormat)
      : FInfo(info), FTarget(target), FShort(shortFormat) {}

  std::string Evaluate(const std::string &expression) {
    uint64_t pc = 0;
    // Number 16 is the instruction pointer in the x86-64 DWARF numbering. If it cannot be read,
    // the answer is empty text instead of an error.
    if (!FTarget.ReadRegister(16, pc))
      return std::string();
    FFunction = FInfo.FunctionAt(pc);
    FTokens = std::make_unique<TTokenizer>(expression.substr(0, MaxExpressionLength));
    // The first token has to be loaded before Expression runs, since each grammar method expects
    // its first token in FToken.
    Advance();
    if (FToken.Kind == tkEnd)
      return std::string();
    TValue value = Expression();
    // Leftover tokens are an error, so 1 2 fails instead of answering 1.
    if (FToken.Kind != tkEnd)
      Fail(WithArgument(msg::UnexpectedSymbol, FToken.Text));
    return Format(value, 0);
  }

  // The members of a record or object as "name~~value" lines; no lines
  // for any other value.
  std::string Inspect(const std::string &expression) {
    uint64_t pc = 0;
    if (!FTarget.ReadRegister(16, pc))
      return std::string();
    FFunction = FInfo.FunctionAt(pc);
    FTokens = std::make_unique<TTokenizer>(expression.substr(0, MaxExpressionLength));
    Advance();
    if (FToken.Kind == tkEnd)
      return std::string();
    TValue value = Expression();
    if (FToken.Kind != tkEnd)
      Fail(WithArgument(msg::UnexpectedSymbol, FToken.Text));
    // Values without members to list, nil included, answer their ordinary formatted text.
    if ((value.Kind != vkRecord && value.Kind != vkPointer) || (value.Kind == vkPointer && value.Address == 0))
      return Format(value, 0);
    std::string lines;
    int32_t current = StructOf(value.Type);
    size_t written = 0;
    // Lists the object's own members first, then those of each base in turn. The guard ends the
    // walk if damaged information makes the bases form a loop.
    for (int guard = 0; current >= 0 && guard < 64; ++guard) {
      const TDwarfType *info = FInfo.Type(current);
      for (const TDwarfMember &member : info->Members) {
        // Artificial members and those whose names do not begin with a letter, such as $ or _, are
        // not shown.
        if (member.Artificial || member.Name.empty() || !std::isalpha(static_cast<unsigned char>(member.Name[0])))
          continue;
        // The test comes before the line is added, so at most MaxInspectedMembers lines are
        // returned.
        if (written++ == MaxInspectedMembers)
          return lines;
        std::string text;
        // Errors are caught per member, so one unreadable field shows its message and the others
        // still appear.
        try {
          text = Format(ReadTyped(value.Address + static_cast<uint64_t>(member.Offset), member.Type), 1);
        } catch (const EExpressionParser &error) {
          text = error.Message();
        }
        lines += member.Name + "~~" + text + "\r\n";
      }
      current = StructOf(info->Base);
    }
    return lines;
  }

private:
  const TDwarfInfo &FInfo;
  TDebugTarget &FTarget;
  bool FShort;
  const TDwarfFunction *FFunction = nullptr;
  std::unique_ptr<TTokenizer> FTokens;
  TToken FToken;
  int FNesting = 0;

  void Advance() { FToken = FTokens->Next(); }
  bool IsSymbol(const char *symbol) const { return FToken.Kind == tkSymbol && FToken.Text == symbol; }
  bool IsReserved(const char *word) const { return FToken.Kind == tkReserved && FToken.Text == word; }

  // Counts Factor calls in progress and takes the count back when one returns or throws later on.
  // It turns input such as thousands of opening parentheses into an error before the call stack
  // runs out.
  struct TNest {
    explicit TNest(int &nesting) : FNesting(nesting) {
      if (++FNesting > MaxNesting)
        Fail(msg::ExpressionTooComplex);
    }
    ~TNest() { --FNesting; }
    int &FNesting;
  };

  // ---- grammar

  TValue Expression() {
    // Relations bind weakest and only one is taken, as in Pascal: a = 1 and b = 2 groups as a = (1
    // and b), and the second = is then reported as unexpected. Parentheses around each comparison
    // are needed.
    TValue left = Simple();
    static const char *const Relations[] = {"=", "<>", "<", "<=", ">", ">="};
    for (const char *relation : Relations)
      if (IsSymbol(relation)) {
        Advance();
        TValue right = Simple();
        int order = Compare(left, right);
        std::string r = relation;
        bool result = r == "=" ? order == 0 : r == "<>" ? order != 0 : r == "<" ? order < 0
                    : r == "<=" ? order <= 0 : r == ">" ? order > 0 : order >= 0;
        return TValue::OfBool(result);
      }
    return left;
  }

  // Works from left to right: 10 - 3 - 2 becomes 7, then 5. Both operands are computed before
  // Binary sees them, so or does not skip its right side, and an unreadable variable there fails
  // the whole expression.
  TValue Simple() {
    TValue value = Term();
    for (;;) {
      if (IsSymbol("+") || IsSymbol("-") || IsReserved("or") || IsReserved("xor")) {
        // The operator is copied because Advance and the next operand overwrite FToken.
        std::string op = FToken.Text;
        Advance();
        value = Binary(op, value, Term());
      } else {
        return value;
      }
    }
  }

  // Binds tighter than Simple, so 2 + 3 * 4 multiplies first and gives 14. The word and belongs to
  // this level, as in Pascal.
  TValue Term() {
    TValue value = Factor();
    for (;;) {
      if (IsSymbol("*") || IsSymbol("/") || IsReserved("div") || IsReserved("mod") || IsReserved("and") ||
          IsReserved("shl") || IsReserved("shr") || IsReserved("like")) {
        std::string op = FToken.Text;
        Advance();
        value = Binary(op, value, Factor());
      } else {
        return value;
      }
    }
  }

  TValue Factor() {
    // Parentheses, not and the signs come back to Factor, so counting here covers their recursion.
    TNest nest(FNesting);
    TValue value;
    switch (FToken.Kind) {
    case tkEnd:
      Fail(WithArgument(msg::UnexpectedSymbol, "end of expression"));
    case tkString:
      value = TValue::OfText(FToken.Text);
      Advance();
      break;
    case tkInteger:
      value = TValue::OfInt(ParseInteger(FToken.Text));
      Advance();
      break;
    case tkReal:
      value = TValue::OfReal(std::strtod(FToken.Text.c_str(), nullptr));
      Advance();
      break;
    case tkReserved:
      if (FToken.Text == "nil") {
        Advance();
        // Type -1 marks a pointer with no known target, so Postfix refuses nil^.
        value = TValue::Reference(vkPointer, 0, -1);
      } else if (FToken.Text == "not") {
        Advance();
        // Calling Factor makes not bind tighter than and. On an integer it flips the bits: not 5
        // gives -6.
        TValue operand = Factor();
        if (operand.Kind == vkBool)
          value = TValue::OfBool(!operand.Bool);
        else if (operand.Kind == vkInt)
          value = TValue::OfInt(~operand.Int);
        else
          Fail(msg::InvalidOperation);
      } else {
        Fail(WithArgument(msg::UnexpectedSymbol, FToken.Text));
      }
      break;
    case tkSymbol:
      if (IsSymbol("#")) {
        Advance();
        if (FToken.Kind != tkInteger)
          Fail(msg::InvalidConstant);
        value = TValue::OfInt(ParseInteger(FToken.Text));
        Advance();
      } else if (IsSymbol("(")) {
        Advance();
        // Starting again at Expression allows a full comparison inside the parentheses.
        value = Expression();
        if (!IsSymbol(")"))
          Fail(WithArgument(msg::SymbolExpected, ")"));
        Advance();
      } else if (IsSymbol("+")) {
        Advance();
        value = Factor();
        if (!value.Numeric())
          Fail(msg::InvalidOperation);
      } else if (IsSymbol("-")) {
        Advance();
        // The inner Factor applies its own postfix part first, so -a[1] negates the element.
        value = Factor();
        if (value.Kind == vkInt)
          value.Int = -value.Int;
        else if (value.Kind == vkReal)
          value.Real = -value.Real;
        else
          Fail(msg::InvalidOperation);
      } else {
        Fail(WithArgument(msg::UnexpectedSymbol, FToken.Text));
      }
      break;
    case tkIdentifier: {
      // The name is copied before Advance replaces the token.
      std::string name = FToken.Text;
      Advance();
      std::string upper = DwarfUpper(name);
      // The two constants are settled before any look-up, so a program variable with such a name
      // cannot be reached by its bare name.
      if (upper == "TRUE" || upper == "FALSE")
        value = TValue::OfBool(upper == "TRUE");
      else
        value = LookUp(name);
      break;
    }
    }
    // Postfix parts may follow any kind of operand: 'abc'[2] gives b.
    return Postfix(value);
  }

  static int64_t ParseInteger(const std::string &text) {
    // strtoull reports overflow through errno but does not reset it on success, so it is cleared
    // first. The result is reinterpreted as signed, so $FFFFFFFFFFFFFFFF becomes -1.
    errno = 0;
    bool hex = !text.empty() && text[0] == '$';
    unsigned long long number = std::strtoull(text.c_str() + (hex ? 1 : 0), nullptr, hex ? 16 : 10);
    if (errno != 0 || (hex && text.size() == 1))
      Fail(msg::InvalidConstant);
    return static_cast<int64_t>(number);
  }

  // Applies the parts in the order written, each to the result of the one before: in a.b[2]^ the
  // member comes first, then the element, then the target of the pointer.
  TValue Postfix(TValue value) {
    for (;;) {
      if (IsSymbol("[")) {
        Advance();
        // The index is parsed with Simple, so a comparison inside the brackets needs parentheses.
        TValue index = Simple();
        if (!IsSymbol("]"))
          Fail(WithArgument(msg::SymbolExpected, "]"));
        Advance();
        value = Index(value, index);
      } else if (IsSymbol(".")) {
        Advance();
        if (FToken.Kind != tkIdentifier)
          Fail(WithArgument(msg::UnexpectedSymbol, FToken.Text));
        std::string name = FToken.Text;
        Advance();
        value = Member(value, name);
      } else if (IsSymbol("^")) {
        Advance();
        // Nil and untyped pointers carry type -1 and stop here, since there is no type to read the
        // target as.
        if (value.Kind != vkPointer || value.Type < 0)
          Fail(msg::PointerTypeRequired);
        value = ReadTyped(value.Address, value.Type);
      } else {
        return value;
      }
    }
  }

  // ---- operators

  static int Compare(const TValue &a, const TValue &b) {
    // An integer and a real may be mixed and compare as reals; otherwise both sides need the same
    // kind. Texts compare byte by byte with case, unlike the like operator. Enumerations, sets,
    // records and arrays are refused, even for equality.
    if (a.Numeric() && b.Numeric())
      return a.AsReal() < b.AsReal() ? -1 : a.AsReal() > b.AsReal() ? 1 : 0;
    if (a.Kind == vkText && b.Kind == vkText)
      return a.Text.compare(b.Text) < 0 ? -1 : a.Text == b.Text ? 0 : 1;
    if (a.Kind == vkBool && b.Kind == vkBool)
      return static_cast<int>(a.Bool) - static_cast<int>(b.Bool);
    if (a.Kind == vkPointer && b.Kind == vkPointer)
      return a.Address < b.Address ? -1 : a.Address > b.Address ? 1 : 0;
    Fail(msg::InvalidOperation);
  }

  // Texts and Booleans are dealt with first, so from the numeric test on both sides are integers
  // or reals.
  static TValue Binary(const std::string &op, const TValue &a, const TValue &b) {
    if (op == "like") {
      if (a.Kind != vkText || b.Kind != vkText)
        Fail(msg::InvalidOperation);
      return TValue::OfBool(Like(a.Text, b.Text));
    }
    if (op == "+" && a.Kind == vkText && b.Kind == vkText)
      return TValue::OfText(a.Text + b.Text);
    if (a.Kind == vkBool && b.Kind == vkBool && (op == "and" || op == "or" || op == "xor"))
      return TValue::OfBool(op == "and" ? a.Bool && b.Bool : op == "or" ? a.Bool || b.Bool : a.Bool != b.Bool);
    if (!a.Numeric() || !b.Numeric())
      Fail(msg::InvalidOperation);
    // The slash always gives a real, so 7 / 2 is 3.5 while 7 div 2 is 3.
    if (op == "/") {
      if (b.AsReal() == 0)
        Fail(msg::DivisionByZero);
      return TValue::OfReal(a.AsReal() / b.AsReal());
    }
    if (a.Kind == vkInt && b.Kind == vkInt) {
      // Wrapping arithmetic: overflow in a watch is no reason to fail.
      auto x = static_cast<uint64_t>(a.Int), y = static_cast<uint64_t>(b.Int);
      if (op == "+") return TValue::OfInt(static_cast<int64_t>(x + y));
      if (op == "-") return TValue::OfInt(static_cast<int64_t>(x - y));
      if (op == "*") return TValue::OfInt(static_cast<int64_t>(x * y));
      if (op == "and") return TValue::OfInt(a.Int & b.Int);
      if (op == "or") return TValue::OfInt(a.Int | b.Int);
      if (op == "xor") return TValue::OfInt(a.Int ^ b.Int);
      // C++ leaves a shift by a negative count or by 64 and more undefined, so such counts give 0.
      if (op == "shl") return TValue::OfInt(static_cast<int64_t>(b.Int >= 0 && b.Int < 64 ? x << b.Int : 0));
      // x is unsigned, so zeros come in from the left: -1 shr 1 gives the largest positive
      // integer.
      if (op == "shr") return TValue::OfInt(static_cast<int64_t>(b.Int >= 0 && b.Int < 64 ? x >> b.Int : 0));
      if (op == "div" || op == "mod") {
        if (b.Int == 0)
          Fail(msg::DivisionByZero);
        // This quotient does not fit in 64 bits, and the x86 divide instruction would trap in the
        // debugger itself. The wrapped quotient and remainder 0 are given instead.
        if (a.Int == INT64_MIN && b.Int == -1)
          return TValue::OfInt(op == "div" ? INT64_MIN : 0);
        // Division cuts towards zero, as in Pascal: -7 div 2 is -3 and -7 mod 2 is -1.
        return TValue::OfInt(op == "div" ? a.Int / b.Int : a.Int % b.Int);
      }
    }
    // Reached when at least one side is real. Operators without a meaning for reals, such as div
    // or and, fall through to the error.
    if (op == "+") return TValue::OfReal(a.AsReal() + b.AsReal());
    if (op == "-") return TValue::OfReal(a.AsReal() - b.AsReal());
    if (op == "*") return TValue::OfReal(a.AsReal() * b.AsReal());
    Fail(msg::InvalidOperation);
  }

  // ---- variables and memory

  void Read(uint64_t address, size_t size, void *buffer) {
    if (!FTarget.ReadMemory(address, size, buffer))
      Fail(WithArgument(msg::CannotReadMemory, HexAddress(address)));
  }

  // size must not exceed 8, the room in value; callers pass a fixed size or one from Clamp. The
  // bytes not read stay zero: 2A 01 with size 2 gives 298.
  uint64_t ReadUnsigned(uint64_t address, size_t size) {
    uint64_t value = 0;
    Read(address, size, &value); // x86-64 is little-endian
    return value;
  }

  // The caller passes the name already in upper case. If an inner block repeats a name, the first
  // entry in the function's list is taken.
  const TDwarfVariable *FindLocal(const std::string &upper) const {
    if (FFunction == nullptr)
      return nullptr;
    for (const TDwarfVariable &variable : FFunction->Variables)
      if (DwarfUpper(variable.Name) == upper)
        return &variable;
    return nullptr;
  }

  // A variable's value: its address (or register value) and its type.
  TValue VariableValue(const TDwarfVariable &variable) {
    uint64_t base = 0;
    switch (variable.Location) {
    case dlNone:
      Fail(WithArgument(msg::UnknownName, variable.Name));
    case dlAddress:
      // The tables hold the address from the file, so the load bias is added: 0x4010 with bias
      // 0x10000 is read at 0x14010.
      return ReadTyped(static_cast<uint64_t>(variable.Offset) + FInfo.LoadBias(), variable.Type);
    case dlRegisterOffset:
      if (!FTarget.ReadRegister(variable.Register, base))
        Fail(msg::InvalidOperation);
      // A negative offset works through unsigned wrap-around: base 0x7000 with offset -8 reads at
      // 0x6FF8.
      return ReadTyped(base + static_cast<uint64_t>(variable.Offset), variable.Type);
    case dlRegister: {
      if (!FTarget.ReadRegister(variable.Register, base))
        Fail(msg::InvalidOperation);
      // Here the register holds the value itself, so no memory is read. A pointer keeps its target
      // type so that it can still be followed.
      const TDwarfType *type = FInfo.Type(FInfo.StripTypedefs(variable.Type));
      if (type != nullptr && type->Kind == dtPointer)
        return TValue::Reference(vkPointer, base, type->Target);
      int64_t value = static_cast<int64_t>(base);
      // For a narrower type only the low bytes of the register count, and the casts drop whatever
      // the upper bits hold.
      if (type != nullptr && type->Size == 1)
        value = static_cast<int8_t>(base);
      else if (type != nullptr && type->Size == 2)
        value = static_cast<int16_t>(base);
      else if (type != nullptr && type->Size == 4)
        value = static_cast<int32_t>(base);
      return TValue::OfInt(value);
    }
    }
    Fail(msg::InvalidOperation);
  }

  // The order gives the scoping: locals and parameters hide the current object's members, and
  // those hide globals.
  TValue LookUp(const std::string &name) {
    std::string upper = DwarfUpper(name);
    if (const TDwarfVariable *local = FindLocal(upper))
      return VariableValue(*local);
    const TDwarfVariable *self = FindLocal("THIS");
    if (self == nullptr)
      self = FindLocal("SELF");
    // Members can be named without a prefix only inside a method. If the object pointer is nil,
    // the search goes on to the globals.
    if (self != nullptr && FFunction != nullptr && !FFunction->OwnerName.empty()) {
      TValue object = VariableValue(*self);
      if (object.Kind == vkPointer && object.Address != 0) {
        const TDwarfMember *member = nullptr;
        int32_t owner = -1;
        if (FindMember(object.Type, upper, member, owner))
          return ReadTyped(object.Address + static_cast<uint64_t>(member->Offset), member->Type);
      }
    }
    if (const TDwarfVariable *global = FInfo.FindGlobal(name))
      return VariableValue(*global);
    // Lets the user write Self where the information calls the parameter THIS and no global has
    // that name.
    if (upper == "SELF" && self != nullptr)
      return VariableValue(*self);
    Fail(WithArgument(msg::UnknownName, name));
  }

  // The record or object type behind a type (through typedefs and one
  // pointer, as class references are pointers).
  int32_t StructOf(int32_t type) const {
    // Follows alias, pointer, alias, in that order, so both a class reference and a plain record
    // lead to the structure. A pointer to a pointer gives -1.
    type = FInfo.StripTypedefs(type);
    const TDwarfType *info = FInfo.Type(type);
    if (info != nullptr && info->Kind == dtPointer)
      type = FInfo.StripTypedefs(info->Target);
    info = FInfo.Type(type);
    return info != nullptr && info->Kind == dtStruct ? type : -1;
  }

  // The most derived type is searched first, so a redeclared name hides the one in its base. On
  // failure member and owner are left untouched, and the caller must not use them.
  bool FindMember(int32_t type, const std::string &upper, const TDwarfMember *&member, int32_t &owner) const {
    int32_t current = StructOf(type);
    for (int guard = 0; current >= 0 && guard < 64; ++guard) {
      const TDwarfType *info = FInfo.Type(current);
      for (const TDwarfMember &candidate : info->Members)
        if (DwarfUpper(candidate.Name) == upper) {
          member = &candidate;
          owner = current;
          return true;
        }
      current = StructOf(info->Base);
    }
    return false;
  }

  // Pointers and records are handled alike because Address is the start of the object in both
  // cases, so p.X works without p^.
  TValue Member(const TValue &value, const std::string &name) {
    if (value.Kind != vkPointer && value.Kind != vkRecord)
      Fail(msg::ObjectExpected);
    if (value.Kind == vkPointer && value.Address == 0)
      Fail(WithArgument(msg::CannotReadMemory, HexAddress(0)));
    const TDwarfMember *member = nullptr;
    int32_t owner = -1;
    if (!FindMember(value.Type, DwarfUpper(name), member, owner))
      Fail(WithArgument(msg::PropertyDoesNotExist, name));
    return ReadTyped(value.Address + static_cast<uint64_t>(member->Offset), member->Type);
  }

  TValue Index(const TValue &value, const TValue &index) {
    if (index.Kind != vkInt)
      Fail(msg::InvalidOperation);
    // Characters of a text count from 1, and the result is again a text, one character long.
    if (value.Kind == vkText) {
      if (index.Int < 1 || index.Int > static_cast<int64_t>(value.Text.size()))
        Fail(msg::InvalidOperation);
      return TValue::OfText(value.Text.substr(static_cast<size_t>(index.Int - 1), 1));
    }
    if (value.Kind != vkArray)
      Fail(msg::ArrayTypeRequired);
    // No null test is needed: ReadTyped creates vkArray values only with the index of an existing
    // array type.
    const TDwarfType *array = FInfo.Type(value.Type);
    uint64_t size = ElementSize(array->Target);
    // Indexes count from the array's lower bound: with bounds 3..10 and 4-byte elements, index 5
    // lies (5 - 3) * 4 = 8 bytes in.
    auto offset = static_cast<uint64_t>(index.Int - array->Low) * size;
    return ReadTyped(value.Address + offset, array->Target);
  }

  // Never gives 0, which would put every element at the same address. A pointer without a stated
  // size counts as 8 bytes, other types as 1.
  uint64_t ElementSize(int32_t type) const {
    const TDwarfType *info = FInfo.Type(FInfo.StripTypedefs(type));
    if (info == nullptr)
      return 1;
    if (info->Kind == dtPointer || info->Kind == dtReference)
      return info->Size != 0 ? info->Size : 8;
    return info->Size != 0 ? info->Size : 1;
  }

  // Strings are recognized by the alias name, so this has to look at the typedef chain before
  // StripTypedefs discards it.
  static bool IsAnsiString(const TDwarfInfo &info, int32_t type) {
    for (int guard = 0; guard < 64; ++guard) {
      const TDwarfType *t = info.Type(type);
      if (t == nullptr || t->Kind != dtTypedef)
        return false;
      std::string name = DwarfUpper(t->Name);
      if (name == "ANSISTRING" || name == "STRING" || name == "RAWBYTESTRING" || name == "UTF8STRING")
        return true;
      type = t->Target;
    }
    return false;
  }

  // Scalars and strings are read at once, while records and arrays return just their address and
  // type. Their contents are read when a member or element is asked for or when Format prints
  // them.
  TValue ReadTyped(uint64_t address, int32_t typeIndex) {
    if (IsAnsiString(FInfo, typeIndex)) {
      // The variable holds a pointer to the characters, and a zero pointer is the empty string.
      uint64_t characters = ReadUnsigned(address, 8);
      if (characters == 0)
        return TValue::OfText(std::string());
      // The length is a SizeInt just before the characters.
      auto length = static_cast<int64_t>(ReadUnsigned(characters - 8, 8));
      // Both limits are applied before the buffer is allocated, since the length comes straight
      // from the program's memory.
      if (length < 0)
        length = 0;
      if (length > MaxStringLength)
        length = MaxStringLength;
      std::string text(static_cast<size_t>(length), '\0');
      Read(characters, text.size(), text.data());
      return TValue::OfText(text);
    }
    int32_t stripped = FInfo.StripTypedefs(typeIndex);
    const TDwarfType *type = FInfo.Type(stripped);
    // Without a usable type the value becomes an untyped pointer to its own location, so the user
    // sees where it lies.
    if (type == nullptr)
      return TValue::Reference(vkPointer, address, -1);
    switch (type->Kind) {
    case dtUnknown:
    case dtTypedef:
      return TValue::Reference(vkPointer, address, -1);
    case dtStruct:
      return TValue::Reference(vkRecord, address, stripped);
    case dtArray:
      return TValue::Reference(vkArray, address, stripped);
    case dtPointer:
      return TValue::Reference(vkPointer, ReadUnsigned(address, 8), type->Target);
    case dtReference:
      // References are followed silently, so the user sees the value referred to and not an
      // address.
      return ReadTyped(ReadUnsigned(address, 8), type->Target);
    case dtBase:
      return ReadBase(address, *type);
    case dtSubrange: {
      uint64_t size = type->Size != 0 ? type->Size : ElementSize(type->Target);
      // The lower bound decides on the sign: the byte FE is -2 in a range of -10..10 and 254 in
      // 0..255.
      return TValue::OfInt(SignExtend(ReadUnsigned(address, Clamp(size)), Clamp(size), type->Low < 0));
    }
    case dtEnum: {
      size_t size = Clamp(type->Size != 0 ? type->Size : 4);
      auto ordinal = static_cast<int64_t>(ReadUnsigned(address, size));
      TValue value;
      value.Kind = vkSymbol;
      for (const auto &enumerator : type->Enumerators)
        if (enumerator.second == ordinal)
          value.Text = enumerator.first;
      // An ordinal without a name is shown as a number inside the type name, as in TCOLOR(7).
      if (value.Text.empty())
        value.Text = type->Name + "(" + std::to_string(ordinal) + ")";
      return value;
    }
    case dtSet: {
      size_t size = Clamp(type->Size != 0 ? type->Size : 4);
      uint64_t bits = ReadUnsigned(address, size);
      const TDwarfType *element = FInfo.Type(FInfo.StripTypedefs(type->Target));
      TValue value;
      value.Kind = vkSymbol;
      std::string names;
      // Bit n stands for the element with ordinal n. With red, green and blue as 0, 1 and 2, the
      // bits 101 print as [red, blue]; a bit without a name prints its number.
      for (unsigned bit = 0; bit < size * 8; ++bit) {
        if ((bits >> bit & 1) == 0)
          continue;
        std::string name = std::to_string(bit);
        if (element != nullptr)
          for (const auto &enumerator : element->Enumerators)
            if (enumerator.second == static_cast<int64_t>(bit))
              name = enumerator.first;
        names += (names.empty() ? "" : ", ") + name;
      }
      value.Text = "[" + names + "]";
      return value;
    }
    }
    return TValue::Reference(vkPointer, address, -1);
  }

  // The result is always a size that ReadUnsigned can hold; whatever is not 1, 2 or 4 is read as 8
  // bytes.
  static size_t Clamp(uint64_t size) { return size == 1 || size == 2 || size == 4 ? size : 8; }

  static int64_t SignExtend(uint64_t value, size_t size, bool isSigned) {
    if (!isSigned || size >= 8)
      return static_cast<int64_t>(value);
    // Moves the value's sign bit to the top and back down: FE of size 1 is shifted by 56 both ways
    // and becomes -2.
    unsigned shift = static_cast<unsigned>(64 - size * 8);
    return static_cast<int64_t>(value << shift) >> shift;
  }

  TValue ReadBase(uint64_t address, const TDwarfType &type) {
    size_t size = type.Size == 0 ? 4 : static_cast<size_t>(type.Size);
    switch (type.Encoding) {
    case DW_ATE_boolean:
      return TValue::OfBool(ReadUnsigned(address, Clamp(size)) != 0);
    case DW_ATE_float: {
      if (size == 4) {
        float value;
        Read(address, 4, &value);
        return TValue::OfReal(value);
      }
      if (size == 8) {
        double value;
        Read(address, 8, &value);
        return TValue::OfReal(value);
      }
      // The x87 extended format has 10 bytes of content; a size of 16 merely includes padding. Ten
      // bytes are read in both cases, and the initial 0 clears the rest of the variable.
      if (size == 10 || size == 16) {
        long double value = 0;
        Read(address, 10, &value);
        return TValue::OfReal(static_cast<double>(value));
      }
      return TValue::OfReal(0);
    }
    case DW_ATE_signed_char:
    case DW_ATE_unsigned_char:
    case DW_ATE_UTF:
      // One-byte characters become text and can be compared with literals; wider ones are shown by
      // their code.
      if (size == 1)
        return TValue::OfText(std::string(1, static_cast<char>(ReadUnsigned(address, 1))));
      return TValue::OfInt(static_cast<int64_t>(ReadUnsigned(address, Clamp(size))));
    case DW_ATE_signed:
      return TValue::OfInt(SignExtend(ReadUnsigned(address, Clamp(size)), Clamp(size), true));
    default:
      return TValue::OfInt(static_cast<int64_t>(ReadUnsigned(address, Clamp(size))));
    }
  }

  // ---- formatting

  std::string Format(const TValue &value, int depth) {
    switch (value.Kind) {
    case vkUnassigned:
      return std::string();
    case vkBool:
      return value.Bool ? "True" : "False";
    case vkInt:
      return std::to_string(value.Int);
    case vkReal: {
      std::ostringstream text;
      // Fifteen significant digits keep the rounding noise of a double out of sight, so 0.1 prints
      // as 0.1.
      text.precision(15);
      text << value.Real;
      return text.str();
    }
    case vkText:
      return PascalQuoted(value.Text);
    case vkSymbol:
      return value.Text;
    case vkPointer: {
      if (value.Address == 0)
        return "Nil";
      std::string address = "$" + HexAddress(value.Address);
      int32_t record = StructOf(value.Type);
      // The short format leaves pointers as bare addresses; otherwise a pointer to a record prints
      // like $00401000: [X:1; Y:2].
      if (FShort || record < 0 || FInfo.Type(record)->Members.empty())
        return address;
      return address + ": [" + Members(value.Address, record, depth + 1) + "]";
    }
    case vkRecord:
      return "[" + Members(value.Address, value.Type, depth + 1) + "]";
    case vkArray:
      return "[" + Elements(value, depth + 1) + "]";
    }
    return std::string();
  }

  std::string Members(uint64_t address, int32_t type, int depth) {
    // Ends the expansion of objects that point to each other. A watch starts at depth 0 and each
    // record adds one, so four levels of a linked list are printed and the fifth becomes "...".
    if (depth > 4)
      return "...";
    const size_t limit = FShort ? 5 : 17;
    std::string text;
    size_t written = 0;
    int32_t current = StructOf(type);
    for (int guard = 0; current >= 0 && guard < 64; ++guard) {
      const TDwarfType *info = FInfo.Type(current);
      for (const TDwarfMember &member : info->Members) {
        if (member.Artificial || member.Name.empty() || !std::isalpha(static_cast<unsigned char>(member.Name[0])))
          continue;
        // Tested after the skipped members, so the dots appear only when another visible member
        // follows.
        if (written == limit)
          return text + "; ...";
        std::string value;
        // An unreadable member shows its error in place of its value. Elements has no such guard,
        // so a failing element replaces the text of the whole member or watch that holds the
        // array.
        try {
          value = Format(ReadTyped(address + static_cast<uint64_t>(member.Offset), member.Type), depth);
        } catch (const EExpressionParser &error) {
          value = error.Message();
        }
        text += (written == 0 ? "" : "; ") + member.Name + ":" + value;
        ++written;
      }
      current = StructOf(info->Base);
    }
    return text;
  }

  std::string Elements(const TValue &value, int depth) {
    if (depth >= 5)
      return "...";
    const TDwarfType *array = FInfo.Type(value.Type);
    uint64_t size = ElementSize(array->Target);
    // Stops 64 past the lower bound, so bounds 0..99 print elements 0 to 64 and end with a comma,
    // as 64 is not the last index. With High below Low the loop does not run.
    int64_t last = array->High < array->Low + 64 ? array->High : array->Low + 64;
    std::string text;
    for (int64_t i = array->Low; i <= last; ++i) {
      text += Format(ReadTyped(value.Address + static_cast<uint64_t>(i - array->Low) * size, array->Target), depth);
      if (i != array->High)
        text += ", ";
    }
    return text;
  }
};

} // namespace

// Control characters and quotes are written as codes between quoted runs: it's becomes 'it'#39's'.
// The unsigned code keeps bytes above 127 from looking like control characters.
std::string PascalQuoted(const std::string &text) {
  if (text.empty())
    return "''";
  std::string result;
  bool quoted = false;
  for (char c : text) {
    auto code = static_cast<unsigned char>(c);
    if (code < 32 || c == '\'') {
      if (quoted)
        result += '\'';
      quoted = false;
      result += "#" + std::to_string(code);
    } else {
      if (!quoted)
        result += '\'';
      quoted = true;
      result += c;
    }
  }
  // A text that ends in a code has already closed its quote.
  if (quoted)
    result += '\'';
  return result;
}

// Uses the full format. Errors come back as the returned text, so the caller gets no separate sign
// of failure.
std::string InspectExpression(const TDwarfInfo &info, TDebugTarget &target, const std::string &expression) {
  try {
    return TExprParser(info, target, false).Inspect(expression);
  } catch (const EExpressionParser &error) {
    return error.Message();
  }
}

// Each call builds a new parser, so nothing carries over from one watch to the next, even after an
// error.
std::string EvaluateExpression(const TDwarfInfo &info, TDebugTarget &target, const std::string &expression,
                               bool shortFormat) {
  try {
    return TExprParser(info, target, shortFormat).Evaluate(expression);
  } catch (const EExpressionParser &error) {
    return error.Message();
  }
}

} // namespace bravel::debug
