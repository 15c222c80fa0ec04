// Builds "a.b(c)[d] := x + y * 2" in a write transaction while a reader
// thread dumps the primary version: the reader's dump must not change until
// the commit, must show the statement after it, and the committed version
// saved to the map file and loaded again must dump the same.
//
//   code_model_isolation FOLDER [--dump]
//
// Exits 0 when all three hold; prints the committed dump with --dump.
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

using namespace bravel;
using namespace bravel::compiler::model;

namespace {

TReference *Ref(TCodeEntity *parent, const char *name, uint32_t tokenKind = TReference::TokenIdentifier) {
  auto *reference = new TReference(parent);
  reference->SetName(name);
  reference->SetTokenKind(tokenKind);
  return reference;
}

// Takes terms that may have been made without a parent and becomes the parent of each, in the
// order given. Operands and operators stand in the same list, so "x + y" is three terms.
TExpression *Expression(TCodeEntity *parent, std::initializer_list<TCodeEntity *> terms) {
  auto *expression = new TExpression(parent);
  for (TCodeEntity *term : terms) {
    term->SetParent(expression);
    expression->GetTerms()->Add(term);
  }
  return expression;
}

// Made without a parent; Expression supplies it when the operator is added as a term.
TOperator *Operator(uint8_t kind) {
  auto *op = new TOperator(nullptr);
  op->SetOperatorKind(kind);
  return op;
}

// Links neighbours in both directions: for a, b, call the result is a to b to call and back again.
// The first part gets no previous and the last no next.
void Chain(std::initializer_list<TReference *> parts) {
  TReference *previous = nullptr;
  for (TReference *part : parts) {
    if (previous) {
      previous->SetNext(part);
      part->SetPrevious(previous);
    }
    previous = part;
  }
}

template <class T> T *Declare(TNamedEntityList *list, T *declaration, const char *name) {
  declaration->SetName(name);
  list->Add(declaration);
  return declaration;
}

// Takes the first unit, so BuildDeclarations has to have run. Callers ask again in each
// transaction instead of keeping the pointer.
TUnit *MainUnit(TSemanticMap &map) {
  auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
  return programme->GetUnits()->Item<TUnit>(0);
}

// The unit "Main" with the type Integer and the variables a, c, d, x, y.
void BuildDeclarations(TSemanticMap &map) {
  auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
  auto *unit = new TUnit(programme, TUnitItemKind::Module, "Main module", false, TUnitLanguage::Pascal, "Main");
  programme->GetUnits()->Add(unit, unit->GetNameSymbol());
  TBlock *block = unit->GetBlock();
  auto *integer = Declare(block->GetTypes(), new TPrimitiveType(block), "Integer");
  programme->SetIntegerType(integer);
  for (const char *name : {"a", "c", "d", "x", "y"}) {
    auto *variable = Declare(block->GetVariables(), new TVariable(block), name);
    TReference *type = Ref(variable, "Integer");
    variable->SetTypeReference(type);
    type->SetDeclaration(integer);
  }
  // The empty statement list is committed together with the declarations. The later transaction
  // therefore only has to add a statement to it, and the first dump shows none.
  auto *initialization = new TCompoundStatement(unit);
  unit->SetInitialization(initialization);
}

// a.b(c)[d] := x + y * 2, its names bound to the unit's variables once
// they stand in the unit.
void BuildAssignment(TSemanticMap &map) {
  TUnit *unit = MainUnit(map);
  TCompoundStatement *initialization = unit->GetInitialization();
  auto *assignment = new TAssignment(initialization);
  assignment->SetLocation({1, 2, 3, 10, 0});

  TReference *a = Ref(assignment, "a");
  TReference *b = Ref(assignment, "b");
  // The call and the index are links of the chain like a and b: references named by their opening
  // bracket, each with its own argument list.
  TReference *call = Ref(assignment, "(", TReference::TokenSymbol);
  TReference *index = Ref(assignment, "[", TReference::TokenSymbol);
  Chain({a, b, call, index});
  TReference *c = Ref(nullptr, "c");
  TReference *d = Ref(nullptr, "d");
  call->GetArguments()->Add(Expression(call, {c}));
  index->GetArguments()->Add(Expression(index, {d}));
  // The target is the head of the chain; the other three parts are reached from it through their
  // next links.
  assignment->SetTarget(a);

  TReference *x = Ref(nullptr, "x");
  TReference *y = Ref(nullptr, "y");
  // The product is an expression of its own and stands as a single term in the sum. This nesting
  // is what makes the multiplication bind before the addition.
  TExpression *product = Expression(nullptr, {y, Operator(13), Ref(nullptr, "2", TReference::TokenNumber)});
  TExpression *sum = Expression(assignment, {x, Operator(9), product});
  product->SetParent(sum);
  assignment->SetValue(sum);
  initialization->GetStatements()->Add(assignment);

  TNamedEntityList *variables = unit->GetBlock()->GetVariables();
  // b is left out because the unit declares no variable of that name, so its reference stays
  // without a declaration.
  for (TReference *reference : {a, c, d, x, y})
    reference->SetDeclaration(EntityAs<TCodeEntity>(variables->FindByName(reference->GetName())));
}

std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // The bytes are read as unsigned so that values from 128 up do not turn into negative indexes.
  // The high half comes first: 31 becomes "1F".
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// Every used slot with its record, then the dumps of the unit's
// initialization statements.
std::string FullDump(TSemanticMap &map) {
  // Reads the current context and so has to run inside a transaction. In the writer's it covers
  // the uncommitted statement too. Slot numbers are part of the text, so two dumps are equal only
  // when the same entities sit in the same slots.
  std::string dump;
  TSemanticMapContext *context = CurrentSemanticMapContext();
  for (int32_t i = 1; i < context->Count(); ++i) {
    if (context->IsFree(i))
      continue;
    TAbstractCodeEntity *entity = SemanticMapSlotObject(context->Slots()[i]);
    rtl::TMemoryStream record;
    entity->WriteToStream(record, true);
    dump += std::to_string(i) + ' ' + entity->GetClassName() + ' ' + Hex(std::string(record.Bytes())) + '\n';
  }
  TCompoundStatement *initialization = MainUnit(map)->GetInitialization();
  for (int32_t i = 0; i < EntityListCount(initialization->GetStatements()); ++i) {
    // The item is taken as an assignment without a test, so this dump fits only an initialization
    // that holds nothing but assignments.
    auto *assignment = initialization->GetStatements()->Item<TAssignment>(i);
    rtl::TStringList lines;
    assignment->GetTarget()->Dump(lines);
    assignment->GetValue()->Dump(lines);
    const TCodeEntity *type = assignment->GetValue()->GetResultType();
    lines.Add(std::string("type ") + (type ? static_cast<const TDeclaration *>(type)->GetName() : "none"));
    dump += lines.Text();
  }
  return dump;
}

// Opens and ends a transaction of its own on every call, so a second call can see what was
// committed since the first.
std::string DumpPrimary(TSemanticMap &map) {
  if (!map.BeginTransaction(TTransactionKind::None))
    throw std::runtime_error("no read transaction");
  std::string dump = FullDump(map);
  TSemanticMap::EndTransaction();
  return dump;
}

// Hands the turn between the writer and the reader thread.
class TTurns {
public:
  void Give(int turn) {
    std::lock_guard lock(FMutex);
    FTurn = turn;
    FChanged.notify_all();
  }
  // The condition is tested before waiting, so a turn given earlier is not missed. It asks for
  // exactly this turn, which works because each side passes the turn on only after receiving its
  // own.
  void Await(int turn) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FTurn == turn; });
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  // Nobody waits for 0, so the reader stays blocked until the writer first gives a turn.
  int FTurn = 0;
};

