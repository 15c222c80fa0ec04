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

// The looks of controls' run-time states. The theme's script fills the
// style table (gv_controlstyles): per document a list of style items, one
// per control class and style and run-time state, each with the images its
// effect made, placed in the document's image bundle. A control takes the
// item of its class whose default image is the one its background element
// shows; in another state it shows that state's image of the same name,
// with the state's font colour and cursor.
var _RtNoColor = 0x1FFFFFFF;

// The style items of a document, or an empty list.
function _RtStyleItems(documentName) {
  var table = typeof gv_controlstyles == "object" && gv_controlstyles != null ? gv_controlstyles : null;
  if (table == null) return [];
  var wanted = String(documentName).toLowerCase();
  for (var name in table)
    if (name.toLowerCase() == wanted && table[name] instanceof Array) return table[name];
  return [];
}

// An RGB value (red in the high byte) as a CSS colour; "" for none.
function _RtRgbCss(value) {
  var v = Number(value);
  if (isNaN(v) || v == _RtNoColor) return "";
  return "#" + ("00000" + ((v >>> 0) & 0xFFFFFF).toString(16).toUpperCase()).slice(-6);
}

// The address inside a CSS url(...) value, without quotes; "" for none.
function _RtCssAddress(value) {
  var found = /url\(\s*(['"]?)(.*?)\1\s*\)/.exec(String(value || ""));
  return found ? found[2] : "";
}

// Two pixel numbers of a position text ("-12px -24px"), or null.
function _RtPixels(text) {
  var parts = String(text || "").replace(/^\s+|\s+$/g, "").split(/\s+/);
  if (parts.length != 2) return null;
  var x = parseFloat(parts[0]), y = parseFloat(parts[1]);
  return isNaN(x) || isNaN(y) ? null : [x, y];
}

// The file part of an address (after its last "/", before its query).
function _RtAddressFile(address) {
  var path = String(address).split("?")[0];
  return path.substr(path.lastIndexOf("/") + 1);
}

// The looks of a control in its document's style items: null when the
// control's background element shows no image of the document's bundle.
function _RtFindLooks(items, className, background) {
  var address = _RtCssAddress(background.style.backgroundImage);
  var shown = _RtPixels(background.style.backgroundPosition);
  if (address == "" || shown == null) return null;
  var file = _RtAddressFile(address).toLowerCase(), wanted = String(className).toLowerCase();
  var ofClass = function (item) {
    var name = String(item.name).toLowerCase();
    return name == wanted || name.substr(0, wanted.length + 1) == wanted + "_";
  };
  for (var i = 0; i < items.length; i++) {
    var item = items[i];
    if (item.state != "" || !ofClass(item) || !(item.images instanceof Array)) continue;
    for (var j = 0; j < item.images.length; j++) {
      var image = item.images[j], at = _RtPixels(image.position);
      if (image.slice != "" || String(image.bundle).toLowerCase() != file || at == null) continue;
      if (at[0] != shown[0] || at[1] != shown[1]) continue;
      var looks = { Background: background, Address: address, States: {} };
      for (var k = 0; k < items.length; k++) {
        var state = items[k];
        if (String(state.name).toLowerCase() != String(item.name).toLowerCase() || !(state.images instanceof Array))
          continue;
        for (var n = 0; n < state.images.length; n++)
          if (state.images[n].slice == "" && String(state.images[n].image).toLowerCase() ==
              String(image.image).toLowerCase())
            looks.States[state.state] = { Item: state, Image: state.images[n] };
      }
      return looks;
    }
  }
  return null;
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
  // Takes the looks of its states from the document's style items and
  // follows the mouse over its element; nothing without a background image
  // of the document's bundle.
  _RtBindLooks: function (documentName) {
    var element = this._Element();
    if (element == null || typeof document == "undefined") return;
    var background = document.getElementById(element.id + "Background");
    if (background == null || background.style == null) return;
    var looks = _RtFindLooks(_RtStyleItems(documentName), this.ClassName(), background);
    if (looks == null) return;
    looks.Element = element;
    looks.Fill = background.style.backgroundColor || "";
    looks.Color = element.style != null ? element.style.color : "";
    looks.Cursor = element.style != null ? element.style.cursor : "";
    this._looks = looks;
    var self = this, listen = function (name, run) {
      if (typeof element.addEventListener == "function") element.addEventListener(name, run);
      else element["on" + name] = run;
    };
    listen("mouseenter", function () { self._over = true; self._RtShowState(); });
    listen("mouseleave", function () { self._over = false; self._down = false; self._RtShowState(); });
    listen("mousedown", function () { self._down = true; self._RtShowState(); });
    listen("mouseup", function () { self._down = false; self._RtShowState(); });
    this._RtShowState();
  },
  // The run-time state the control is in: "Disabled", "MouseDown",
  // "MouseOver" or the default "".
  _RtState: function () {
    if (!this.Enabled) return "Disabled";
    if (this._down && this._over) return "MouseDown";
    return this._over ? "MouseOver" : "";
  },
  // Shows the look of the current state, or the default one for a state
  // the control's style does not define.
  _RtShowState: function () {
    var looks = this._looks;
    if (looks == null) return;
    var look = looks.States[this._RtState()] || looks.States[""];
    if (look == null) return;
    var image = look.Image, background = looks.Background.style, file = _RtAddressFile(looks.Address);
    var address = looks.Address;
    if (image.bundle != "") {
      var at = address.split("?")[0].lastIndexOf(file);
      address = address.substr(0, at) + image.bundle + address.substr(at + file.length);
    }
    background.backgroundImage = "url('" + address + "')";
    background.backgroundPosition = image.position;
    // A background the server gave the default image's colour takes the
    // state image's.
    var fill = _RtRgbCss(image.color);
    if (looks.Fill != "") background.backgroundColor = look.Item.state == "" || fill == "" ? looks.Fill : fill;
    var style = looks.Element.style;
    if (style == null) return;
    var color = _RtRgbCss(look.Item.fcolor);
    style.color = look.Item.state == "" || color == "" ? looks.Color : color;
    style.cursor = look.Item.state == "" || !look.Item.cursor ? looks.Cursor : look.Item.cursor;
  },
  Enabled: {
    get: function () { return this.FEnabled; },
    set: function (v) {
      this.FEnabled = !!v;
      if (this._looks != null) this._RtShowState();
    }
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
  this.FEnabled = true;
  this._looks = null;
  this._over = false;
  this._down = false;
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
