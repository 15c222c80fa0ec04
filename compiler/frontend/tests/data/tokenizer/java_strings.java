class B {
  String s = "a\x41" + "say ""hi""";
  int h = 0xff + 010 + 1.5e3;
  #if (RELEASE)
  int r;
  #else
  int d;
  #endif
  /* unterminated
     comment
