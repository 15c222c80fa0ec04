// Expression typing, the operators' written forms, the queries on
// expressions, their dumps and constant folding.
#include "ProgrammeFixture.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// Terms of a flat expression, written as text: names of the unit's
// variables, numbers, 'strings', True/False, [1,3..5] sets, operator kinds
// as "#13", and "(" ... ")" for a nested expression.
class Typing : public ProgrammeFixture {
protected:
  // The base class has to run first, because it supplies the unit FMain that receives the
  // variables.
  void SetUp() override {
    ProgrammeFixture::SetUp();
    Variable(FMain, "i", "Integer");
    Variable(FMain, "j", "Integer");
    Variable(FMain, "r", "Double");
    Variable(FMain, "b", "Boolean");
    Variable(FMain, "c", "Boolean");
    Variable(FMain, "s", "String");
  }

  // Reads words into one expression until a ")" or the end of the list. The position is shared by
  // reference, so a nested call uses up its own ")" and the outer loop goes on behind it. For "i
  // #13 ( j #9 i )" the outer expression gets three terms: i, the operator and the nested
  // expression.
  TExpression *Build(TCodeEntity *parent, const std::vector<std::string> &words, size_t &at) {
    auto *expression = new TExpression(parent);
    while (at < words.size()) {
      const std::string &word = words[at++];
      TCodeEntity *term = nullptr;
      if (word == ")")
        break;
      // Checked together with ")" before the tests on the first character, since a bracket would
      // otherwise end up as an identifier.
      if (word == "(") {
        term = Build(expression, words, at);
      } else if (word[0] == '#') {
        auto *op = new TOperator(expression);
        // The digits behind # are the operator kind itself, so the tests can also pass a kind that
        // has no operator, such as 40.
        op->SetOperatorKind(uint8_t(std::stoi(word.substr(1))));
        term = op;
      } else if (word[0] == '\'') {
        // Drops the quote at each end; the token kind is what marks the term as a string from here
        // on.
        term = Name(expression, word.substr(1, word.size() - 2), TReference::TokenString);
      } else if (word[0] == '[') {
        term = SetConstructor(expression, word);
      } else if (word[0] == '$' || std::isdigit(static_cast<unsigned char>(word[0]))) {
        // A leading $ marks a hexadecimal number, such as $FF in the folding cases.
        term = Name(expression, word, TReference::TokenNumber);
      } else {
        // The declaration is looked up among the unit's variables and nowhere else, so anything a
        // test wants to refer to by name has to be in that list.
        term = Name(expression, word, TReference::TokenIdentifier,
                    EntityAs<TCodeEntity>(FMain->GetBlock()->GetVariables()->FindByName(word)));
      }
      expression->GetTerms()->Add(term);
    }
    return expression;
  }
  // Splits at spaces and hands the words to the recursive form. A string or a set therefore has to
  // be written without spaces inside it.
  TExpression *Build(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise be left in the buffer.
    for (char ch : text + " ") {
      if (ch == ' ') {
        // Skips the empty words that doubled spaces or an empty text produce; "" gives an
        // expression without terms.
        if (!word.empty())
          words.push_back(word);
        word.clear();
      } else {
        word += ch;
      }
    }
    size_t at = 0;
    return Build(FMain->GetBlock(), words, at);
  }
  // [1,3..5]: a part holding its own set constructor.
  TReference *SetConstructor(TCodeEntity *parent, const std::string &word) {
    // The reference has no name. It serves as the term that carries the constructor, which has the
    // part as its parent and is embedded in it.
    TReference *part = Name(parent, "");
    part->SetLinkKind(TReference::LinkEmbedded);
    auto *constructor = new TSetConstructor(part);
    std::string items = word.substr(1, word.size() - 2);
    size_t start = 0;
    while (start < items.size()) {
      size_t comma = items.find(',', start);
      // For "[1,3..5]" the items are "1" and "3..5"; the last item has no comma behind it and runs
      // to the end of the text.
      std::string item = items.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      auto *element = new TSetElement(constructor);
      size_t dots = item.find("..");
      // Without ".." the position is npos and substr takes the whole item, so a single value needs
      // no branch of its own.
      element->SetLowValue(Terms(element, [&](TCodeEntity *p) {
        return Name(p, item.substr(0, dots), TReference::TokenNumber);
      }));
      // A single value leaves the high bound unset; for "3..5" the low value is 3 and the high
      // value 5.
      if (dots != std::string::npos)
        element->SetHighValue(Terms(element, [&](TCodeEntity *p) {
          return Name(p, item.substr(dots + 2), TReference::TokenNumber);
        }));
      constructor->GetElements()->Add(element);
      // After the last item the start moves to the end of the text, which ends the loop.
      start = comma == std::string::npos ? items.size() : comma + 1;
    }
    part->SetDeclaration(constructor);
    return part;
  }
  // Turns a type into text for the tables. The set type is answered before the cast, and the cast
  // is unchecked, so any other type passed in has to be a declaration.
  static std::string TypeName(const TCodeEntity *type) {
    if (!type)
      return "none";
    if (type->Is<TSetConstructorType>())
      return "set";
    return static_cast<const TDeclaration *>(type)->GetName();
  }
};

