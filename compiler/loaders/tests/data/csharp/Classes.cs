// A class read the same way by this loader and by the language's own
// compilers: constructor, fields, methods and a property.
using System;
namespace Classes {
  class TCounter : TObject {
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
      while (Count < 0)
        Count++;
      return Count;
    }
    int Value {
      get { return Count; }
      set { Count = value; }
    }
  }
}
