// outside-check: skip (members at package level, typedefs and properties).
// Java declarations: constants, variables, types and classes.
package Declarations;
final int[3] Primes = {2, 3, 5};
public final Max = 9;
int A, B = 1;
protected int Wrong;
set of enum { Red, Green } Colours;
enum Colour { Red, Green, Blue }
struct TPoint { int X, Y; }
typedef list of TPoint TPoints;
typedef TPoint* PPoint;
delegate void TNotify(TObject Sender) of object;
forward class TShape;
class TShape extends TObject, IDrawable {
  protected int Sides;
  int Count {
    get { return Sides; }
    set { Sides = value; }
  }
}
