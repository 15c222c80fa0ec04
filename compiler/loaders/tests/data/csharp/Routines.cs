// outside-check: skip (routines at namespace level and the Pascal directives).
// Routines: global functions and procedures, methods with bodies in place,
// constructors, destructors, parameters, directives and local routines.
namespace Routines {
  int Twice(int Value) {
    return Value * 2;
  }
  private void Hidden() {
  }
  protected void Wrong() {
  }
  void Modes(const int A, ref int B, out int C, D, E, int F = 3, int G, H) {
    C = A + B;
  }
  void Arrays(int[] Values, list of string Names) {
  }
  overload int Pick(int A) {
    int Local;
    void Inner() {
      Local = 1;
    }
    Inner();
    return Local;
  }
  external void Outside(int Code)
  class TCounter {
    int Count;
    TCounter(int Start) {
      Count = Start;
    }
    ~TCounter() {
    }
    virtual void Reset() {
      Count = 0;
    }
    override int Next() {
      Count++;
      return Count;
    }
    abstract void Later();
    shared int Made() {
      return 0;
    }
  }
  void TCounter.Extra() {
  }
  export void Exported() {
  }
}
