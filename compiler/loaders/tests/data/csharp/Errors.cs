// outside-check: skip (syntax errors on purpose).
// Syntax errors: each located, and loading goes on with what follows.
namespace Errors {
  int Good;
  int Bad = ;
  void Broken( {
    Good = ;
    if Good == 1) Good = 2;
    @ Good = 3;
  }
  ; 
  void After() {
    Good = 4;
  }
  class TLate {
    int X
  }
  void Missing() {
    Good = 5;