// The type of each case comes from the left operand unless the operator or a real operand changes
// it: kind 13 on 1 and 2.5 gives Double, a comparison gives Boolean, and kind 8 takes the type of
// its right operand. Kind 18 stays Boolean between Booleans and Integer between integers.
TEST_F(Typing, ResultTypesFoldFromLeftToRight) {
  struct Case {
    const char *Expression;
    const char *Type;
  } cases[] = {
      {"i #9 ( j #13 i )", "Integer"}, // a + (b * c) has the type of a
      {"r #9 ( j #13 i )", "Double"},
      {"1 #9 2.5", "Double"},          // a real operand makes the sum real
      {"i #10 0.5", "Double"},
      {"2.5 #13 1", "Double"},
      {"1 #13 2.5", "Double"},
      {"i #13 j", "Integer"},
      {"i #16 j", "Integer"},
      {"r #15 2", "Integer"},
      {"i #2 r", "Boolean"},
      {"b #18 c", "Boolean"},
      {"i #18 j", "Integer"},
      {"b #12 c", "Boolean"},
      {"s #9 'x'", "String"},
      {"[1,2] #9 [3]", "set"},
      {"i #8 r", "Double"},
      {"b #7 i", "Boolean"},
      {"", "none"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expression);
    EXPECT_EQ(TypeName(Build(c.Expression)->GetResultType()), c.Type);
  }
  // The empty expression has no type either, but it must not be reported as an error.
  EXPECT_TRUE(FSink.Errors.empty());
}

// One operator kind can have several spellings. For C the operand types decide: kind 18 is &&
// between Booleans and & between integers. Kind 14 depends on the unit as well: two integers in
// the C# unit divide as DIV, in the Pascal unit the sign stays a slash.
TEST_F(Typing, WrittenFormsFollowTheContext) {
  TUnit *csharp = AddUnit("Shapes", TUnitLanguage::CSharp);
  struct Case {
    const char *Expression;
    TUnit *Unit;
    const char *Pascal;
    const char *Basic;
    const char *C;
  } cases[] = {
      {"b #18 c", nullptr, "and", "and", "&&"},
      {"i #18 j", nullptr, "and", "and", "&"},
      {"b #11 c", nullptr, "Or", "Or", "||"},
      {"i #11 j", nullptr, "Or", "Or", "|"},
      {"b #12 c", nullptr, "Xor", "Xor", "!="},
      {"i #12 j", nullptr, "Xor", "Xor", "^"},
      {"i #14 j", nullptr, "/", "/", "/"},
      {"i #14 j", csharp, "DIV", "\\", "/"},
      {"i #14 r", csharp, "/", "/", "/"}, // a real operand keeps the real division
      {"i #15 j", nullptr, "DIV", "\\", "/"},
      {"i #17 j", nullptr, "MOD", "MOD", "%"},
      {"i #19 j", nullptr, "SHL", "<<", "<<"},
      {"i #5 j", nullptr, "<>", "<>", "!="},
      {"i #0 j", nullptr, "=", "=", "=="},
      {"i #40 j", nullptr, "unknown", "unknown", "unknown"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expression);
    TExpression *expression = Build(c.Expression);
    if (c.Unit) {
      // Build puts its expression under the main unit's block, so a case for another unit has to
      // move it.
      expression->SetParent(c.Unit->GetBlock());
      // Operands stand at the even positions and the operator at 1, so a step of two meets
      // references alone and the cast holds.
      for (int32_t i = 0; i < expression->GetTermCount(); i += 2) {
        auto *term = static_cast<TReference *>(expression->GetTerm(i));
        TCodeEntity *declaration = term->GetDeclaration();
        // Setting the same declaration again is not idle: the expression has a new parent by now,
        // and the link has to be worked out from there.
        term->SetDeclaration(declaration); // now linked from another unit
      }
    }
    auto *op = static_cast<TOperator *>(expression->GetTerm(1));
    EXPECT_EQ(op->GetPascalText(), c.Pascal);
    EXPECT_EQ(op->GetBasicText(), c.Basic);
    EXPECT_EQ(op->GetCText(), c.C);
  }
}

