// outside-check: skip (typedefs, forward classes and the Pascal type constructors).
// Named types: enumerations, structs, typedefs, delegates, forward
// classes and classes with ancestors and fields.
namespace DeclTypes {
  enum Colour { Red, Green Blue, }
  private enum Empty { }
  struct TPoint {
    public int X, Y;
    string Label;
  }
  packed struct TPacked { byte B; }
  typedef int TCount;
  typedef primitive TRaw;
  typedef list of TPoint TPoints;
  typedef set of Colour TColours;
  typedef 1..10 TSmall;
  typedef TPoint* PPoint;
  typedef class of TShape TShapeClass;
  typedef file of int TIntFile;
  typedef int[4] TQuad;
  delegate void TNotify(TObject Sender) of object;
  public delegate int TCompare(int A, int B);
  forward class TShape;
  class TShape {
    protected int Sides;
    published string Caption;
    int[3] Corners;
  }
  public class TSquare : TShape, IDrawable {
    double Size;
  }
  class TObject {
  }
  private external class TOutside {
  }
}
