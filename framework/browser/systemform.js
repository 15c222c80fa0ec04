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

// The form's events that come from its element in the page, by the DOM
// event's name: its box's clicks, keys, mouse, focus (of whatever it holds)
// and scrolling.
var _RtFormDomEvents = [["click", "FOnClick"], ["dblclick", "FOnDblClick"], ["mousedown", "FOnMouseDown"],
  ["mouseup", "FOnMouseUp"], ["mousemove", "FOnMouseMove"], ["mouseover", "FOnMouseOver"],
  ["mouseout", "FOnMouseOut"], ["contextmenu", "FOnContextMenu"], ["keydown", "FOnKeyDown"],
  ["keyup", "FOnKeyUp"], ["focusin", "FOnFocus"], ["focusout", "FOnBlur"], ["scroll", "FOnScroll"]];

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
    this._RtUnbindEvents();
    this.DataSource = null;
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
    this._RtBindEvents(element);
    if (element != null && element.style != null) element.style.visibility = "visible";
    this._RtShowEvents();
    if (!this._ready) {
      this._ready = true;
      _FireEvent(this.FOnReady, this);
    }
  },
  // The form's element (again placed, a new one) and the window tell the
  // form of their events; those listened to before are let go.
  _RtBindEvents: function (element) {
    this._RtUnbindEvents();
    var self = this, listen = function (target, name, field) {
      if (target == null || typeof target.addEventListener != "function") return;
      var run = function () { _FireEvent(self[field], self); };
      target.addEventListener(name, run);
      self._listeners.push({ Target: target, Name: name, Run: run });
    };
    for (var i = 0; i < _RtFormDomEvents.length; i++) listen(element, _RtFormDomEvents[i][0], _RtFormDomEvents[i][1]);
    if (typeof window != "undefined") listen(window, "resize", "FOnResize");
  },
  _RtUnbindEvents: function () {
    for (var i = 0; i < this._listeners.length; i++) {
      var listener = this._listeners[i];
      listener.Target.removeEventListener(listener.Name, listener.Run);
    }
    this._listeners = [];
  },
  _RtShowEvents: function () {
    _FireEvent(this.FOnShow, this);
    _FireEvent(this.FOnAfterShow, this);
  },
  // A hidden form shown again tells so; one showing already does not.
  Show: function () {
    var hidden = !this.Visible;
    TWebControl.prototype.Show.call(this);
    if (hidden) this._RtShowEvents();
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
  Close: function () {
    _FireEvent(this.FOnClose, this);
    this.Hide();
  },
  Color: { get: function () { return this.FColor; } },
  // The data source tells the form of its refreshes and posts.
  DataSource: {
    get: function () { return this.FDataSource; },
    set: function (v) {
      if (this.FDataSource != null && this.FDataSource._RtForm === this) this.FDataSource._RtForm = null;
      this.FDataSource = v;
      if (v != null) v._RtForm = this;
    }
  },
  OnFocus: { get: function () { return this.FOnFocus; }, set: function (v) { this.FOnFocus = v; } },
  OnBlur: { get: function () { return this.FOnBlur; }, set: function (v) { this.FOnBlur = v; } },
  OnMouseOut: { get: function () { return this.FOnMouseOut; }, set: function (v) { this.FOnMouseOut = v; } },
  OnMouseOver: { get: function () { return this.FOnMouseOver; }, set: function (v) { this.FOnMouseOver = v; } },
  OnDblClick: { get: function () { return this.FOnDblClick; }, set: function (v) { this.FOnDblClick = v; } },
  OnMouseDown: { get: function () { return this.FOnMouseDown; }, set: function (v) { this.FOnMouseDown = v; } },
  OnMouseUp: { get: function () { return this.FOnMouseUp; }, set: function (v) { this.FOnMouseUp = v; } },
  OnMouseMove: { get: function () { return this.FOnMouseMove; }, set: function (v) { this.FOnMouseMove = v; } },
  OnContextMenu: { get: function () { return this.FOnContextMenu; }, set: function (v) { this.FOnContextMenu = v; } },
  OnResize: { get: function () { return this.FOnResize; }, set: function (v) { this.FOnResize = v; } },
  OnScroll: { get: function () { return this.FOnScroll; }, set: function (v) { this.FOnScroll = v; } },
  OnKeyDown: { get: function () { return this.FOnKeyDown; }, set: function (v) { this.FOnKeyDown = v; } },
  OnKeyUp: { get: function () { return this.FOnKeyUp; }, set: function (v) { this.FOnKeyUp = v; } },
  OnReady: { get: function () { return this.FOnReady; }, set: function (v) { this.FOnReady = v; } },
  OnShow: { get: function () { return this.FOnShow; }, set: function (v) { this.FOnShow = v; } },
  OnAfterShow: { get: function () { return this.FOnAfterShow; }, set: function (v) { this.FOnAfterShow = v; } },
  OnWriteHistory: { get: function () { return this.FOnWriteHistory; }, set: function (v) { this.FOnWriteHistory = v; } },
  OnReadHistory: { get: function () { return this.FOnReadHistory; }, set: function (v) { this.FOnReadHistory = v; } },
  OnBeforeDataChange: { get: function () { return this.FOnBeforeDataChange; }, set: function (v) { this.FOnBeforeDataChange = v; } },
  OnAfterDataChange: { get: function () { return this.FOnAfterDataChange; }, set: function (v) { this.FOnAfterDataChange = v; } },
  OnBeforeDBNavigate: { get: function () { return this.FOnBeforeDBNavigate; }, set: function (v) { this.FOnBeforeDBNavigate = v; } },
  OnAfterDBNavigate: { get: function () { return this.FOnAfterDBNavigate; }, set: function (v) { this.FOnAfterDBNavigate = v; } },
  OnBeforeSubmit: { get: function () { return this.FOnBeforeSubmit; }, set: function (v) { this.FOnBeforeSubmit = v; } },
  OnAfterSubmit: { get: function () { return this.FOnAfterSubmit; }, set: function (v) { this.FOnAfterSubmit = v; } },
  OnBeforeRefresh: { get: function () { return this.FOnBeforeRefresh; }, set: function (v) { this.FOnBeforeRefresh = v; } },
  OnAfterRefresh: { get: function () { return this.FOnAfterRefresh; }, set: function (v) { this.FOnAfterRefresh = v; } },
  OnBeforeDataModeChange: { get: function () { return this.FOnBeforeDataModeChange; }, set: function (v) { this.FOnBeforeDataModeChange = v; } },
  OnAfterDataModeChange: { get: function () { return this.FOnAfterDataModeChange; }, set: function (v) { this.FOnAfterDataModeChange = v; } },
  OnClose: { get: function () { return this.FOnClose; }, set: function (v) { this.FOnClose = v; } }
}, function () {
  this.Caption = "";
  this.ModuleName = "";
  this.Attrs = Create_TFormAttrs().Create();
  this.WinWidth = 0;
  this.WinHeight = 0;
  this.Cursor = "default";
  this.BrowserHistory = true;
  this.CurrentParameters = Create_TFormParameters().Create();
  this.FDataSource = null;
  this.FColor = 0xFFFFFF;
  this._listeners = [];
  this._ready = false;
  this.FOnFocus = _NoEvent();
  this.FOnBlur = _NoEvent();
  this.FOnMouseOut = _NoEvent();
  this.FOnMouseOver = _NoEvent();
  this.FOnDblClick = _NoEvent();
  this.FOnMouseDown = _NoEvent();
  this.FOnMouseUp = _NoEvent();
  this.FOnMouseMove = _NoEvent();
  this.FOnContextMenu = _NoEvent();
  this.FOnResize = _NoEvent();
  this.FOnScroll = _NoEvent();
  this.FOnKeyDown = _NoEvent();
  this.FOnKeyUp = _NoEvent();
  this.FOnReady = _NoEvent();
  this.FOnShow = _NoEvent();
  this.FOnAfterShow = _NoEvent();
  this.FOnWriteHistory = _NoEvent();
  this.FOnReadHistory = _NoEvent();
  this.FOnBeforeDataChange = _NoEvent();
  this.FOnAfterDataChange = _NoEvent();
  this.FOnBeforeDBNavigate = _NoEvent();
  this.FOnAfterDBNavigate = _NoEvent();
  this.FOnBeforeSubmit = _NoEvent();
  this.FOnAfterSubmit = _NoEvent();
  this.FOnBeforeRefresh = _NoEvent();
  this.FOnAfterRefresh = _NoEvent();
  this.FOnBeforeDataModeChange = _NoEvent();
  this.FOnAfterDataModeChange = _NoEvent();
  this.FOnClose = _NoEvent();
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