// Yes and no answers are paired where a neighbouring form is easily confused, such as a set union
// and a comparison of two sets.
TEST_F(Typing, QueriesOnExpressions) {
  TExpression *single = Build("( ( i ) )");
  EXPECT_TRUE(single->IsSingleTerm());
  // The search goes down through both nested expressions until it meets the reference to i.
  ASSERT_NE(single->GetSingleReference(), nullptr);
  EXPECT_EQ(single->GetSingleReference()->GetName(), "i");
  EXPECT_FALSE(Build("i #9 j")->IsSingleTerm());
  EXPECT_TRUE(Build("i #6 [1]")->IsInTest());
  EXPECT_TRUE(Build("b #7 i")->IsTypeTest());
  EXPECT_TRUE(Build("[1] #9 [2]")->IsSetOperation());
  EXPECT_FALSE(Build("[1] #3 [2]")->IsSetOperation()) << "<= between sets";
  EXPECT_FALSE(Build("[1] #4 [2]")->IsSetOperation()) << ">= between sets";
  EXPECT_FALSE(Build("i #9 j")->IsSetOperation());

  TExpression *nilLiteral = Build("nil");
  // Build makes an identifier of this word. The token kind is changed by hand so that the term
  // looks like the reserved word.
  static_cast<TReference *>(nilLiteral->GetTerm(0))->SetTokenKind(TReference::TokenReservedWord);
  EXPECT_TRUE(nilLiteral->IsNilLiteral());

  TExpression *outer = Build("i #13 ( j #9 i )");
  auto *inner = static_cast<TExpression *>(outer->GetTerm(2));
  // The inner sum is one of three terms and would be regrouped without parentheses; the outer
  // product has nothing around it.
  EXPECT_TRUE(inner->IsOperandOfLargerExpression());
  EXPECT_TRUE(inner->NeedsParentheses());
  EXPECT_FALSE(outer->NeedsParentheses());
  TExpression *negated = Build("( i #9 j )");
  negated->SetUnaryOperator(TExpression::UnaryMinus);
  // The nested sum is the only term here, yet it needs parentheses because the minus in front
  // applies to the whole of it.
  EXPECT_TRUE(static_cast<TExpression *>(negated->GetTerm(0))->NeedsParentheses());

  TExpression *empty = Build("");
  empty->SetLocation({9, 3, 4, 90, 0});
  EXPECT_EQ(empty->GetSourcePosition().Line, 9) << "its own location without terms";
  TExpression *located = Build("i #9 j");
  static_cast<TCodeEntity *>(located->GetTerm(0))->SetLocation({5, 6, 7, 50, 0});
  EXPECT_EQ(located->GetSourcePosition().Line, 5) << "the first term's location";
}

