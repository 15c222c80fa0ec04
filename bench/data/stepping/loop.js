function work() {
  var total = 0;
  for (var i = 0; i < 100000; i++) {
    total = total + i;
    total = total % 1000;
  }
  return total;
}
work();
