namespace PairClasses {
  class TCounter : TObject {
    Integer Count;
    void Reset() {
      this.Count = 0;
    }
  }
}