// Runs through the four prefix values and ends with UnaryNone, which shows that a prefix can be
// taken away again.
TEST_F(Typing, UnaryOperatorsAndDereference) {
  TExpression *expression = Build("i");
  EXPECT_EQ(expression->GetUnaryOperator(), TExpression::UnaryNone);
  for (uint8_t value : {TExpression::UnaryMinus, TExpression::UnaryNot, TExpression::UnaryDereference,
                        TExpression::UnaryNone}) {
    expression->SetUnaryOperator(value);
    EXPECT_EQ(expression->GetUnaryOperator(), value);
  }
  expression->SetUnaryOperator(7);
  // The value 7 is neither refused nor turned into UnaryNone; it reads back as UnaryDereference.
  EXPECT_EQ(expression->GetUnaryOperator(), TExpression::UnaryDereference);

  // p^ of a pointer to Double has the type Double.
  auto *pointer = new TPointerTypeDeclaration(FMain->GetBlock());
  pointer->SetName("PDouble");
  FMain->GetBlock()->GetTypes()->Add(pointer);
  TReference *target = Name(pointer, "Double", TReference::TokenIdentifier, SystemType("Double"));
  pointer->SetTargetType(target);
  auto *p = new TVariable(FMain->GetBlock());
  p->SetName("p");
  FMain->GetBlock()->GetVariables()->Add(p);
  // The type is reached in two steps, from p to PDouble and from there through the target
  // reference to Double.
  p->SetTypeReference(Name(p, "PDouble", TReference::TokenIdentifier, pointer));
  TExpression *dereference = Build("p");
  EXPECT_EQ(TypeName(dereference->GetResultType()), "PDouble");
  // The same expression is asked before and after the prefix is set, so an answer remembered from
  // the first call would fail here.
  dereference->SetUnaryOperator(TExpression::UnaryDereference);
  EXPECT_EQ(TypeName(dereference->GetResultType()), "Double");
}

// The errors arise while the type is worked out. Two operands in a row give one message; a leading
// operator gives two, one for the term and one for the missing operator, three in all.
TEST_F(Typing, MalformedTermListsAreReportedAndUntyped) {
  TExpression *twoOperands = Build("i j");
  EXPECT_EQ(twoOperands->GetResultType(), nullptr);
  TExpression *operatorFirst = Build("#9 i");
  EXPECT_EQ(operatorFirst->GetResultType(), nullptr);
  // Has to stop on a wrong count, since the next lines index the list.
  ASSERT_EQ(FSink.Errors.size(), 3u);
  EXPECT_EQ(FSink.Errors[0]->Message(), "Operator Expected");
  EXPECT_EQ(FSink.Errors[1]->Message(), "Invalid expression term ");
  EXPECT_EQ(FSink.Errors[2]->Message(), "Operator Expected");
}

// Each nesting level adds four spaces, and the closing brace stands at the indentation of its own
// expression. The outer header shows the prefix, the inner one its parentheses.
TEST_F(Typing, DumpsShowTheTermsIndented) {
  TExpression *expression = Build("i #9 ( j #13 2 )");
  expression->SetUnaryOperator(TExpression::UnaryNot);
  rtl::TStringList lines;
  expression->Dump(lines);
  std::string text;
  for (int i = 0; i < lines.Count(); ++i)
    text += lines.Get(i) + "\n";
  EXPECT_EQ(text, "EXPRESSION [NOT]\n"
                          "    i\n"
                          "    +\n"
                          "    EXPRESSION [()]\n"
                          "        j\n"
                          "        *\n"
                          "        2\n"
                          "    }\n"
                          "}\n");
}

