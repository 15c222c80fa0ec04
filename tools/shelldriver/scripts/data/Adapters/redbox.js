// The red box of the tests' control adapter in the browser, under the
// names the browser side of RedBox.bkd declares: the box the page shows
// for the control takes a red frame two pixels wide and the fill of its
// configuration's "Fill" entry (RRGGBB), as the adapter's library draws it
// in the designer.
_RtDefine("TRedBox", "TWebControl", {
  // The configuration as the form's code passes it: "Name:Value" entries
  // joined by the grave accent.
  SetupAdaptedControlSpecificAttrs: function (attrs) {
    var entries = String(attrs).split("`");
    for (var i = 0; i < entries.length; i++) {
      var at = entries[i].indexOf(":");
      if (at > 0 && entries[i].substr(0, at) == "Fill") this.Fill = entries[i].substr(at + 1);
    }
  },
  // Its element is known once the form has bound its controls.
  InitializeParts: function () {
    TWebControl.prototype.InitializeParts.call(this);
    var element = this._Element();
    if (element == null || element.style == null) return;
    element.style.boxSizing = "border-box";
    element.style.border = "2px solid #FF0000";
    if (/^[0-9A-Fa-f]{6}$/.test(this.Fill || "")) element.style.backgroundColor = "#" + this.Fill;
  }
});
