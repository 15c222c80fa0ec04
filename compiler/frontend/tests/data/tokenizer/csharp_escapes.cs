/** Documented
    over lines */
class A {
  string s = "\x41\x4g\n\t\\\"q\"";
  char c = 'a'; char d = '\'';
#if DEBUG
  int on = 0x1F;
#define INSIDE
#endif
#if INSIDE
  int hidden;
#endif
  int i = a++ + --b; bool f = x != y && !z || q == r;
  /*! marked */ string u = "open;
  int col = #00FF00;
  @class@ = 1; // done
}
