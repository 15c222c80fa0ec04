// The run-time library of SystemControlsSTD: the standard controls under the
// names SystemControlsSTD.pas declares, each registered with the control
// factory for every context.

_RtDefine("TWebLabel", "TWebControl", {}, function () { this.Caption = ""; });

_RtDefine("TWebEdit", "TWebControl", {
  OnChange: { get: function () { return this.FOnChange; }, set: function (v) { this.FOnChange = v; } }
}, function () {
  this.FOnChange = _NoEvent();
  this.Text = "";
  this.ReadOnly = false;
  this.MaxLength = 0;
});

// A memo's and a combo box's lines are freed with the control.
_RtDefine("TWebMemo", "TWebEdit", {
  Destroy: function () {
    free(this.Lines);
    this.Lines = null;
    TWebEdit.prototype.Destroy.call(this);
  }
}, function () {
  this.Lines = Create_TStringList().Create();
});

_RtDefine("TWebButton", "TWebControl", {}, function () { this.Caption = ""; });
_RtDefine("TWebPanel", "TWebControl", {}, function () { this.Caption = ""; });
_RtDefine("TWebCheckBox", "TWebControl", {}, function () {
  this.Caption = "";
  this.Checked = false;
});

_RtDefine("TWebComboBox", "TWebControl", {
  Destroy: function () {
    free(this.Items);
    this.Items = null;
    TWebControl.prototype.Destroy.call(this);
  }
}, function () {
  this.Items = Create_TStringList().Create();
  this.ItemIndex = -1;
  this.Text = "";
});

_RtDefine("TWebImage", "TWebControl", {}, function () { this.URL = ""; });

// A tab control shows one of its sheets; the sheets and tab buttons are
// controls of the same owner, and a sheet belongs to the tab control whose
// element holds the sheet's element.
_RtDefine("TWebTabSheet", "TWebControl", {}, function () {});

_RtDefine("TWebTabControl", "TWebControl", {
  SetupTabControlAttrs: function (activePage, canGrow, canShrink, hideTabs, tabHeight) {
    this.ActivePage = activePage;
    this.CanGrow = canGrow;
    this.CanShrink = canShrink;
    this.HideTabs = hideTabs;
    this.TabHeight = tabHeight;
  },
  // The sheets of this control, in their owner's order.
  _Sheets: function () {
    var element = this._Element(), sheets = [];
    var owned = this.FOwner == null ? [] : this.FOwner._components;
    for (var i = 0; i < owned.length; i++) {
      var sheet = owned[i];
      if (!(sheet instanceof TWebTabSheet)) continue;
      var own = sheet._Element();
      if (element == null || own == null || element.contains(own)) sheets.push(sheet);
    }
    return sheets;
  },
  // Shows the sheet of that name (without regard to case) and hides the
  // others; a name that is not one of the sheets changes nothing.
  SelectSheet: function (name) {
    var sheets = this._Sheets(), wanted = String(name).toLowerCase(), found = null;
    for (var i = 0; i < sheets.length; i++) if (String(sheets[i].FName).toLowerCase() == wanted) found = sheets[i];
    if (found == null) return;
    this.ActivePage = found.FName;
    for (var j = 0; j < sheets.length; j++) {
      var shown = sheets[j] === found, own = sheets[j]._Element();
      sheets[j].Visible = shown;
      if (own != null) own.style.visibility = shown ? "inherit" : "hidden";
    }
  },
  InitializeParts: function () {
    TWebControl.prototype.InitializeParts.call(this);
    if (this.ActivePage != "") this.SelectSheet(this.ActivePage);
  }
}, function () {
  this.ActivePage = "";
  this.CanGrow = "No";
  this.CanShrink = false;
  this.HideTabs = false;
  this.TabHeight = 24;
});

// A tab button names its sheet; a click shows that sheet, then runs OnClick.
_RtDefine("TWebTabButton", "TWebButton", {
  SetupTabButtonAttrs: function (sheet) { this.Sheet = sheet; },
  // The tab control whose element holds this button's element.
  _TabControl: function () {
    var element = this._Element();
    var owned = this.FOwner == null ? [] : this.FOwner._components;
    for (var i = 0; i < owned.length; i++) {
      var control = owned[i];
      if (!(control instanceof TWebTabControl)) continue;
      var own = control._Element();
      if (element != null && own != null && own.contains(element)) return control;
    }
    return null;
  },
  InitializeParts: function () {
    var element = this._Element(), self = this;
    if (element != null)
      element.onclick = function () {
        if (!self.Enabled) return;
        var control = self._TabControl();
        if (control != null && self.Sheet != "") control.SelectSheet(self.Sheet);
        _FireEvent(self.FOnClick, self);
      };
  }
}, function () {
  this.Sheet = "";
});

// The standard controls under the class names designs give them.
_RtDefine("TextLabel", "TWebLabel", {});
_RtDefine("Button", "TWebButton", {});
_RtDefine("TextEdit", "TWebEdit", {});
_RtDefine("CheckBox", "TWebCheckBox", {});
_RtDefine("ComboBox", "TWebComboBox", {});

// Registered when the factory and the classes are there.
(function () {
  // ccForm, ccPage, ccReport and ccWidget
  var everywhere = { 0: 1, 1: 1, 2: 1, 3: 1 };
  var names = ["TWebLabel", "TWebEdit", "TWebMemo", "TWebButton", "TWebPanel", "TWebCheckBox", "TWebComboBox",
    "TWebImage", "TWebTabControl", "TWebTabSheet", "TWebTabButton", "TextLabel", "Button", "TextEdit", "CheckBox",
    "ComboBox"];
  _RtWhen(function () {
    return typeof WebControlFactory != "undefined" && names.every(_RtReady);
  }, function () {
    for (var i = 0; i < names.length; i++) WebControlFactory.RegisterWebControl(_RtScope[names[i]], everywhere);
  });
})();
