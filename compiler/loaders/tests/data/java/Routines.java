// outside-check: skip (the Pascal directives and routines at package level).
// Java routines: virtual and override report implicit overriding.
package Routines;
class TCounter {
  int Count;
  TCounter(final int Start) {
    Count = Start;
  }
  ~TCounter() {
  }
  virtual void Reset() {
    Count = 0;
  }
  override int Next() {
    return super.Next() + 1;
  }
  void Local(const Value) {
  }
}
int Twice(final int Value) {
  return Value * 2;
}
