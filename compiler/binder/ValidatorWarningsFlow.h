// The definite-assignment analysis behind the validator's warnings on local
// variables and function results (private to the binder library).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::compiler::model {
class TBlock;
class TExpression;
class TFunctionHeader;
class TReference;
class TStatement;
class TVariable;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

// Whether one variable of a block, or the result of one function, is
// assigned on the way to a point of its block. A flow serves one subject
// on the calling thread and keeps only the routines it is inside of, so
// that recursive calls end.
class TAssignmentFlow {
public:
  // The variable analysis of variable, declared in block.
  TAssignmentFlow(const model::TVariable *variable, const model::TBlock *block);
  // The result analysis of function, whose implementation owns block.
  TAssignmentFlow(const model::TFunctionHeader *function, const model::TBlock *block);

  // The statement rule: statement assigns the subject before reference
  // (with no reference, anywhere in it).
  bool Assigns(const model::TStatement *statement, const model::TReference *reference);
  // The statement leaves the routine on every path.
  bool AlwaysLeaves(const model::TStatement *statement) const;
  // Walks out from reference through what encloses it.
  bool AssignedBefore(const model::TReference *reference);
  // The part stands for the subject itself: a one-part chain bound to the
  // variable, or the function's result.
  bool IsSubject(const model::TReference *part) const;

private:
  // The call rule over the terms before the first "Or".
  bool AssigningCall(const model::TExpression *expression);
  bool ChainAssigns(const model::TReference *first);
  bool PassesSubjectByReference(const model::TExpression *argument) const;
  bool RoutineAssigns(const model::TFunctionHeader *header);
  // The subject is assigned before every call of the nested routine.
  bool AssignedBeforeEveryCall(const model::TFunctionHeader *routine);
  bool Entered(const model::TFunctionHeader *header) const;

  const model::TVariable *FVariable = nullptr;
  const model::TFunctionHeader *FFunction = nullptr;
  const model::TBlock *FBlock = nullptr;
  std::vector<const model::TFunctionHeader *> FEntered;
  // The routines of the block whose bodies were asked about, and whether
  // they assign the subject.
  std::vector<std::pair<const model::TFunctionHeader *, bool>> FRoutines;
};

// The format with each "%s" replaced by the next name.
std::string FillIn(std::string_view format, std::initializer_list<std::string> names);

// The variable analysis of one variable of block: its reads get "might not
// be initialized" where it may not be assigned yet, and its assignments
// "never used" when nothing reads it.
void AnalyseVariable(model::TVariable *variable, model::TBlock *block);
// The result analysis of a function with a body, then of every routine
// implemented in its body's block.
void AnalyseResult(model::TFunctionHeader *header);

} // namespace bravel::compiler::binder
