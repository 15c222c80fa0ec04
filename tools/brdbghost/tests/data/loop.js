// A script that never ends once the page has loaded.
var turns = 0;
window.addEventListener("load", function () {
  for (;;) {
    turns = turns + 1;
  }
});
