// Sets in generated script: a set of at most 32 elements of the
// programme's own ordinal type is the bits of an integer, written with the
// script's bit operators; any other set is an object keyed by element,
// handled by the set library. Values cross between the two forms where a
// set of one type meets a set of another.
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/JsTypes.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "platform/rtl/SysUtils.h"

#include <cstdlib>
#include <vector>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

std::optional<int64_t> OrdinalConstantAt(TCodeEntity *entity, bool *chars, int depth) {
  if (!entity || depth > 16)
    return std::nullopt;
  if (auto *value = EntityAs<TConstantExpression>(entity))
    return OrdinalConstantAt(value->GetExpression(), chars, depth + 1);
  TReference *single = nullptr;
  bool negative = false;
  if (auto *expression = EntityAs<TExpression>(entity)) {
    if (expression->GetTermCount() != 1)
      return std::nullopt;
    if (expression->GetUnaryOperator() == TExpression::UnaryMinus)
      negative = true;
    else if (expression->GetUnaryOperator() != TExpression::UnaryNone)
      return std::nullopt;
    TCodeEntity *term = expression->GetTerm(0);
    if (EntityAs<TExpression>(term)) {
      std::optional<int64_t> inner = OrdinalConstantAt(term, chars, depth + 1);
      return inner && negative ? std::optional<int64_t>(-*inner) : inner;
    }
    single = EntityAs<TReference>(term);
  } else {
    single = EntityAs<TReference>(entity);
  }
  if (!single || single->GetNext())
    return std::nullopt;
  std::optional<int64_t> result;
  if (single->GetTokenKind() == TReference::TokenString) {
    const std::string text = single->GetName();
    if (text.size() != 1)
      return std::nullopt;
    if (chars)
      *chars = true;
    result = int64_t(static_cast<unsigned char>(text[0]));
  } else if (single->GetTokenKind() == TReference::TokenNumber) {
    const std::string text = single->GetName();
    if (text.empty() || text.size() > 12)
      return std::nullopt;
    char *end = nullptr;
    const long long number =
        text[0] == '$' ? std::strtoll(text.c_str() + 1, &end, 16) : std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != '\0')
      return std::nullopt;
    result = number;
  } else if (single->IsResolved() && single->IsEnumValue()) {
    auto *value = single->GetDeclaration<TEnumeratedTypeValue>();
    auto *type = EntityAs<TEnumeratedTypeDeclaration>(value->GetParent());
    if (!type || type->GetValues()->IndexOf(value) < 0)
      return std::nullopt;
    result = type->GetValues()->IndexOf(value);
  } else if (single->IsResolved()) {
    auto *constant = EntityAs<TConstant>(single->GetDeclaration());
    if (!constant || constant->IsExternal())
      return std::nullopt;
    result = OrdinalConstantAt(constant->GetValue(), chars, depth + 1);
  }
  if (result && negative)
    result = -*result;
  return result;
}

// The programme's own ordinal type a set's elements belong to, with its
// bounds.
std::optional<TBitSetShape> ShapeOfElementType(TCodeEntity *element) {
  TTypeDeclaration *type = BaseType(element);
  if (!type)
    return std::nullopt;
  TBitSetShape shape;
  if (const auto *primitive = EntityAs<TPrimitiveType>(type)) {
    const std::string name = rtl::LowerCase(primitive->GetName());
    if (name != "char" && name != "ansichar" && name != "byte")
      return std::nullopt;
    shape.Size = 256;
    shape.Chars = name != "byte";
    return shape;
  }
  if (type->IsExternal())
    return std::nullopt;
  if (auto *enumeration = EntityAs<TEnumeratedTypeDeclaration>(type)) {
    if (TTypeChecker::IsBoolean(enumeration))
      return std::nullopt;
    shape.Size = int32_t(std::min<int64_t>(EntityListCount(enumeration->GetValues()), 257));
  } else if (auto *range = EntityAs<TSubRangeType>(type)) {
    bool lowChars = false, highChars = false;
    const std::optional<int64_t> low = OrdinalConstantAt(range->GetLowBound(), &lowChars, 0);
    const std::optional<int64_t> high = OrdinalConstantAt(range->GetHighBound(), &highChars, 0);
    if (!low || !high || *high < *low || *high - *low >= 256 || lowChars != highChars)
      return std::nullopt;
    // A range of enumeration values counts from the enumeration's first.
    shape.Low = *low;
    shape.Size = int32_t(*high - *low + 1);
    shape.Chars = lowChars;
  } else {
    return std::nullopt;
  }
  if (shape.Size < 1 || shape.Size > 256)
    return std::nullopt;
  return shape;
}

