package PairClasses;
class TCounter extends TObject {
  Integer Count;
  void Reset() {
    this.Count = 0;
  }
}
