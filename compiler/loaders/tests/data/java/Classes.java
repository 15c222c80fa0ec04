// A class read the same way by this loader and by the language's own
// compiler: constructor, fields and methods.
package Classes;
class TCounter extends TObject {
  int Count;
  TCounter(int Start) {
    Count = Start;
  }
  void Reset() {
    Count = 0;
  }
  int Next() {
    Count = Count + 1;
    if (Count > 10)
      Count = 0;
    for (Count = 0; Count < 3; Count++) {
      Reset();
    }
    return Count;
  }
}
