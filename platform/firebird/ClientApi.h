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

// Ends the object through one of the calls that end one (detach, rollback,
// close, cancel, free), which release it when they succeed; after a failed
// one it is released here: it is gone for us either way. The call's error
// is raised unless quiet (destructors).
template <class TObject, class TCall> void EndObject(TObject *&object, TCall call, bool quiet = false) {
  if (!object)
    return;
  TObject *ending = object;
  object = nullptr;
  TStatus status;
  call(ending, status());
  if (status.Failed())
    ending->release();
  if (!quiet)
    status.Check();
}

} // namespace bravel::firebird
