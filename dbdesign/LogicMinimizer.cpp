// Quine-McCluskey over a query-model condition.
#include "dbdesign/LogicMinimizer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "database/query/SQLObjects.h"
#include "dbdesign/Messages.h"
#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {

using database::query::TSQLExpression;
using database::query::TSQLObject;
using database::query::TSQLObjectKind;

namespace {

// Rewrites a condition of ANDs and ORs as a shorter OR of AND-terms; (a AND b) OR (a AND NOT b)
// becomes a. Collect numbers the distinct comparisons as variables, and Run evaluates the
// condition for every combination of their values, keeping the true rows as minterms. Combine
// merges terms that differ in one variable, Cover picks terms until each minterm is accounted for,
// and Result builds a new expression from clones. FTerms carries the work between these steps,
// with the minterms first and each round of merged terms after them.
constexpr uint8_t Dash = 2;

// Either a true row of the truth table, which has no parents, or the merge of two earlier terms.
// Each value is 0, 1 or Dash, where Dash means the variable no longer matters. Covered is set on
// minterms only, Chosen on a term that goes into the result.
struct TMinTerm {
  std::vector<uint8_t> Values;
  const TMinTerm *LeftParent = nullptr;
  const TMinTerm *RightParent = nullptr;
  bool Covered = false;
  bool Chosen = false;
  int Ones() const { return int(std::count(Values.begin(), Values.end(), uint8_t(1))); }
};

bool IsLogical(uint8_t op) {
  return op == database::query::opOr || op == database::query::opXor || op == database::query::opAnd;
}

class TLogicMinimizer {
public:
  explicit TLogicMinimizer(TSQLExpression &source) : FSource(source) {}

  std::unique_ptr<TSQLExpression> Run() {
    Collect(FSource);
    const int n = int(FVariables.size());
    // The limit bounds the loop below to 65536 rows and keeps the shift within 32 bits.
    if (n > MaxMinimizedVariables)
      return FSource.Clone();
    std::vector<uint8_t> values(static_cast<size_t>(n), uint8_t(0));
    // From the highest number down, so that among minterms of as many true
    // variables those with the earlier variables true come first (the sort
    // below keeps that order): the chosen terms then follow the order the
    // alternatives were written in, and a condition read, minimized and
    // written again keeps its order.
    for (uint32_t i = uint32_t(1) << n; i-- > 0;) {
      // The first variable takes the highest bit: with three variables, i = 4 gives 1, 0, 0.
      for (int j = 0; j < n; ++j)
        values[size_t(n - 1 - j)] = uint8_t((i >> j) & 1u);
      // Evaluate reads the row through this pointer to a local, so it may run only inside this
      // loop.
      FValues = &values;
      if (Evaluate(FSource)) {
        auto term = std::make_unique<TMinTerm>();
        term->Values = values;
        FTerms.push_back(std::move(term));
      }
    }
    SortByOnes(0);
    FMintermCount = FTerms.size();
    Combine();
    Cover();
    return Result();
  }

private:
  // The variable an object stands for, -1 for a combination.
  int VariableOf(const TSQLObject &object) const {
    // Objects are matched by address, so the source tree must stay unchanged between Collect and
    // the last Evaluate.
    for (size_t i = 0; i < FObjects.size(); ++i)
      if (FObjects[i] == &object)
        return FIndexes[i];
    return -1;
  }

  static bool IsVariable(TSQLObject &object) {
    if (!object.IsA(TSQLObjectKind::Expression))
      return true;
    auto &expression = static_cast<TSQLExpression &>(object);
    if (expression.IsSingleReference())
      return true;
    // The first operator decides: a comparison such as a = 1 is one variable, while AND, OR and
    // XOR make a combination whose operands are visited in turn.
    return !expression.Operators.empty() && !IsLogical(expression.Operators.front()->Kind);
  }