// A term's text, captured.
template <class Writer> std::string Captured(std::unique_ptr<std::vector<std::string>> &buffer, std::string &line,
                                             int32_t &noBreak, Writer write) {
  auto saved = std::move(buffer);
  const std::string savedLine = std::move(line);
  buffer = std::make_unique<std::vector<std::string>>();
  line.clear();
  ++noBreak;
  write();
  --noBreak;
  std::string text = std::move(line);
  buffer = std::move(saved);
  line = savedLine;
  return text;
}

std::string IntText(int64_t value) {
  const auto bits = static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF));
  return bits < 0 ? "(" + std::to_string(bits) + ")" : std::to_string(bits);
}

// The mask of the low size bits.
int64_t FullMask(int32_t size) { return size >= 32 ? 0xFFFFFFFFll : (int64_t(1) << size) - 1; }

bool IsSetComparison(int code) { return code == 0 || code == 1 || code == 2 || code == 3 || code == 4 || code == 5; }

} // namespace

std::string EmptyBitSet(const TBitSetShape &shape) {
  if (!shape.Words())
    return "0";
  std::string text = "[";
  for (int32_t i = 0; i < shape.WordCount(); ++i)
    text += i > 0 ? ",0" : "0";
  return text + "]";
}

std::optional<int64_t> OrdinalConstant(TCodeEntity *expression, bool *chars) {
  return OrdinalConstantAt(expression, chars, 0);
}

std::optional<TBitSetShape> BitSetShape(TCodeEntity *type) {
  TTypeDeclaration *base = BaseType(type);
  auto *set = EntityAs<TListType>(base);
  if (!set || !(EntityAs<TSetTypeDeclaration>(base) || EntityAs<TSetConstructorType>(base)))
    return std::nullopt;
  // A set type of the framework is handed to its run-time library, which
  // takes the object form.
  if (set->IsExternal())
    return std::nullopt;
  if (TTypeDeclaration *element = set->GetElementType())
    return ShapeOfElementType(element);
  // A constructor without an element type: that of its enumeration values.
  if (auto *constructor = EntityAs<TSetConstructor>(set->GetParent())) {
    const TCodeEntityList *elements = constructor->GetElements();
    auto *first = EntityListCount(elements) > 0 ? elements->Item<TSetElement>(0) : nullptr;
    TReference *single = first && first->GetLowValue() ? first->GetLowValue()->GetSingleReference() : nullptr;
    if (single && !single->GetNext() && single->IsResolved() && single->IsEnumValue())
      return ShapeOfElementType(single->GetDeclaration<TEnumeratedTypeValue>()->GetParent());
  }
  return std::nullopt;
}

TJScriptCodeGenerator::TSetForm TJScriptCodeGenerator::SetFormOfType(TCodeEntity *type) {
  TSetForm form;
  form.Known = true;
  if (std::optional<TBitSetShape> shape = BitSetShape(type)) {
    form.Bits = true;
    form.Shape = *shape;
  }
  return form;
}

TJScriptCodeGenerator::TSetForm TJScriptCodeGenerator::SetFormOfTerm(TCodeEntity *term, TSetForm *own) const {
  if (auto *expression = EntityAs<TExpression>(term)) {
    const int32_t count = expression->GetTermCount();
    if (count == 1 && expression->GetUnaryOperator() == TExpression::UnaryNone)
      return SetFormOfTerm(expression->GetTerm(0), own);
    if (count >= 3 && expression->IsSetOperation()) {
      auto *op = EntityAs<TOperator>(expression->GetTerm(1));
      if (!op || !IsSetComparison(op->GetCode())) {
        // Like a constructor, an operation takes the form its place asks
        // for; its own is that of its typed operands when they agree.
        TSetForm folded, first;
        for (int32_t i = 0; i < count; i += 2) {
          TSetForm operandOwn;
          const TSetForm form = SetFormOfTerm(expression->GetTerm(i), &operandOwn);
          if (!form.Known) {
            if (!first.Known)
              first = operandOwn;
            continue;
          }
          if (!folded.Known)
            folded = form;
          else if (folded.Bits != form.Bits || !(folded.Shape == form.Shape))
            folded = TSetForm{true, false, {}};
        }
        if (own)
          *own = folded.Known ? folded : first;
        return {};
      }
    }
    return SetFormOfType(expression->GetResultType());
  }
  if (auto *reference = EntityAs<TReference>(term)) {
    if (reference->IsSetConstructorReference() && !reference->GetNext()) {
      if (own)
        *own = SetFormOfType(reference->GetDeclaration<TSetConstructor>()->GetSetType());
      return {};
    }
    return SetFormOfType(GetReferenceType(reference));
  }
  return TSetForm{true, false, {}};
}

