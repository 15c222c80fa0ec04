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

// The page element the application's forms are placed in, or null without
// a page (or without a start page's root).
function _RtPageRoot() {
  return typeof document == "undefined" ? null : document.getElementById("__Root");
}

// The address at which the server renders a form, under an instance name
// (the prefix of its elements' ids) and in the page's theme.
function _RtFormAddress(name, instance) {
  var address = (typeof gvBaseURL == "string" ? gvBaseURL : "") + encodeURIComponent(name) +
    "?cls=form&ins=" + encodeURIComponent(instance);
  if (typeof currenttheme == "string" && currenttheme != "") address += "&thm=" + encodeURIComponent(currenttheme);
  return address;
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
  // Puts the form into the page's root in place of what the root holds
  // (the start page's "Loading..."): its HTML as the build rendered it,
  // else as the server renders the form under the form's instance name.
  // An answer that starts with "####" is the server's error block, which
  // the root shows instead.
  _RtLoad: function () {
    var root = _RtPageRoot();
    if (root == null) return;
    var html = this.GetFormHtml();
    if (html != "") {
      this._RtPlace(root, html);
      return;
    }
    if (typeof XMLHttpRequest == "undefined") return;
    var self = this, request = new XMLHttpRequest();
    request.open("GET", _RtFormAddress(this.ModuleName || this.FName, this._RtInstance()));
    request.onload = function () {
      var text = String(request.responseText);
      if (text.substr(0, 4) == "####") root.innerHTML = text.substr(4);
      else if (request.status >= 400) root.textContent = text;
      else self._RtPlace(root, text);
    };
    request.send();
  },
  // The name the form's elements are known by: its element's id, and the
  // start of its controls' ids.
  _RtInstance: function () { return this.InstanceName || this.FName; },
  // The form's HTML becomes the root's content; the controls take their
  // elements (the form's instance name, "_" and the control's name) and
  // bind them, then the form, hidden until now, shows.
  _RtPlace: function (root, html) {
    root.innerHTML = html;
    this._RtBindControls(this, this._RtInstance());
    this._RtBindControlLooks(this);
    var element = this._Element();
    if (element != null && element.style != null) element.style.visibility = "visible";
  },
  _RtBindControls: function (owner, instance) {
    var owned = owner._components.slice();
    for (var i = 0; i < owned.length; i++) {
      var control = owned[i];
      if (!(control instanceof TWebControl) || control instanceof TWebForm) continue;
      if (control.InstanceName == "") control.InstanceName = instance + "_" + control.FName;
      control.InitializeParts();
      this._RtBindControls(control, instance);
    }
  },
  // Each control takes the looks of its states from the form's style
  // items.
  _RtBindControlLooks: function (owner) {
    var owned = owner._components.slice();
    for (var i = 0; i < owned.length; i++) {
      var control = owned[i];
      if (!(control instanceof TWebControl) || control instanceof TWebForm) continue;
      control._RtBindLooks(this.ModuleName || this.FName);
      this._RtBindControlLooks(control);
    }
  },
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