int Run(const std::string &folder, bool printDump) {
  std::filesystem::create_directories(folder);
  const std::string file = std::filesystem::absolute(SemanticMapFileName(folder, "Demo")).string();
  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks("Demo"), &symbols);
  SetOpenSemanticMap(&map);
  int failures = 0;
  auto fail = [&](const std::string &what) {
    std::cerr << what << '\n';
    ++failures;
  };

  if (!map.BeginTransaction(TTransactionKind::Write))
    throw std::runtime_error("no write transaction");
  BuildDeclarations(map);
  TSemanticMap::EndTransaction();
  // The state to compare with: the declarations are committed and there is no statement yet.
  const std::string before = DumpPrimary(map);

  // The reader dumps while the writer holds its uncommitted statement, then
  // once more after the commit.
  TTurns turns;
  // The reader thread fills these three texts. The main thread looks at them only after join, so
  // they need no lock.
  std::string whileWriting;
  std::string afterCommit;
  std::string readerError;
  // Turn 1 says the statement is built but not committed, turn 2 that the reader has taken its
  // dump, and turn 3 that the commit is done.
  std::thread reader([&] {
    try {
      turns.Await(1);
      whileWriting = DumpPrimary(map);
      turns.Give(2);
      turns.Await(3);
      afterCommit = DumpPrimary(map);
    } catch (const std::exception &error) {
      // An exception leaving a thread's function would end the whole process, so it is kept as
      // text. Giving turn 2 frees a writer that still waits for the first dump; if the second dump
      // failed, the writer is already past that point.
      readerError = error.what();
      turns.Give(2);
    }
  });
  if (!map.BeginTransaction(TTransactionKind::Write))
    throw std::runtime_error("no write transaction");
  BuildAssignment(map);
  // Taken before the commit, as the text that the committed version has to match.
  const std::string inTransaction = FullDump(map);
  turns.Give(1);
  turns.Await(2);
  // The commit has to stand between turns 2 and 3: earlier, the reader's first dump could already
  // show the statement; later, the second dump could miss it.
  TSemanticMap::EndTransaction();
  turns.Give(3);
  reader.join();
  if (!readerError.empty())
    fail("reader: " + readerError);

  if (whileWriting != before)
    fail("the reader saw the uncommitted statement:\n--- before\n" + before + "--- while writing\n" + whileWriting);
  if (afterCommit != inTransaction)
    fail("the committed version differs from the writer's:\n--- writer\n" + inTransaction + "--- committed\n" +
         afterCommit);
  // Two dumps that both lack the statement would also be equal, so its presence is tested
  // separately.
  if (afterCommit.find("EXPRESSION") == std::string::npos)
    fail("the committed version holds no statement");

  map.SaveToFile(file);
  // Loads into the same map object that was just saved, so the dump that follows shows what came
  // back from the file.
  map.LoadFromFile(file);
  const std::string loaded = DumpPrimary(map);
  if (loaded != afterCommit)
    fail("the loaded map dumps differently:\n--- committed\n" + afterCommit + "--- loaded\n" + loaded);

  if (printDump)
    std::cout << afterCommit;
  std::cout << (failures ? "FAILED" : "ok") << '\n';
  SetOpenSemanticMap(nullptr);
  return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::cerr << "usage: code_model_isolation FOLDER [--dump]\n";
    return 2;
  }
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  // Stays 2 when Run throws, which keeps an error apart from 1, the result of a failed comparison.
  int result = 2;
  try {
    result = Run(argv[1], argc > 2 && std::string(argv[2]) == "--dump");
  } catch (const std::exception &error) {
    std::cerr << "error: " << error.what() << '\n';
  }
  // Reached whether Run returned or threw a std::exception; the map is local to Run and is already
  // gone by then.
  StopSemanticMapCollector();
  return result;
}
