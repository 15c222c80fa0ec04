package PairDeclarations;
final Limit = 10;
enum TColour { Red, Green, Blue }
struct TPoint {
  Integer X, Y;
}
Integer Count;
TPoint Origin;
void Twice(Integer Value) {
  Count = Value * 2;
}
