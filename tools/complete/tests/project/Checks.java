package Checks;
class TChecks extends TObject {
  int Limit;
  Boolean Check(int Value, Int64 Wide, ShortInt Small) {
    return Value > Limit;
  }
  void Run() {
    Check(Limit, 1, 2);
  }
}