std::string TJScriptCodeGenerator::ConvertSet(const std::string &text, const TSetForm &from,
                                              const TSetForm &to) const {
  if (!from.Known || !to.Known)
    return text;
  if (from.Bits && to.Bits) {
    if (from.Shape == to.Shape)
      return text;
    if (from.Shape.Words() || to.Shape.Words())
      return "_BitsMove(" + text + "," + std::to_string(from.Shape.Low - to.Shape.Low) + "," +
             std::to_string(to.Shape.Size) + ")";
    // The same elements at other positions; those outside the new range
    // are dropped, as a set of the smaller type cannot hold them.
    const int64_t shift = from.Shape.Low - to.Shape.Low;
    const std::string mask = IntText(FullMask(to.Shape.Size));
    if (shift == 0)
      return "(" + text + "&" + mask + ")";
    if (shift > 0)
      return shift >= 32 ? std::string("0") : "((" + text + "<<" + std::to_string(shift) + ")&" + mask + ")";
    return -shift >= 32 ? std::string("0") : "((" + text + ">>>" + std::to_string(-shift) + ")&" + mask + ")";
  }
  const std::string chars = from.Bits ? (from.Shape.Chars ? "true" : "false") : (to.Shape.Chars ? "true" : "false");
  if (from.Bits)
    return "_BitsSet(" + text + "," + std::to_string(from.Shape.Low) + "," + chars + ")";
  if (to.Bits)
    return std::string(to.Shape.Words() ? "_SetWords(" : "_SetBits(") + text + "," + std::to_string(to.Shape.Low) +
           "," + std::to_string(to.Shape.Size) + "," + chars + ")";
  return text;
}

std::string TJScriptCodeGenerator::SetText(TExpression *value, const TSetForm &form) {
  TSetForm own;
  const TSetForm natural = SetFormOfTerm(value, &own);
  const TSetForm saved = FSetContext;
  FSetContext = form.Known ? form : natural.Known ? natural : own;
  std::string text = ExpressionText(value);
  FSetContext = saved;
  return ConvertSet(text, natural, form);
}

std::string TJScriptCodeGenerator::BitIndexText(TExpression *element, const TBitSetShape &shape) {
  std::string text = ExpressionText(element);
  if (shape.Chars)
    text = "(" + text + ").charCodeAt(0)";
  else if (element->GetTermCount() != 1 || element->GetUnaryOperator() != TExpression::UnaryNone)
    text = "(" + text + ")";
  if (shape.Low != 0)
    text += shape.Low > 0 ? "-" + std::to_string(shape.Low) : "+" + std::to_string(-shape.Low);
  return text;
}

