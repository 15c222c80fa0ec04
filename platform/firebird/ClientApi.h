// The client library's object interface as this layer uses it: the master
// interface and a status that turns an error into EFirebirdError.
//
// The object interface, not the older handle calls: the handle calls pass
// every fetch through a lock of the whole process, so attachments serving
// requests in parallel queue behind each other on it.
#pragma once

#include <firebird/Interface.h>

namespace bravel::firebird {

Firebird::IMaster *Master();

// A status of one object's calls (one thread at a time, like the object).
class TStatus {
public:
  TStatus();
  ~TStatus();
  TStatus(const TStatus &) = delete;
  TStatus &operator=(const TStatus &) = delete;

  // The status to hand to a call, cleared.
  Firebird::CheckStatusWrapper *operator()() {
    FWrapper.init();
    return &FWrapper;
  }
  bool Failed() const { return (FWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
  // Raises EFirebirdError with the last call's errors, when it failed.
  void Check() const;

private:
  Firebird::IStatus *FStatus;
  Firebird::CheckStatusWrapper FWrapper;
};

// The calls that end an object (detach, commit, rollback, close, free)
// release it when they succeed: after a failed one it is released here.
template <class TObject> void ReleaseUnlessDone(const TStatus &status, TObject *object) {
  if (status.Failed())
    object->release();
}

} // namespace bravel::firebird
