// outside-check: skip ("with", ranges in case labels and label lists; error cases).
// Statements: every C form and the Pascal statement it becomes.
namespace Statements {
  int Run(int N) {
    int I, Total;
    int[10] Items;
    TPoint P;
    Total = 0;
    for (I = 0; I < N; I++) Total += I;
    for (;;) ;
    for (I = 0, Total = 1; I < 3; I++, Total--) {
      continue;
    }
    while (Total > 0) Total -= 1;
    do { Total = Total + 1; } while (Total < 10);
    if (N == 0) return 0; else if (N == 1) return 1; else { N = 2; }
    switch (N) {
      case 1, 2: Total = 1; break;
      case 3..5: if (Total > 0) { break; } break;
      default: Total = 0; break;
    }
    Items[2]++;
    P.X <<= 2;
    Total %= 3;
    (P).X = 1;
    with (P) { X = 3; }
    try {
      Total = 1;
    } finally {
      Total = 2;
    }
    try {
      throw Exception.Create("x");
    } catch (EConvert E) {
      throw;
    } catch (Exception E) Total = 3;
    catch {
      Total = 4;
    }
    Run(N - 1);
    Total == 1;
    break;
    return Total;
  }
  void Quit() {
    return 1;
  }
}
