// A script whose name ends like app.js: a breakpoint on app.js must not
// stop here, although line 12 runs when the page loads.
var myCalls = 0;

function twice(x) {
  return x * 2;
}

function count(n) {
  myCalls = myCalls + 1;
  var a = n;
  var b = twice(n);
  var total = a + b;
  return total;
}

window.addEventListener("load", function () {
  count(7);
});
