// outside-check: skip (initialization and finalization sections).
// An empty initialization section kept because a finalization follows.
namespace ModuleSections {
  int Count;
  initialization {
  }
  finalization {
    Count = 0;
  }
}
