// Run in a page of headless Chromium after the run-time library's files
// (run_library_tests.py browser): the DOM classes are the browser's own and
// the controls work on the page's elements. The outcome goes into the
// body's data-result attribute, which the test reads from the dumped page.
document.addEventListener("DOMContentLoaded", function () {
  var failures = [];
  var check = function (name, actual, expected) {
    if (JSON.stringify(actual) !== JSON.stringify(expected))
      failures.push(name + ": " + JSON.stringify(actual) + " instead of " + JSON.stringify(expected));
  };
  try {
    check("DOM classes", [TJSNode === Node, TJSElement === Element, TJSDocument === Document,
      TJSHTMLElement === HTMLElement, TJSHTMLInputElement === HTMLInputElement, document instanceof TJSDocument],
      [true, true, true, true, true, true]);
    var element = document.createElement("button");
    element.id = "Button1";
    document.body.appendChild(element);
    var button = Create_TWebButton().Create(null);
    button.Name = "Button1";
    button.Hide();
    check("Hide", element.hidden, true);
    button.Show();
    check("Show", element.hidden, false);
    var clicks = [];
    button.OnClick = { _o: { run: function (sender) { clicks.push(sender.Name); } }, _p: "run" };
    button.InitializeParts();
    element.click();
    check("OnClick", clicks, ["Button1"]);
    var list = Create_TStringList().Create();
    list.CommaText = "b,a";
    list.Sorted = true;
    check("string list", [list.CommaText, list[0]], ["a,b", "a"]);
    check("array length", [1, 2, 3].Length(), 3);
  } catch (e) {
    failures.push("raised " + e);
  }
  document.body.setAttribute("data-result", failures.length == 0 ? "passed" : failures.join("; "));
});
