// The run-time library of SystemForm: the base of the forms shown in the
// browser and the application object, under the names SystemForm.pas
// declares. Generated forms override the set-up steps, which the form's
// constructor runs in order.

// A form's designed box and its placement in the page.
_RtDefine("TFormAttrs", "TObject", {}, function () {
  this.Width = 0;
  this.Height = 0;
  this.HorizontalPlacement = 0;
  this.VerticalPlacement = 0;
});

// The parameters of a form by name (without regard to case), each with its
// value and direction.
_RtDefine("TFormParameters", "TObject", {
  _Find: function (name) {
    var entry = this._items[String(name).toLowerCase()];
    return entry === void (0) ? null : entry;
  },
  // A parameter defined again keeps its place and takes the new value.
  Define: function (name, value, inOut) {
    this._items[String(name).toLowerCase()] = { Name: String(name), Value: String(value), InOut: String(inOut) };
  },
  // The value, or "" for a parameter the form does not have.
  GetValue: function (name) {
    var entry = this._Find(name);
    return entry == null ? "" : entry.Value;
  },
  // Sets the value of a parameter, defining it (direction "In") when new.
  SetValue: function (name, value) {
    var entry = this._Find(name);
    if (entry == null) this.Define(name, value, "In"); else entry.Value = String(value);
  }
}, function () {
  this._items = Object.create(null);
});

// A colour value ($BBGGRR, as designs store them) as a CSS colour.
function _RtCssColor(value) {
  var v = Number(value) >>> 0;
  var rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  return "#" + ("00000" + rgb.toString(16).toUpperCase()).slice(-6);
}

_RtDefine("TWebForm", "TWebControl", {
  // Made by name and parent, or by owner: the form then sets itself up
  // from its design, makes its controls, binds their events and joins the
  // application's forms.
  Create: function (a, b) {
    // By the form factory: one text, the initial parameters; the form is
    // named after its class, as its page element is.
    var initial = null;
    if (arguments.length == 1 && typeof a == "string") {
      initial = a;
      TWebControl.prototype.Create.call(this, this.ClassName(), null);
    } else
      TWebControl.prototype.Create.apply(this, arguments);
    this.SetupFormFromDFM();
    this.CreateFormControls();
    this.SetupControlEvents();
    if (initial != null)
      String(initial).split(/\r?\n/).forEach(function (line) {
        var at = line.indexOf("=");
        if (at > 0) this.CurrentParameters.SetValue(line.substr(0, at), line.substr(at + 1));
      }, this);
    if (Vapp != null) Vapp._AddForm(this);
    return this;
  },
  Destroy: function () {
    if (Vapp != null) Vapp._RemoveForm(this);
    TWebControl.prototype.Destroy.call(this);
  },
  SetupFormFromDFM: function () {},
  CreateFormControls: function () {},
  SetupControlEvents: function () {},
  // A subform's parameters: none unless the form says otherwise.
  EvaluateSubformParameters: function (subform) { return ""; },
  DoIsKeyParameter: function (parameter) { return false; },
  SetColorByName: function (color) {
    this.FColor = Number(color);
    var element = this._Element();
    if (element != null && element.style != null) element.style.backgroundColor = _RtCssColor(this.FColor);
  },
  // The build renders the HTML of a browser-only project's forms; a form
  // without it has none.
  GetFormHtml: function () { return ""; },
  GetParameterValue: function (name) { return this.CurrentParameters.GetValue(name); },
  SetParameterValue: function (name, value) { this.CurrentParameters.SetValue(name, value); },
  Close: function () { this.Hide(); },
  Color: { get: function () { return this.FColor; } }
}, function () {
  this.Caption = "";
  this.ModuleName = "";
  this.Attrs = Create_TFormAttrs().Create();
  this.WinWidth = 0;
  this.WinHeight = 0;
  this.Cursor = "default";
  this.BrowserHistory = true;
  this.CurrentParameters = Create_TFormParameters().Create();
  this.DataSource = null;
  this.FColor = 0xFFFFFF;
});

// The base of a form item's class.
_RtDefine("Form", "TWebForm", {});

// The application object: the forms made so far, found by name without
// regard to case (the latest made of a name).
_RtDefine("TVapp", "TComponent", {
  _AddForm: function (form) { this._forms.push(form); },
  _RemoveForm: function (form) {
    var at = this._forms.indexOf(form);
    if (at >= 0) this._forms.splice(at, 1);
  },
  GetForm: function (name) {
    var wanted = String(name).toLowerCase();
    for (var i = this._forms.length - 1; i >= 0; i--)
      if (String(this._forms[i].FName).toLowerCase() == wanted) return this._forms[i];
    return null;
  },
  Forms: function (name) { return this.GetForm(name); }
}, function () {
  this._forms = [];
});

var Vapp = null;
_RtWhen(function () { return typeof Create_TVapp == "function"; }, function () {
  Vapp = Create_TVapp().Create(null);
});
