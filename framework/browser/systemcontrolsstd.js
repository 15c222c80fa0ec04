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
    "TWebImage", "TextLabel", "Button", "TextEdit", "CheckBox", "ComboBox"];
  _RtWhen(function () {
    return typeof WebControlFactory != "undefined" && names.every(_RtReady);
  }, function () {
    for (var i = 0; i < names.length; i++) WebControlFactory.RegisterWebControl(_RtScope[names[i]], everywhere);
  });
})();
