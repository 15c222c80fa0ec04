// The run-time library of SystemControls: the web control base and the
// factory that registers control classes, under the names
// SystemControls.pas declares. A control shows in the element of the page
// whose id is its instance name (or else its name), when there is one.

// An unassigned event: a method pointer that holds no object.
function _NoEvent() { return { _o: null, _p: "" }; }
// Calls the event's method with the sender, when the event holds one.
function _FireEvent(event, sender) {
  if (event != null && event._o != null) event._o[event._p](sender);
}

_RtDefine("TWebControl", "TComponent", {
  // Made by owner, or by name and parent (the control that holds it, which
  // owns it when it is a component), as generated forms make their controls.
  Create: function (name, parent) {
    if (arguments.length < 2 && typeof name != "string") return TComponent.prototype.Create.call(this, name);
    TComponent.prototype.Create.call(this, parent instanceof TComponent ? parent : null);
    this.FName = String(name);
    return this;
  },
  // The control's element on the page, or null.
  _Element: function () {
    if (typeof document == "undefined") return null;
    var id = this.InstanceName || this.FName;
    return id ? document.getElementById(id) : null;
  },
  Show: function () {
    this.Visible = true;
    var element = this._Element();
    if (element != null) element.hidden = false;
  },
  Hide: function () {
    this.Visible = false;
    var element = this._Element();
    if (element != null) element.hidden = true;
  },
  // Binds the parts, then ties the element's clicks to OnClick.
  InitializeParts: function () {
    this.InitParts();
    var element = this._Element(), self = this;
    if (element != null) element.onclick = function () { if (self.Enabled) _FireEvent(self.FOnClick, self); };
  },
  // The template's position, size, state, hint and value.
  InitFromTemplate: function (template) {
    if (template == null) return;
    var names = ["Visible", "Enabled", "Left", "Top", "Width", "Height", "Hint", "Value"];
    for (var i = 0; i < names.length; i++) this[names[i]] = template[names[i]];
  },
  // Binds a widget's parts to its fields; a widget's class says how.
  InitParts: function () {},
  // The control below this one (its own controls, and theirs when
  // recursive, depth first) whose control identifier is id, else the one
  // of that name; null when there is none or id is empty.
  GetSubControlByID: function (id, recursive) {
    var wanted = String(id).toLowerCase();
    if (wanted == "") return null;
    var byName = null;
    var search = function (control) {
      var owned = control._components;
      for (var i = 0; i < owned.length; i++) {
        var part = owned[i];
        if (!(part instanceof TWebControl)) continue;
        if (String(part.ControlID).toLowerCase() == wanted) return part;
        if (byName == null && String(part.FName).toLowerCase() == wanted) byName = part;
        if (recursive) {
          var found = search(part);
          if (found != null) return found;
        }
      }
      return null;
    };
    var found = search(this);
    return found != null ? found : byName;
  },
  OnClick: { get: function () { return this.FOnClick; }, set: function (v) { this.FOnClick = v; } }
}, function () {
  this.FOnClick = _NoEvent();
  this.Visible = true;
  this.Enabled = true;
  this.Left = 0;
  this.Top = 0;
  this.Width = 0;
  this.Height = 0;
  this.Hint = "";
  this.Value = null;
  this.InstanceName = "";
  this.ControlID = "";
});

// A widget's frame: the control that holds the widget's parts.
_RtDefine("TBRContainer", "TWebControl", {});

// The registered control classes by their class name (without regard to
// case), each with the contexts it may be placed in.
_RtDefine("TWebControlFactory", "TObject", {
  RegisterWebControl: function (controlClass, contexts) {
    var name = String(controlClass.prototype.zn || controlClass.prototype.zb).toLowerCase();
    this._classes[name] = { ControlClass: controlClass, Contexts: _RtSetVal(contexts) || {} };
  },
  // The registration of a class name, or null.
  _Find: function (className) {
    var entry = this._classes[String(className).toLowerCase()];
    return entry === void (0) ? null : entry;
  }
}, function () {
  this._classes = {};
});

var WebControlFactory = Create_TWebControlFactory().Create();
_RtRunWhen();
