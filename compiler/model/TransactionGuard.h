// TTransactionGuard: a semantic-map transaction of the calling thread held
// for a scope.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/SemanticMap.h"

namespace bravel::compiler::model {

// Holds the transaction it began until End or until it goes. End raises
// what EndTransaction raises (a "Write" whose base is no longer the
// primary); when the guard itself ends the transaction, by leaving its
// scope or while an exception unwinds, such an error is not raised: the
// transaction is ended and its changes dropped all the same. A scope whose
// changes must be known to have reached the primary calls End. The calling
// thread's, like its transaction.
class TTransactionGuard {
public:
  TTransactionGuard() = default;
  // Begins a transaction of the kind on map; Held says whether it was
  // admitted.
  TTransactionGuard(TSemanticMap &map, TTransactionKind kind) { Begin(map, kind); }
  ~TTransactionGuard() {
    if (!FHeld)
      return;
    try {
      TSemanticMap::EndTransaction();
    } catch (const ESemanticMapError &) {
    }
  }
  TTransactionGuard(const TTransactionGuard &) = delete;
  TTransactionGuard &operator=(const TTransactionGuard &) = delete;

  // Another try when the last was refused; true once held.
  bool Begin(TSemanticMap &map, TTransactionKind kind) {
    if (!FHeld)
      FHeld = map.BeginTransaction(kind);
    return FHeld;
  }
  bool Held() const { return FHeld; }
  // Ends the held transaction now, raising its error.
  void End() {
    if (!FHeld)
      return;
    FHeld = false;
    TSemanticMap::EndTransaction();
  }

private:
  bool FHeld = false;
};

} // namespace bravel::compiler::model
