using Base;
namespace Later {
  void Run() {
    Late = "x";
    Counter = 2;
  }
  Integer Counter;
  Integer Late;
}
