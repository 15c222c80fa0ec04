// The fixture script of the browser debugger's tests: lines are counted
// from 0 as the environment does, the breakpoint line is 12.
var calls = 0;

function describe(value) {
  return "value " + value;
}

function add(a, b) {
  calls = calls + 1;
  var doubled = a * 2;
  var tripled = b * 3 + doubled;
  var sum = a + b;
  document.getElementById("result").textContent = describe(sum) + " " + tripled;
  return sum;
}

window.addEventListener("load", function () {
  add(2, 3);
});
