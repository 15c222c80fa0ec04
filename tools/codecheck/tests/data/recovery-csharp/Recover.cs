namespace Recover {
  class TThing {
    public Unknown1 Make(Unknown2 a) { return null; }
    void F(TThing t) {
      if (t == null) {
        F(t);
    }
    void G(TThing t) {
      t = ;
    }
  }
}
