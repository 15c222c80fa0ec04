// A script the page adds after it has loaded.
function late(n) {
  var m = n + 1;
  return m * 2;
}
document.title = "late " + late(4);
