// outside-check: skip ("dispose" and the Pascal operator precedence).
// Java statements and expressions with the dialect's words.
package Statements;
class TList {
  TList Next;
  void Walk() {
    int I;
    for (I = 0; I < 3; I++) {
      if (this.Next != null && I > 1) break;
    }
    switch (I) {
      case 0: I = 1; break;
      default: break;
    }
    try {
      Next = new TList();
    } catch (Exception E) {
      throw E;
    }
    Next.dispose();
    I = (int)(I + 1);
    while (I > 0) I--;
  }
}
