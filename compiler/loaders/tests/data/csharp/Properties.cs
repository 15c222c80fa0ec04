// outside-check: skip (indexed properties with a name; an error case).
// Properties: trivial accessors become field access, others accessor
// methods; indexed and default properties; a twice-declared accessor.
namespace Properties {
  class TBox {
    int FWidth;
    int FHeight;
    string[4] FNames;
    int Width {
      get { return FWidth; }
      set { FWidth = value; }
    }
    int Area {
      get { return FWidth * FHeight; }
    }
    protected default string Names[int Index] {
      get { return FNames[Index]; }
      set { FNames[Index] = value; }
    }
    int Height {
      set { FHeight = value; }
      set { FHeight = value + 1; }
    }
  }
}