// Folds expressions to values and compares kind, value and result type. There is no precedence
// among the terms of one expression: "1 #9 2 #13 3" is (1 + 2) * 3 = 9, and only the nested form
// gives 7.
TEST_F(Typing, ConstantFolding) {
  // const Limit = 10;
  auto *limit = new TConstant(FMain->GetBlock());
  limit->SetName("Limit");
  FMain->GetBlock()->GetConstants()->Add(limit);
  auto *value = new TConstantExpression(limit);
  value->SetExpression(Terms(value, [&](TCodeEntity *p) { return Name(p, "10", TReference::TokenNumber); }));
  limit->SetValue(value);
  // The constant also goes into the list of variables, because Build looks names up there; without
  // this line Limit would have no declaration.
  FMain->GetBlock()->GetVariables()->Add(limit, limit->GetNameSymbol());

  using K = TFoldedValue::TKind;
  struct Case {
    const char *Expression;
    K Kind;
    std::string Value;
    const char *Type;
  } cases[] = {
      {"1 #9 2 #13 3", K::Integer, "9", "Integer"},
      {"1 #9 ( 2 #13 3 )", K::Integer, "7", "Integer"},
      {"Limit #15 3", K::Integer, "3", "Integer"},
      {"Limit #17 3", K::Integer, "1", "Integer"},
      {"1 #19 4", K::Integer, "16", "Integer"},
      {"$FF #18 15", K::Integer, "15", "Integer"},
      {"1 #9 2.5", K::Real, "3.5", "Double"},
      {"7 #16 2", K::Real, "3.5", "Integer"},
      {"'ab' #9 'cd'", K::String, "abcd", "String"},
      {"[1,3..5] #9 [2]", K::Set, "1 2 3 4 5", "set"},
      {"[1,3..5] #13 [3,9]", K::Set, "3", "set"},
      {"[1..4] #10 [2]", K::Set, "1 3 4", "set"},
      {"3 #6 [1,3..5]", K::Boolean, "true", "Boolean"},
      {"True #18 False", K::Boolean, "false", "Boolean"},
      {"True #12 False", K::Boolean, "true", "Boolean"},
      {"1 #2 2.5", K::Boolean, "true", "Boolean"},
      {"'a' #0 'a'", K::Boolean, "true", "Boolean"},
  };
  // All branches have to return std::string, as the lambda's return type is deduced from them.
  auto text = [](const TFoldedValue &v) {
    switch (v.Kind) {
    case K::Integer:
      return std::to_string(v.Integer);
    case K::Real: {
      // to_string writes six decimals, so 3.5 arrives as "3.500000" and loses its trailing zeros
      // here.
      std::string s = std::to_string(v.Real);
      return s.substr(0, s.find_last_not_of('0') + 1);
    }
    case K::String:
      return v.String;
    case K::Boolean:
      return std::string(v.Boolean ? "true" : "false");
    case K::Set: {
      std::string s;
      // The items are joined in the order the set yields them; the cases expect it to be
      // ascending, also when 2 comes from the right operand.
      for (int64_t item : v.Set)
        s += (s.empty() ? "" : " ") + std::to_string(item);
      return s;
    }
    }
    return std::string();
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expression);
    TExpression *expression = Build(c.Expression);
    std::optional<TFoldedValue> folded = FoldConstant(expression);
    ASSERT_TRUE(folded.has_value());
    EXPECT_EQ(folded->Kind, c.Kind);
    EXPECT_EQ(text(*folded), c.Value);
    // Value and type are separate answers: "7 #16 2" folds to the real 3.5 while the expression's
    // type stays Integer.
    EXPECT_EQ(TypeName(expression->GetResultType()), c.Type);
  }

  TExpression *negative = Build("( 2 #9 3 )");
  // The prefix applies to the folded sum, so 2 + 3 becomes -5.
  negative->SetUnaryOperator(TExpression::UnaryMinus);
  ASSERT_TRUE(FoldConstant(negative).has_value());
  EXPECT_EQ(FoldConstant(negative)->Integer, -5);
  // No value comes from a variable, a division by zero in either form, a string multiplied by a
  // number, or an empty expression.
  for (const char *notConstant : {"i #9 1", "1 #15 0", "1 #16 0", "'a' #13 2", ""})
    EXPECT_FALSE(FoldConstant(Build(notConstant)).has_value()) << notConstant;
}

} // namespace
} // namespace bravel::compiler::model::test