  void Collect(TSQLObject &object) {
    if (object.IsA(TSQLObjectKind::Expression)) {
      auto &expression = static_cast<TSQLExpression &>(object);
      // Evaluate never looks at Sign, so a NOT has to be resolved here, before the object is
      // classified and its text taken.
      if (expression.Sign == database::query::sgNot)
        expression.Negate();
    }
    if (!IsVariable(object)) {
      for (auto &operand : static_cast<TSQLExpression &>(object).Operands)
        Collect(*operand);
      return;
    }
    // Comparisons with the same SQL text share one variable, which keeps the table small.
    // Different texts count as independent, even when one comparison implies the other.
    const std::string text = object.GetSQL(false, false);
    int index = -1;
    for (size_t i = 0; i < FVariables.size(); ++i)
      if (FVariables[i] == &object || FTexts[i] == text)
        index = int(i);
    if (index < 0) {
      index = int(FVariables.size());
      FVariables.push_back(&object);
      FTexts.push_back(text);
    }
    FObjects.push_back(&object);
    FIndexes.push_back(index);
  }

  // Operators are applied from left to right without precedence, so a mix of AND and OR has to be
  // grouped by nested expressions. Operands that cannot change the result are skipped.
  bool Evaluate(TSQLObject &object) {
    const int variable = VariableOf(object);
    if (variable >= 0)
      return (*FValues)[size_t(variable)] == 1;
    auto &expression = static_cast<TSQLExpression &>(object);
    if (expression.Operands.empty())
      return false;
    bool result = Evaluate(*expression.Operands[0]);
    for (size_t i = 1; i < expression.Operands.size(); ++i) {
      const uint8_t op = expression.Operators[i - 1]->Kind;
      if (op == database::query::opOr) {
        if (!result)
          result = Evaluate(*expression.Operands[i]);
      } else if (op == database::query::opAnd) {
        if (result)
          result = Evaluate(*expression.Operands[i]);
      } else {
        throw rtl::Exception(msg::InvalidOperator + database::query::OperatorText(op) + " in " +
                             expression.GetSQL(false, false));
      }
    }
    return result;
  }

  void SortByOnes(size_t from) {
    // The sort must be stable to keep the row order set up in Run among terms with equally many
    // ones.
    std::stable_sort(FTerms.begin() + long(from), FTerms.end(),
                     [](const auto &a, const auto &b) { return a->Ones() > b->Ones(); });
  }

  // Each round compares all pairs of the previous round's terms and ends the loop when it makes
  // none. Terms of one round have equally many dashes, so a single differing position is always a
  // 0 against a 1: 110 and 100 give 1-0.
  void Combine() {
    size_t begin = 0, end = FTerms.size();
    while (begin < end) {
      std::vector<std::unique_ptr<TMinTerm>> made;
      for (size_t a = begin; a < end; ++a)
        for (size_t b = a + 1; b < end; ++b) {
          const TMinTerm &left = *FTerms[a], &right = *FTerms[b];
          int differing = -1, count = 0;
          for (size_t k = 0; k < left.Values.size() && count < 2; ++k)
            if (left.Values[k] != right.Values[k]) {
              differing = int(k);
              ++count;
            }
          if (count != 1)
            continue;
          auto term = std::make_unique<TMinTerm>();
          term->Values = left.Values;
          term->Values[size_t(differing)] = Dash;
          // The parents stay valid while FTerms grows, because the vector moves its owning
          // pointers and not the terms.
          term->LeftParent = &left;
          term->RightParent = &right;
          // The same term can arise from several pairs: 1- with 0-, and -1 with -0, both give two
          // dashes.
          if (std::none_of(made.begin(), made.end(), [&](const auto &other) { return other->Values == term->Values; }))
            made.push_back(std::move(term));
        }
      const size_t first = FTerms.size();
      for (auto &term : made)
        FTerms.push_back(std::move(term));
      SortByOnes(first);
      begin = first;
      end = FTerms.size();
    }
  }

  // Walks the parents down to the minterms a term stands for; a term with two dashes yields four.
  // The constness is cast away because Cover marks these minterms.
  static void Leaves(const TMinTerm &term, std::vector<TMinTerm *> &list) {
    if (!term.LeftParent) {
      auto *leaf = const_cast<TMinTerm *>(&term);
      if (std::find(list.begin(), list.end(), leaf) == list.end())
        list.push_back(leaf);
      return;
    }
    Leaves(*term.LeftParent, list);
    Leaves(*term.RightParent, list);
  }

