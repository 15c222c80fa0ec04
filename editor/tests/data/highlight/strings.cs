using System;
#define LONG \
  continued
/// not a doc opener
/** doc
 */ class A {
  string s = "line one \
line two";
  char c = '\'';
  @verbatim rest
  /*! var a = 1; */ int x = 0x10 + 2.5e3;
}
/* open to the end