void TJScriptCodeGenerator::WriteSetConstructor(TReference *part) {
  auto *constructor = part->GetDeclaration<TSetConstructor>();
  const TCodeEntityList *elements = constructor->GetElements();
  const TSetForm form = FSetContext.Known ? FSetContext : SetFormOfType(constructor->GetSetType());
  // The elements are written without the surrounding set's form.
  const TSetForm saved = FSetContext;
  FSetContext = {};
  if (form.Bits && form.Shape.Words()) {
    // The constant elements fill a new array; the others are added to it.
    const TBitSetShape &shape = form.Shape;
    std::vector<uint32_t> words(size_t(shape.WordCount()), 0);
    std::string text;
    for (int32_t i = 0; i < EntityListCount(elements); ++i) {
      auto *element = elements->Item<TSetElement>(i);
      TExpression *low = element->GetLowValue(), *high = element->GetHighValue() ? element->GetHighValue() : low;
      const std::optional<int64_t> first = OrdinalConstant(low), last = OrdinalConstant(high);
      if (first && last) {
        for (int64_t k = std::max(*first, shape.Low); k <= std::min(*last, shape.Low + shape.Size - 1); ++k)
          words[size_t((k - shape.Low) >> 5)] |= uint32_t(1) << ((k - shape.Low) & 31);
        continue;
      }
      text = low == high ? "_WordsAdd(" + (text.empty() ? "@" : text) + "," + BitIndexText(low, shape) + "," +
                               std::to_string(shape.Size) + ")"
                         : "_WordsRange(" + (text.empty() ? "@" : text) + "," + BitIndexText(low, shape) + "," +
                               BitIndexText(high, shape) + "," + std::to_string(shape.Size) + ")";
    }
    std::string array = "[";
    for (size_t i = 0; i < words.size(); ++i)
      array += (i > 0 ? "," : "") + IntText(int64_t(words[i]));
    array += "]";
    if (text.empty()) {
      Write(array);
    } else {
      // The first addition takes the array of constants.
      const size_t at = text.find('@');
      Write(text.substr(0, at) + array + text.substr(at + 1));
    }
    FSetContext = saved;
    return;
  }
  if (form.Bits) {
    const TBitSetShape &shape = form.Shape;
    int64_t constant = 0;
    std::string text;
    for (int32_t i = 0; i < EntityListCount(elements); ++i) {
      auto *element = elements->Item<TSetElement>(i);
      TExpression *low = element->GetLowValue(), *high = element->GetHighValue() ? element->GetHighValue() : low;
      const std::optional<int64_t> first = OrdinalConstant(low), last = OrdinalConstant(high);
      if (first && last) {
        for (int64_t k = std::max(*first, shape.Low); k <= std::min(*last, shape.Low + shape.Size - 1); ++k)
          constant |= int64_t(1) << (k - shape.Low);
        continue;
      }
      const std::string bit = low == high ? "_BitOf(" + BitIndexText(low, shape) + ")"
                                          : "_BitRange(" + BitIndexText(low, shape) + "," +
                                                BitIndexText(high, shape) + ")";
      text += (text.empty() ? "" : "|") + bit;
    }
    if (text.empty())
      Write(IntText(constant));
    else if (constant == 0)
      Write(EntityListCount(elements) > 1 ? "(" + text + ")" : text);
    else
      Write("(" + IntText(constant) + "|" + text + ")");
    FSetContext = saved;
    return;
  }
  if (EntityListCount(elements) == 0) {
    Write("{}");
    FSetContext = saved;
    return;
  }
  bool characters = false;
  if (auto *first = elements->Item<TSetElement>(0)) {
    TReference *single = first->GetLowValue() ? first->GetLowValue()->GetSingleReference() : nullptr;
    characters = single && single->GetTokenKind() == TReference::TokenString;
  }
  Write(Name(characters ? TJsName::ISetC : TJsName::ISet) + "(false");
  for (int32_t i = 0; i < elements->GetCount(); ++i) {
    auto *element = elements->Item<TSetElement>(i);
    Write(",");
    WriteExpression(element->GetLowValue());
    Write(",");
    WriteExpression(element->GetHighValue() ? element->GetHighValue() : element->GetLowValue());
  }
  Write(")");
  FSetContext = saved;
}

