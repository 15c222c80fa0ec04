// A script that fails when the page loads.
function total(items) {
  if (!items.length)
    throw new Error("broken total");
  return items.length;
}

window.addEventListener("load", function () {
  total([]);
});