  // Greedy choice: each pass takes the term that covers the most minterms still uncovered. For a
  // OR b, -1 is taken first for 11 and 01, then 1- for the remaining 10.
  void Cover() {
    size_t covered = 0;
    while (covered < FMintermCount) {
      TMinTerm *best = nullptr;
      size_t bestCount = 0;
      for (size_t i = FTerms.size(); i-- > 0;) {
        TMinTerm &term = *FTerms[i];
        if (term.Chosen)
          continue;
        std::vector<TMinTerm *> leaves;
        Leaves(term, leaves);
        const size_t count = size_t(std::count_if(leaves.begin(), leaves.end(), [](TMinTerm *leaf) { return !leaf->Covered; }));
        // The scan runs from the most merged terms back and needs a strictly higher count, so a
        // tie goes to the later term, which never has more comparisons than the earlier one.
        if (count > bestCount) {
          best = &term;
          bestCount = count;
        }
      }
      if (!best)
        break;
      std::vector<TMinTerm *> leaves;
      Leaves(*best, leaves);
      for (TMinTerm *leaf : leaves)
        if (!leaf->Covered) {
          leaf->Covered = true;
          ++covered;
        }
      best->Chosen = true;
    }
  }

  std::unique_ptr<TSQLObject> Copy(size_t variable, bool negated) const {
    std::unique_ptr<TSQLObject> copy = FVariables[variable]->CloneObject();
    if (!negated)
      return copy;
    // NOT is applied through an expression, so any other kind of object is wrapped in one first.
    // The negation touches the clone, never the source.
    std::unique_ptr<TSQLExpression> expression;
    if (copy->IsA(TSQLObjectKind::Expression)) {
      expression.reset(static_cast<TSQLExpression *>(copy.release()));
    } else {
      expression = std::make_unique<TSQLExpression>();
      expression->Owner = FSource.Owner;
      expression->Database = FSource.Database;
      expression->AddOperand(std::move(copy));
    }
    expression->Negate();
    return expression;
  }

  std::unique_ptr<TSQLExpression> Result() {
    auto result = std::make_unique<TSQLExpression>();
    result->Owner = FSource.Owner;
    result->Database = FSource.Database;
    // Terms are written in list order, not in the order Cover chose them, so a OR b comes out as a
    // OR b.
    for (const auto &term : FTerms) {
      if (!term->Chosen)
        continue;
      auto andTerm = std::make_unique<TSQLExpression>();
      andTerm->Database = FSource.Database;
      for (size_t k = 0; k < term->Values.size(); ++k) {
        if (term->Values[k] == Dash)
          continue;
        // An operator goes in before every operand but the first, giving the one-fewer count that
        // Evaluate relies on.
        if (!andTerm->Operands.empty())
          andTerm->AddOperator(database::query::opAnd);
        andTerm->AddOperand(Copy(k, term->Values[k] == 0));
      }
      andTerm->Parenthesised = andTerm->Operands.size() > 1;
      if (!result->Operands.empty())
        result->AddOperator(database::query::opOr);
      result->AddOperand(std::move(andTerm));
    }
    return result;
  }

  TSQLExpression &FSource;
  std::vector<TSQLObject *> FVariables;
  std::vector<std::string> FTexts;
  // Every object found as a variable, with its variable.
  std::vector<TSQLObject *> FObjects;
  std::vector<int> FIndexes;
  std::vector<std::unique_ptr<TMinTerm>> FTerms;
  size_t FMintermCount = 0;
  const std::vector<uint8_t> *FValues = nullptr;
};

} // namespace

std::unique_ptr<TSQLExpression> MinimizeExpression(TSQLExpression *condition) {
  if (!condition)
    return nullptr;
  if (condition->Sign == database::query::sgNot)
    condition->Negate();
  // Run fills the minimizer's lists without resetting them, so each condition gets a new one.
  return TLogicMinimizer(*condition).Run();
}

} // namespace bravel::dbdesign
