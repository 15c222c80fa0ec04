// TTransactionGuard: the thread's transaction ends with the guard's scope,
// and only End raises a commit that could not reach the primary.
#include "compiler/model/TransactionGuard.h"

#include "MapFixture.h"
#include "ProbeEntity.h"
#include "compiler/model/Messages.h"

#include <thread>

namespace bravel::compiler::model::test {
namespace {

using TransactionGuard = MapFixture;

TEST_F(TransactionGuard, EndsWhatItHoldsWhenItGoesAndLeavesOthersAlone) {
  for (const TTransactionKind kind : {TTransactionKind::None, TTransactionKind::Write, TTransactionKind::Exclusive}) {
    SCOPED_TRACE(int(kind));
    {
      TTransactionGuard guard(*FMap, kind);
      ASSERT_TRUE(guard.Held());
      EXPECT_NE(TSemanticMap::GetCurrentTransaction(), nullptr);
    }
    EXPECT_EQ(TSemanticMap::GetCurrentTransaction(), nullptr);
  }
  // A guard refused its transaction ends nothing of another thread's.
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  std::thread([&] {
    TTransactionGuard refused(*FMap, TTransactionKind::Exclusive);
    EXPECT_FALSE(refused.Held());
  }).join();
  EXPECT_NE(TSemanticMap::GetCurrentTransaction(), nullptr);
  TSemanticMap::EndTransaction();
}

TEST_F(TransactionGuard, OnlyEndRaisesACommitWhoseBaseWasReplaced) {
  for (const bool explicitEnd : {true, false}) {
    SCOPED_TRACE(explicitEnd);
    bool raised = false;
    {
      TTransactionGuard guard(*FMap, TTransactionKind::Write);
      ASSERT_TRUE(guard.Held());
      new TProbeEntity();
      std::thread([&] { FMap->Reset(); }).join();
      if (explicitEnd) {
        try {
          guard.End();
        } catch (const ESemanticMapError &e) {
          raised = true;
          EXPECT_EQ(e.Message(), msg::CommitBaseNotCurrent);
        }
        EXPECT_FALSE(guard.Held());
      }
    }
    EXPECT_EQ(raised, explicitEnd);
    EXPECT_EQ(TSemanticMap::GetCurrentTransaction(), nullptr);
    CollectAll();
    EXPECT_EQ(LiveProbes, 0); // the dropped changes are freed either way
  }
}

} // namespace
} // namespace bravel::compiler::model::test
