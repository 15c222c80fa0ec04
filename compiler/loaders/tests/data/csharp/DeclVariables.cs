// outside-check: skip (variables at namespace level and the Pascal type constructors).
// Variables: lists of names, initial values, generated types written in
// place, thread variables and the visibility check.
namespace DeclVariables {
  int A, B = 5;
  private string Name;
  protected int Wrong;
  thread int PerThread;
  int[10] Days;
  int[1..12, Colour] Grid;
  double[] Open;
  set of enum { Red, Green, Blue } Colours;
  set of 0..31 Bits;
  list of string Names;
  TPoint* Where;
  file of byte Data;
  1..100 Percent;
  struct { int X, Y; } Pair;
  delegate void (int Code) of object Handler;
}
