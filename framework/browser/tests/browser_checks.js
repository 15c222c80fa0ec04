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
    // The image control's class leaves the browser's Image as it is.
    check("Image", [new Image() instanceof HTMLImageElement, Create_Image_().Create("Logo", null).ClassName(),
      WebControlFactory._Find("Image").ControlClass === Image_], [true, "Image", true]);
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
    // A tab control as a served form writes it: the buttons and sheets are
    // its children; a second control's sheet of the same name stays apart.
    var holder = document.createElement("div");
    holder.innerHTML = '<div id="F_Tabs"><button id="F_Tab1"></button><button id="F_Tab2"></button>' +
      '<div id="F_Sheet1"></div><div id="F_Sheet2"></div></div><div id="F_Other"><div id="G_Sheet2"></div></div>';
    document.body.appendChild(holder);
    var form = Create_TComponent().Create(null);
    var make = function (create, name, instance) {
      var control = create().Create(form);
      control.Name = name;
      control.InstanceName = instance;
      return control;
    };
    var tabs = make(Create_TWebTabControl, "Tabs", "F_Tabs");
    tabs.SetupTabControlAttrs("sheet2", 1, false, false, 24);
    make(Create_TWebTabSheet, "Sheet1", "F_Sheet1");
    make(Create_TWebTabSheet, "Sheet2", "F_Sheet2");
    var outside = make(Create_TWebTabSheet, "Sheet2", "G_Sheet2");
    var tab1 = make(Create_TWebTabButton, "Tab1", "F_Tab1");
    tab1.SetupTabButtonAttrs("Sheet1");
    var tab2 = make(Create_TWebTabButton, "Tab2", "F_Tab2");
    tab2.SetupTabButtonAttrs("Sheet2");
    var tabClicks = [];
    tab1.OnClick = { _o: { run: function (sender) { tabClicks.push(sender.Name); } }, _p: "run" };
    [tabs, tab1, tab2].forEach(function (control) { control.InitializeParts(); });
    var shown = function () {
      return ["F_Sheet1", "F_Sheet2", "G_Sheet2"].map(function (id) {
        return document.getElementById(id).style.visibility;
      });
    };
    check("tabs: the active page shown", [shown(), tabs.ActivePage], [["hidden", "inherit", ""], "Sheet2"]);
    document.getElementById("F_Tab1").click();
    check("tabs: a click shows its sheet", [shown(), tabs.ActivePage, tabClicks], [["inherit", "hidden", ""], "Sheet1", ["Tab1"]]);
    tabs.SelectSheet("Missing");
    check("tabs: an unknown sheet changes nothing", shown(), ["inherit", "hidden", ""]);
    tab2.Enabled = false;
    document.getElementById("F_Tab2").click();
    check("tabs: a disabled tab does nothing", shown(), ["inherit", "hidden", ""]);
    tab2.Enabled = true;
    document.getElementById("F_Tab2").click();
    check("tabs: the second tab", [shown(), outside.Visible], [["hidden", "inherit", ""], true]);
    free(form);
    // A form put into the page: its HTML takes the root's "Loading...",
    // its controls take their elements by the form's instance name and a
    // click on its button runs the button's handler; the form shows.
    var root = document.createElement("div");
    root.id = "__Root";
    root.innerHTML = '<div id="__LoadingText">Loading...</div>';
    document.body.appendChild(root);
    function Shown() {}
    _RtDefine("Shown", "TWebForm", {
      GetFormHtml: function () {
        return '<div id="Shown" style="visibility:hidden"><div id="Shown_Box"><button id="Shown_Go"></button></div>' +
          '<div id="Shown_Note">Note</div><div id="Shown_Push"><input id="Shown_PushButton" type="button" value="Push"/></div></div>';
      },
      CreateFormControls: function () {
        this.Box = Create_TWebPanel().Create("Box", this);
        this.Go = Create_TWebButton().Create("Go", this.Box);
        this.Note = Create_TWebLabel().Create("Note", this);
        this.Push = Create_TWebButton().Create("Push", this);
      },
      SetupControlEvents: function () {
        this.Go.OnClick = { _o: this, _p: "GoClick" };
        var names = ["OnReady", "OnShow", "OnAfterShow", "OnClose", "OnClick", "OnKeyDown", "OnFocus", "OnResize"];
        for (var i = 0; i < names.length; i++) {
          this["Log" + names[i]] = (function (name) {
            return function (sender) { this.Events.push(name + ":" + sender.Name); };
          })(names[i]);
          this[names[i]] = { _o: this, _p: "Log" + names[i] };
        }
      },
      GoClick: function (sender) { this.Clicked.push(sender.Name); }
    }, function () { this.Clicked = []; this.Events = []; });
    var shownForm = Create_Shown().Create("");
    check("form events: none before the form is placed", shownForm.Events, []);
    shownForm._RtLoad();
    check("form loader: placed", [document.getElementById("__LoadingText"), shownForm.Go.InstanceName,
      document.getElementById("Shown").style.visibility], [null, "Shown_Go", "visible"]);
    check("form events: shown, then ready", shownForm.Events.splice(0),
      ["OnShow:Shown", "OnAfterShow:Shown", "OnReady:Shown"]);
    document.getElementById("Shown_Go").click();
    check("form loader: the button's handler", shownForm.Clicked, ["Go"]);
    // The form's box hears what happens in it, the window's resizing too.
    document.getElementById("Shown_PushButton").dispatchEvent(new KeyboardEvent("keydown", { bubbles: true }));
    document.getElementById("Shown_PushButton").dispatchEvent(new FocusEvent("focusin", { bubbles: true }));
    window.dispatchEvent(new Event("resize"));
    check("form events: a click inside, a key, the focus, the window's size", shownForm.Events.splice(0),
      ["OnClick:Shown", "OnKeyDown:Shown", "OnFocus:Shown", "OnResize:Shown"]);
    // Closed it hides; shown again it tells so (not ready again); placed
    // again its box is listened to once.
    shownForm.Close();
    shownForm.Show();
    shownForm.Show();
    check("form events: closed and shown again", [shownForm.Events.splice(0),
      document.getElementById("Shown").hidden], [["OnClose:Shown", "OnShow:Shown", "OnAfterShow:Shown"], false]);
    shownForm._RtLoad();
    shownForm.Events.splice(0);
    document.getElementById("Shown_Note").click();
    window.dispatchEvent(new Event("resize"));
    check("form events: placed again, heard once", shownForm.Events.splice(0), ["OnClick:Shown", "OnResize:Shown"]);
    shownForm.Note.Caption = "Changed";
    shownForm.Push.Caption = "Pushed";
    shownForm.Go.Caption = "Gone";
    check("captions show on the page", [document.getElementById("Shown_Note").textContent,
      document.getElementById("Shown_PushButton").value, document.getElementById("Shown_Go").textContent,
      shownForm.Note.Caption], ["Changed", "Pushed", "Gone", "Changed"]);
    free(shownForm);
    window.dispatchEvent(new Event("resize"));
    check("form events: a freed form hears no more", shownForm.Events, []);
    document.body.removeChild(root);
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
