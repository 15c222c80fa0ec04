function f(a) {
  /* block
     comment */ return "s\
tring" + 'c' + 0x1A + 1.5;
}