bool TJScriptCodeGenerator::WriteMembership(TExpression *expression) {
  TCodeEntity *elementTerm = expression->GetTerm(0), *setTerm = expression->GetTerm(2);
  TSetForm own;
  TSetForm form = SetFormOfTerm(setTerm, &own);
  if (!form.Known)
    form = own;
  auto termText = [this](TCodeEntity *term) {
    return Captured(FLineBuffer, FCurrentLine, FNoBreakDepth, [&] { WriteTerm(term); });
  };
  const TSetForm saved = FSetContext;
  FSetContext = form;
  const std::string set = termText(setTerm);
  FSetContext = {};
  if (!form.Bits) {
    Write(Name(TJsName::InSet) + "(" + termText(elementTerm) + "," + set + ")");
    FSetContext = saved;
    return true;
  }
  if (const std::optional<int64_t> value = OrdinalConstant(elementTerm)) {
    const int64_t k = *value - form.Shape.Low;
    if (k < 0 || k >= form.Shape.Size)
      Write("false");
    else if (form.Shape.Words())
      Write("((" + set + "[" + std::to_string(k >> 5) + "]&" + IntText(int64_t(1) << (k & 31)) + ")!=0)");
    else
      Write("((" + set + "&" + IntText(int64_t(1) << k) + ")!=0)");
  } else {
    std::string element = termText(elementTerm);
    if (form.Shape.Chars)
      element = "(" + element + ").charCodeAt(0)";
    else if (EntityAs<TExpression>(elementTerm))
      element = "(" + element + ")";
    if (form.Shape.Low != 0)
      element += form.Shape.Low > 0 ? "-" + std::to_string(form.Shape.Low) : "+" + std::to_string(-form.Shape.Low);
    Write((form.Shape.Words() ? "_WordsIn(" : "_BitIn(") + set + "," + element + ")");
  }
  FSetContext = saved;
  return true;
}

bool TJScriptCodeGenerator::WriteSetOperation(TExpression *expression) {
  const int32_t count = expression->GetTermCount();
  if (count < 3)
    return false;
  auto *firstOp = EntityAs<TOperator>(expression->GetTerm(1));
  if (!firstOp)
    return false;
  const int firstCode = firstOp->GetCode();
  if (firstCode == 6 && count == 3)
    return WriteMembership(expression);
  auto setTyped = [](TCodeEntity *term) {
    if (const auto *inner = EntityAs<TExpression>(term))
      return TTypeChecker::IsSetType(inner->GetResultType());
    if (const auto *reference = EntityAs<TReference>(term))
      return TTypeChecker::IsSetType(GetReferenceType(reference));
    return false;
  };
  const bool comparison = IsSetComparison(firstCode);
  if (!(expression->IsSetOperation() ||
        ((firstCode == 3 || firstCode == 4) && count == 3 && setTyped(expression->GetTerm(0)) &&
         setTyped(expression->GetTerm(2)))))
    return false;
  if (comparison && count != 3)
    return false;
  for (int32_t i = 1; i < count; i += 2) {
    auto *op = EntityAs<TOperator>(expression->GetTerm(i));
    const int code = op ? op->GetCode() : -1;
    if (comparison ? i > 1 : !(code == 9 || code == 10 || code == 13))
      return false;
  }
  // The form of the operation: the one its place asks for (the result is
  // taken to that form anyway, and each operation works element by
  // element); a comparison's, or one without a place, that of its typed
  // operands when they agree, the object form when they differ, or the
  // constructors' own.
  TSetForm form, own;
  for (int32_t i = 0; i < count; i += 2) {
    TSetForm operandOwn;
    const TSetForm operand = SetFormOfTerm(expression->GetTerm(i), &operandOwn);
    if (!operand.Known) {
      if (!own.Known)
        own = operandOwn;
      continue;
    }
    if (!form.Known)
      form = operand;
    else if (form.Bits != operand.Bits || !(form.Shape == operand.Shape))
      form = TSetForm{true, false, {}};
  }
  if (!comparison && FSetContext.Known)
    form = FSetContext;
  if (!form.Known)
    form = own.Known ? own : TSetForm{true, false, {}};
  std::vector<std::string> texts;
  for (int32_t i = 0; i < count; i += 2) {
    TCodeEntity *term = expression->GetTerm(i);
    TSetForm operandOwn;
    const TSetForm natural = SetFormOfTerm(term, &operandOwn);
    const TSetForm saved = FSetContext;
    FSetContext = form;
    std::string text = Captured(FLineBuffer, FCurrentLine, FNoBreakDepth, [&] { WriteTerm(term); });
    FSetContext = saved;
    texts.push_back(ConvertSet(text, natural, form));
  }
  if (form.Bits && form.Shape.Words()) {
    if (comparison) {
      const std::string &a = texts[0], &b = texts[1];
      switch (firstCode) {
      case 0: Write("_WordsEqual(" + a + "," + b + ")"); break;
      case 5: Write("!_WordsEqual(" + a + "," + b + ")"); break;
      case 2: case 3: Write("_WordsWithin(" + a + "," + b + ")"); break;
      default: Write("_WordsWithin(" + b + "," + a + ")"); break;
      }
      return true;
    }
    std::string text = texts[0];
    for (int32_t i = 1; i < count; i += 2) {
      const int code = EntityAs<TOperator>(expression->GetTerm(i))->GetCode();
      text = std::string(code == 9 ? "_WordsOr(" : code == 10 ? "_WordsAndNot(" : "_WordsAnd(") + text + "," +
             texts[size_t(i + 1) / 2] + ")";
    }
    Write(text);
    return true;
  }
  if (form.Bits) {
    if (comparison) {
      const std::string &a = texts[0], &b = texts[1];
      switch (firstCode) {
      case 0: Write("(" + a + "==" + b + ")"); break;
      case 5: Write("(" + a + "!=" + b + ")"); break;
      case 2: case 3: Write("((" + a + "&~" + b + ")==0)"); break;
      default: Write("((" + b + "&~" + a + ")==0)"); break;
      }
      return true;
    }
    std::string text = texts[0];
    for (int32_t i = 1; i < count; i += 2) {
      const int code = EntityAs<TOperator>(expression->GetTerm(i))->GetCode();
      const std::string &operand = texts[size_t(i + 1) / 2];
      text = "(" + text + (code == 9 ? "|" : code == 10 ? "&~" : "&") + operand + ")";
    }
    Write(text);
    return true;
  }
  if (comparison) {
    const std::string &a = texts[0], &b = texts[1];
    switch (firstCode) {
    case 0: Write(Name(TJsName::EquSet) + "(" + a + "," + b + ")"); break;
    case 5: Write("!" + Name(TJsName::EquSet) + "(" + a + "," + b + ")"); break;
    case 2: case 3: Write(Name(TJsName::SubSet) + "(" + a + "," + b + ")"); break;
    default: Write(Name(TJsName::SupSet) + "(" + a + "," + b + ")"); break;
    }
    return true;
  }
  // A longer list is folded from the left.
  std::string text = texts[0];
  for (int32_t i = 1; i < count; i += 2) {
    const int code = EntityAs<TOperator>(expression->GetTerm(i))->GetCode();
    const TJsName helper = code == 9 ? TJsName::UnionSet : code == 10 ? TJsName::DiffSet : TJsName::IntSet;
    text = Name(helper) + "(" + text + "," + texts[size_t(i + 1) / 2] + ")";
  }
  Write(text);
  return true;
}

bool TJScriptCodeGenerator::WriteIncludeExclude(const std::string &indent, TReference *call) {
  const bool include = rtl::SameText(call->GetName(), "Include");
  if (!include && !rtl::SameText(call->GetName(), "Exclude"))
    return false;
  auto *header = EntityAs<TFunctionHeader>(call->GetDeclaration());
  TReference *arguments = call->GetNext();
  if (!header || !header->IsExternal() || !arguments || !arguments->IsSymbolChar('(') || arguments->GetNext() ||
      arguments->GetArgumentCount() != 2)
    return false;
  TExpression *set = arguments->GetArgument(0);
  const TSetForm form = SetFormOfTerm(set);
  if (!form.Known || !form.Bits)
    return false;
  const bool saved = FForceUnwrap;
  FForceUnwrap = true;
  const std::string target = ExpressionText(set);
  FForceUnwrap = saved;
  if (form.Shape.Words()) {
    // The array may be shared: a new one replaces it.
    Write(indent + target + "=" + (include ? "_WordsWith(" : "_WordsWithout(") + target + "," +
          BitIndexText(arguments->GetArgument(1), form.Shape) + "," + std::to_string(form.Shape.WordCount()) + ")");
    StatementEnd();
    return true;
  }
  std::string bit;
  if (const std::optional<int64_t> value = OrdinalConstant(arguments->GetArgument(1))) {
    const int64_t k = *value - form.Shape.Low;
    bit = k < 0 || k >= form.Shape.Size ? std::string("0") : IntText(int64_t(1) << k);
  } else {
    bit = "_BitOf(" + BitIndexText(arguments->GetArgument(1), form.Shape) + ")";
  }
  Write(indent + target + (include ? "|=" : "&=~") + bit);
  StatementEnd();
  return true;
}

} // namespace bravel::compiler::codegen
