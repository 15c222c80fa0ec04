// The browser System unit's run-time library: TObject, the exceptions and
// the standard routines, under the names System.pas declares.

// The run-time library works the same under readable and obfuscated
// generated code: it calls only its own helpers, its classes carry the
// parent under both member names, and each class has its registration
// and creator functions under both prefixes ("Register_" or "j",
// "Create_" or "q").
function _RtVal(p) {
  if (p == null) return p;
  return p["v"] != void (0) ? p.v : p;
}
function _RtSetVal(p) {
  if (p == null) return p;
  return typeof p["v"] == "object" ? p.v : p;
}
function _RtIs(t, s) {
  while (t != null && t.zc != s) t = t.ParentClass ? t.ParentClass.prototype : null;
  return t != null;
}

// Classes of the run time are built as generated classes are: a prototype
// holding the class name (zb), the class function (zc) and the parent.
function _RtClass(name, ctor, parent, methods) {
  var p = parent ? new parent() : {};
  p.zb = name;
  p.zc = ctor;
  p.ParentClass = parent || null;
  p.zt3 = p.ParentClass;
  for (var m in methods) p[m] = methods[m];
  ctor.prototype = p;
}
// A run-time class with its registration and creator under both prefixes,
// its parent named. A member given as {get: ..., set: ...} becomes a
// property of the prototype; init sets up each new object's own state after
// the parent's. A class whose parent is not built yet (its file comes
// later) is built as soon as the parent is.
var _RtScope = (typeof globalThis != "undefined") ? globalThis : this;
var _RtPending;
function _RtReady(name) {
  var ctor = _RtScope[name];
  return typeof ctor == "function" && ctor.prototype != null && ctor.prototype.zb === name;
}
// Names that generated code writes with a "_" after them (the script's
// reserved words and the globals it relies on, the browser's Image among
// them), in lower case.
var _RtEscaped = {};
["arguments", "await", "catch", "console", "debugger", "default", "delete", "enum", "eval", "exceptobject",
  "export", "exports", "extends", "finally", "function", "globalthis", "image", "implements", "import", "infinity",
  "instanceof", "json", "let", "math", "module", "nan", "new", "null", "package", "private", "process", "protected",
  "public", "require", "return", "static", "super", "switch", "symbol", "this", "throw", "typeof", "undefined",
  "var", "void", "yield"].forEach(function (word) { _RtEscaped[word] = true; });
function _RtCallEscaped(escaped) {
  return function () { return this[escaped].apply(this, arguments); };
}
// A script control's declared properties from its set-up line: the names
// and the values, each list joined by a grave accent, kept by name as
// texts in the control's CustomProps.
function _RtKeepCustomProps(control, names, values) {
  var keys = String(names).split("`"), texts = String(values).split("`");
  for (var i = 0; i < keys.length; i++)
    if (keys[i] != "") control.CustomProps[keys[i]] = i < texts.length ? texts[i] : "";
}
function _RtDefine(name, parentName, members, init) {
  if (!_RtPending) _RtPending = [];
  if (!_RtReady(parentName)) {
    _RtPending.push([name, parentName, members, init]);
    return;
  }
  var ctor = _RtScope[name], parent = _RtScope[parentName];
  if (typeof ctor != "function") ctor = function () {};
  var methods = {}, accessors = {};
  for (var m in members) {
    var member = members[m];
    if (member != null && typeof member == "object") accessors[m] = member; else methods[m] = member;
  }
  // A method whose name generated code escapes lives under the escaped
  // name, where a generated class overrides it; the plain name calls it.
  for (var e in methods)
    if (_RtEscaped[e.toLowerCase()] && typeof methods[e] == "function") {
      methods[e + "_"] = methods[e];
      methods[e] = _RtCallEscaped(e + "_");
    }
  _RtClass(name, ctor, parent, methods);
  for (var a in accessors)
    Object.defineProperty(ctor.prototype, a, { get: accessors[a].get, set: accessors[a].set, configurable: true });
  if (typeof methods.Destroy == "function") ctor.prototype.zd = methods.Destroy;
  var creator = function (p) {
    if (p == void (0)) p = new ctor();
    p = _RtScope["Create_" + parentName](p);
    if (init) init.call(p);
    return p;
  };
  _RtScope[name] = ctor;
  _RtScope["Register_" + name] = _RtScope["j" + name] = function () {};
  _RtScope["Create_" + name] = _RtScope["q" + name] = creator;
  var waiting = _RtPending;
  _RtPending = [];
  for (var i = 0; i < waiting.length; i++) _RtDefine(waiting[i][0], waiting[i][1], waiting[i][2], waiting[i][3]);
  _RtRunWhen();
}
// Runs work as soon as its test passes: now, or after a later class or file
// has made what it needs.
var _RtWaiting;
function _RtWhen(test, work) {
  if (!_RtWaiting) _RtWaiting = [];
  _RtWaiting.push([test, work]);
  _RtRunWhen();
}
function _RtRunWhen() {
  if (!_RtWaiting) return;
  for (var i = 0; i < _RtWaiting.length; i++)
    if (_RtWaiting[i][0]()) {
      var work = _RtWaiting[i][1];
      _RtWaiting.splice(i--, 1);
      work();
    }
}
// Raises an exception of the class named, with the message.
function _RtRaise(className, message) {
  throw _RtScope["Create_" + className]().Create(message);
}

function TObject() {}
_RtClass("TObject", TObject, null, {
  Create: function () { return this; },
  Destroy: function () {},
  Free: function () { free(this); },
  AfterConstruction: function () {},
  BeforeDestruction: function () {},
  ClassName: function () { return this.zn || this.zb; },
  ClassNameIs: function (n) { return String(this.ClassName()).toLowerCase() == String(n).toLowerCase(); },
  InheritsFrom: function (c) { return _RtIs(this, c); },
  ToString: function () { return this.zn || this.zb; },
  ClassType: function () { return this.zc; },
  ClassParent: function () { return this.ParentClass; },
  NewInstance: function () { return new this.zc(); },
  Equals: function (obj) { return this === obj; },
  // A number of its own for each object, given at the first call.
  GetHashCode: function () {
    if (!Object.prototype.hasOwnProperty.call(this, "_hash"))
      Object.defineProperty(this, "_hash", { value: ++_RtHashes, enumerable: false });
    return this._hash;
  }
});
var _RtHashes = 0;
TObject.prototype.zd = TObject.prototype.Destroy;
function Register_TObject() {}
function Create_TObject(p) { if (p == void (0)) p = new TObject(); return p; }
// Where the script is not the page's (a module of node), its functions are
// no members of the global object: the classes built on TObject find it
// there.
_RtScope.TObject = TObject;
_RtScope.Register_TObject = _RtScope.jTObject = Register_TObject;
_RtScope.Create_TObject = _RtScope.qTObject = Create_TObject;

// Exceptions: the message and help context are properties over their
// fields.
_RtDefine("Exception", "TObject", {
  Create: function (m) { this.FMessage = String(m); return this; },
  CreateFmt: function (m, a) { return this.Create(Format(m, a)); },
  CreateHelp: function (m, h) { this.FHelpContext = h; return this.Create(m); },
  Message: { get: function () { return this.FMessage; }, set: function (v) { this.FMessage = v; } },
  HelpContext: { get: function () { return this.FHelpContext; }, set: function (v) { this.FHelpContext = v; } }
}, function () {
  this.FMessage = "";
  this.FHelpContext = 0;
});
// The exception classes System.pas declares, each under its parent.
[["EAbort", "Exception"], ["EConvertError", "Exception"], ["EExternal", "Exception"],
  ["EAccessViolation", "EExternal"], ["EIntError", "EExternal"], ["EDivByZero", "EIntError"],
  ["ERangeError", "EIntError"], ["EIntOverflow", "EIntError"], ["EMathError", "EExternal"],
  ["EInvalidOp", "EMathError"], ["EZeroDivide", "EMathError"], ["EOverflow", "EMathError"],
  ["EUnderflow", "EMathError"], ["EInvalidCast", "Exception"], ["EInvalidPointer", "Exception"],
  ["EOutOfMemory", "Exception"], ["EVariantError", "Exception"],
  ["EArgumentException", "Exception"], ["EArgumentOutOfRangeException", "EArgumentException"],
  ["ENotImplemented", "Exception"], ["ENotSupportedException", "Exception"]].forEach(function (entry) {
  _RtDefine(entry[0], entry[1], {});
});
_RtDefine("EInOutError", "Exception", {}, function () { this.ErrorCode = 0; });

// Interfaces count their references.
_RtDefine("TInterfacedObject", "TObject", {
  RefCount: { get: function () { return this.FRefCount; } }
}, function () { this.FRefCount = 0; });

// Serialisable objects: generated classes override Serialize and
// DeSerialize, and generated lists the item methods of TAbstractList.
_RtDefine("TSerializable", "TObject", {
  Create: function () { this.AutoInitialize(); return this; },
  AutoInitialize: function () {},
  AutoFinalize: function () {},
  Serialize: function (s) {},
  DeSerialize: function (s) {},
  TypeName: function () { return this.zn || this.zb; }
});
// Generated lists implement the abstract methods.
function _AbstractError() { _RtRaise("ENotImplemented", "Abstract method called"); }
_RtDefine("TAbstractList", "TSerializable", {
  Clear: _AbstractError,
  AddNewItem: _AbstractError,
  AddressOf: _AbstractError,
  Delete: _AbstractError,
  SerializeItem: _AbstractError,
  DeSerializeItem: _AbstractError,
  Count: _AbstractError,
  SetCount: _AbstractError,
  ObjectAt: function (index) { return _RtVal(this.AddressOf(index)); }
}, function () {
  this.MemberClass = null;
  this.MemberTypeName = "";
  this.FreeOnClear = false;
});

// The serialiser writes values into a tree of plain objects and arrays (the
// shape of JSON) and reads them back: each Write puts a member under its
// name into the object being written, each Read takes it from the object
// being read and leaves the variable as it is when the member is missing.
// Dates are numbers, or ISO texts with ISODates.
function _JsonDate(t) { return DateToStr(t); }
function _JsonTime(t) { return TimeToStr(t); }
function _JsonDateTime(t) { return DateToStr(t) + "T" + TimeToStr(t); }
function _JsonToDateTime(v) {
  if (typeof v == "number") return v;
  var text = String(v), m = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/.exec(text);
  if (m) return EncodeTime(+m[1], +m[2], +(m[3] || 0), 0);
  return StrToDateTime(text);
}
_RtDefine("TSerializer", "TSerializable", {
  _Has: function (name) { return this._data != null && Object.prototype.hasOwnProperty.call(this._data, name); },
  _Put: function (name, value) { this._data[name] = value; },
  _Read: function (name, variable, convert) {
    if (this._Has(name)) variable.v = convert(this._data[name]);
  },
  ReadString: function (n, v) { this._Read(n, v, function (x) { return x == null ? "" : String(x); }); },
  WriteString: function (n, value) { this._Put(n, String(value)); },
  ReadInteger: function (n, v) { this._Read(n, v, function (x) { return Math.trunc(Number(x)) | 0; }); },
  WriteInteger: function (n, value) { this._Put(n, value); },
  ReadInt64: function (n, v) { this._Read(n, v, function (x) { return Math.trunc(Number(x)); }); },
  WriteInt64: function (n, value) { this._Put(n, value); },
  ReadBoolean: function (n, v) { this._Read(n, v, function (x) { return x === true || x === "true" || x === 1; }); },
  WriteBoolean: function (n, value) { this._Put(n, !!value); },
  ReadFloat: function (n, v) { this._Read(n, v, Number); },
  WriteFloat: function (n, value) { this._Put(n, value); },
  ReadDouble: function (n, v) { this._Read(n, v, Number); },
  WriteDouble: function (n, value) { this._Put(n, value); },
  ReadCurrency: function (n, v) { this._Read(n, v, function (x) { return Math.round(Number(x) * 10000) / 10000; }); },
  WriteCurrency: function (n, value) { this._Put(n, Math.round(value * 10000) / 10000); },
  ReadDateTime: function (n, v) { this._Read(n, v, _JsonToDateTime); },
  WriteDateTime: function (n, value) { this._Put(n, this.ISODates ? _JsonDateTime(value) : value); },
  ReadDate: function (n, v) { this._Read(n, v, function (x) { return Math.floor(_JsonToDateTime(x)); }); },
  WriteDate: function (n, value) { this._Put(n, this.ISODates ? _JsonDate(value) : Math.floor(value)); },
  ReadTime: function (n, v) { this._Read(n, v, function (x) { var t = _JsonToDateTime(x); return t - Math.floor(t); }); },
  WriteTime: function (n, value) { this._Put(n, this.ISODates ? _JsonTime(value) : value - Math.floor(value)); },
  // An enumeration value as its name from the comma-separated names; read
  // back from the name (without regard to case) or the ordinal.
  ReadEnum: function (n, v, names) {
    this._Read(n, v, function (x) {
      if (typeof x == "number") return x;
      var list = String(names).split(",");
      for (var i = 0; i < list.length; i++)
        if (AnsiSameText(Trim(list[i]), x)) return i;
      return StrToInt(x);
    });
  },
  WriteEnum: function (n, value, names) {
    var list = String(names).split(",");
    this._Put(n, value >= 0 && value < list.length ? Trim(list[value]) : value);
  },
  // An object is a member object of its own; nil is null.
  _Nested: function (data, run) {
    var saved = this._data;
    this._data = data;
    try { run(); } finally { this._data = saved; }
  },
  ReadObject: function (n, obj) {
    var data = this._Has(n) ? this._data[n] : null, self = this;
    if (obj == null || data == null || typeof data != "object") return;
    this._Nested(data, function () { obj.DeSerialize(self); });
  },
  WriteObject: function (n, obj) {
    if (obj == null) { this._Put(n, null); return; }
    var data = {}, self = this;
    if (this.WriteTypes) data["@type"] = obj.TypeName();
    this._Nested(data, function () { obj.Serialize(self); });
    this._Put(n, data);
  },
  // A list is an array of its items, each written by the list itself.
  ReadList: function (n, list) {
    var items = this._Has(n) ? this._data[n] : null, self = this;
    if (list == null || !Array.isArray(items)) return;
    list.Clear();
    for (var i = 0; i < items.length; i++) {
      var index = list.AddNewItem();
      this._Nested({ item: items[i] }, function () { list.DeSerializeItem("item", index, self); });
    }
  },
  WriteList: function (n, list) {
    if (list == null) { this._Put(n, null); return; }
    var items = [], self = this;
    for (var i = 0; i < list.Count(); i++) {
      var holder = {};
      this._Nested(holder, function () { list.SerializeItem("item", i, self); });
      items.push(holder.item);
    }
    this._Put(n, items);
  },
  ReadEncodedArray: function (n, list) { this.ReadList(n, list); },
  WriteEncodedArray: function (n, list) { this.WriteList(n, list); },
  // A string list is an array of its lines.
  ReadStrings: function (n, strings) {
    var lines = this._Has(n) ? this._data[n] : null;
    if (strings == null || !Array.isArray(lines)) return;
    strings.Clear();
    for (var i = 0; i < lines.length; i++) strings.Add(lines[i] == null ? "" : String(lines[i]));
  },
  WriteStrings: function (n, strings) {
    if (strings == null) { this._Put(n, null); return; }
    var lines = [];
    for (var i = 0; i < strings.GetCount(); i++) lines.push(strings.Get(i));
    this._Put(n, lines);
  },
  // The whole tree as JSON text, and a tree read from JSON text.
  _ToJSON: function () { return JSON.stringify(this._data); },
  _FromJSON: function (text) { this._data = JSON.parse(text); }
}, function () {
  this.ISODates = false;
  this.PlainNames = false;
  this.WriteTypes = false;
  this._data = {};
});

var MaxInt = 2147483647;
var MaxLongInt = 2147483647;
var LineEnding = "\n";

// A module's script has run: a browser-only programme's scripts (its main
// script, theme and locale scripts) end with this call.
function _ModuleLoadCallBack(name) {
  if (typeof _lddmods != "undefined") _lddmods[name] = true;
}
function free(o) {
  if (o == null) return;
  if (typeof o.zd == "function") o.zd();
}
function FreeAndNil(o) { var x = _RtVal(o); if (o != null && o.v !== void (0)) o.v = null; free(x); }
// A method pointer is assigned when it holds an object.
function Assigned(p) {
  p = _RtVal(p);
  if (p != null && typeof p == "object" && "_o" in p) return p._o != null;
  return p != null;
}
// New elements are zeros, written in one step: growing by one element at a
// time costs a reallocation now and then and keeps the array from being
// laid out once for its final length.
function setlength(a, n) {
  var old = a.length;
  a.length = n;
  if (old < n) a.fill(0, old, n);
}

// Console output: Write gathers a line, WriteLn hands it to console.log.
var _outbuf = "";
// A real as fpc writes it: a blank or the sign, the digits in exponent
// form, the exponent with its sign and a fixed number of digits (a double:
// 16 decimals and 3 exponent digits; a single: 9 and 2).
function _FloatText(v, decimals, exponentDigits) {
  v = _RtVal(v);
  if (decimals === void (0)) { decimals = 16; exponentDigits = 3; }
  var t = v.toExponential(decimals).split("e");
  var e = parseInt(t[1], 10);
  var digits = String(Math.abs(e));
  while (digits.length < exponentDigits) digits = "0" + digits;
  return (v < 0 || (v == 0 && 1 / v < 0) ? "" : " ") + t[0] + "E" + (e < 0 ? "-" : "+") + digits;
}
function _Text(v) {
  v = _RtVal(v);
  if (typeof v == "boolean") return v ? "TRUE" : "FALSE";
  if (typeof v == "number" && !Number.isInteger(v)) return _FloatText(v);
  if (v == null) return "";
  return String(v);
}
function Write() { for (var i = 0; i < arguments.length; i++) _outbuf += _Text(arguments[i]); }
function WriteLn() {
  Write.apply(null, arguments);
  console.log(_outbuf);
  _outbuf = "";
}

// Ordinals
function Inc(x, n) { x.v += (n === void (0) ? 1 : n); }
function Dec(x, n) { x.v -= (n === void (0) ? 1 : n); }
function Ord(x) {
  // Characters and numbers come as they are, never in a wrapper.
  if (typeof x == "string") return x.charCodeAt(0);
  if (typeof x == "number") return x;
  x = _RtVal(x);
  if (typeof x == "string") return x.charCodeAt(0);
  if (typeof x == "boolean") return x ? 1 : 0;
  return x;
}
function Chr(n) { return String.fromCharCode(n); }
function Odd(n) { return (n % 2) != 0; }
function Succ(n) { return typeof n == "string" ? String.fromCharCode(n.charCodeAt(0) + 1) : n + 1; }
function Pred(n) { return typeof n == "string" ? String.fromCharCode(n.charCodeAt(0) - 1) : n - 1; }
function SizeOf(x) { return 4; }

// Sets
function Include(s, e) { s = _RtSetVal(s); s[e] = 1; }
function Exclude(s, e) { s = _RtSetVal(s); delete s[e]; }

// Strings and arrays; string positions count from 1.
function Length(s) { s = _RtVal(s); return s == null ? 0 : s.length; }
// An array of arrays with a length per dimension (d, from dimension k on);
// the elements already there are kept, new ones are zeros.
function _SetLengths(a, d, k) {
  var n = d[k] > 0 ? d[k] : 0, l = a == null ? 0 : a.length, r = new Array(n), i;
  for (i = 0; i < n; i++)
    r[i] = k + 1 < d.length ? _SetLengths(i < l ? a[i] : null, d, k + 1) : (i < l ? a[i] : 0);
  return r;
}
function SetLength(s, n) {
  if (arguments.length > 2) {
    s.v = _SetLengths(_RtVal(s), Array.prototype.slice.call(arguments, 1), 0);
    return;
  }
  var value = _RtVal(s);
  if (typeof value == "string" || value == null) {
    value = value || "";
    s.v = value.length >= n ? value.substr(0, n) : value + new Array(n - value.length + 1).join(" ");
  } else {
    setlength(value, n);
  }
}
function Copy(s, i, n) {
  if (i < 1) i = 1;
  if (n < 0) n = 0;
  return String(s).substr(i - 1, n);
}
function Pos(sub, s, offset) {
  if (offset === void (0)) offset = 1;
  if (String(sub) == "" || offset < 1) return 0;
  return String(s).indexOf(sub, offset - 1) + 1;
}
function Insert(source, s, i) {
  var t = s.v;
  if (i < 1) i = 1;
  s.v = t.substr(0, i - 1) + source + t.substr(i - 1);
}
function Delete(s, i, n) {
  var t = s.v;
  if (i < 1 || i > t.length || n <= 0) return;
  s.v = t.substr(0, i - 1) + t.substr(i - 1 + n);
}
var Delete_ = Delete;
function _SetChar(s, i, c) { return s.substr(0, i - 1) + c + s.substr(i); }
function UpCase(c) { return c.toUpperCase(); }
function StringOfChar(c, n) { return n > 0 ? new Array(n + 1).join(c) : ""; }
function Str(x, s) {
  // Integers, the common case, need neither the general text nor the
  // pattern.
  if (typeof x == "number" && Number.isInteger(x)) s.v = String(x);
  else s.v = _Text(x).replace(/^ /, "");
}
// Code is 0, or the position of the first character that does not belong
// to the number (leading blanks are passed over); the variable keeps its
// value then.
function Val(s, v, code) {
  var t = String(s), start = /^[ \t]*/.exec(t)[0].length;
  var m = /^[+-]?(\$[0-9a-fA-F]+|\d+(\.\d+)?([eE][+-]?\d+)?)/.exec(t.substr(start));
  if (!m || start + m[0].length < t.length) {
    code.v = start + (m ? m[0].length : 0) + 1;
    return;
  }
  var number = m[0].replace(/^([+-]?)\$(.*)$/, function (all, sign, hex) { return sign + String(parseInt(hex, 16)); });
  v.v = Number(number);
  code.v = 0;
}

// Numbers
function Abs(x) { return Math.abs(x); }
function Sqr(x) { return x * x; }
function Sqrt(x) { return Math.sqrt(x); }
// Halves go to the even neighbour.
function Round(x) {
  var r = Math.round(x);
  if (Math.abs(x % 1) == 0.5 && r % 2 != 0) r -= 1;
  return r;
}
function Trunc(x) { return Math.trunc(x); }
function Int(x) { return Math.trunc(x); }
function Frac(x) { return x - Math.trunc(x); }
function Exp(x) { return Math.exp(x); }
function Ln(x) { return Math.log(x); }
function Sin(x) { return Math.sin(x); }
function Cos(x) { return Math.cos(x); }
function ArcTan(x) { return Math.atan(x); }
function Pi() { return Math.PI; }
function Random(n) { return n === void (0) ? Math.random() : Math.floor(Math.random() * n); }
function Randomize() {}

// Conversions
function IntToStr(n) { return String(n); }
function IntToHex(n, digits) {
  var t = (n < 0 ? (n >>> 0) : n).toString(16).toUpperCase();
  while (t.length < digits) t = "0" + t;
  return t;
}
function _ConvertError(s) {
  return Create_EConvertError().Create("\"" + s + "\" is an invalid integer");
}
// No blanks around the digits, as fpc's StrToInt.
function StrToInt(s) {
  var t = String(s);
  if (!/^[-+]?(\d+|\$[0-9a-fA-F]+)$/.test(t)) throw _ConvertError(s);
  return t.indexOf("$") >= 0 ? parseInt(t.replace("$", ""), 16) * (t[0] == "-" ? -1 : 1) : parseInt(t, 10);
}
function StrToInt64(s) { return StrToInt(s); }
function StrToIntDef(s, d) { try { return StrToInt(s); } catch (e) { return d; } }
function TryStrToInt(s, v) { try { v.v = StrToInt(s); return true; } catch (e) { return false; } }
function StrToFloat(s) {
  var n = Number(String(s).trim());
  if (String(s).trim() == "" || isNaN(n)) throw Create_EConvertError().Create("\"" + s + "\" is an invalid float");
  return n;
}
function StrToFloatDef(s, d) { try { return StrToFloat(s); } catch (e) { return d; } }
function TryStrToFloat(s, v) { try { v.v = StrToFloat(s); return true; } catch (e) { return false; } }
function BoolToStr(b, strs) { return strs ? (b ? "True" : "False") : (b ? "-1" : "0"); }
function StrToBool(s) {
  var t = String(s).trim().toLowerCase();
  if (t == "true" || t == "-1" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  throw Create_EConvertError().Create("\"" + s + "\" is not a valid boolean value");
}
// A real in general form with that many significant digits: plain digits,
// or the exponent form (no leading zeros, sign only when negative) when the
// exponent reaches the precision or falls below -5, as fpc writes it.
function _GeneralText(x, precision) {
  x = Number(x);
  if (isNaN(x)) return "Nan";
  if (!isFinite(x)) return x > 0 ? "+Inf" : "-Inf";
  if (x == 0) return "0";
  precision = Math.min(Math.max(precision, 1), 18);
  var parts = Math.abs(x).toExponential(precision - 1).split("e");
  var e = parseInt(parts[1], 10), digits = parts[0].replace(".", "").replace(/0+$/, "");
  var sign = x < 0 ? "-" : "";
  if (e >= precision || e < -5)
    return sign + digits.charAt(0) + (digits.length > 1 ? "." + digits.substr(1) : "") + "E" + (e < 0 ? "-" : "") +
      Math.abs(e);
  if (e < 0) return sign + "0." + new Array(-e).join("0") + digits;
  var whole = digits.substr(0, e + 1), fraction = digits.substr(e + 1);
  while (whole.length < e + 1) whole += "0";
  return sign + whole + (fraction ? "." + fraction : "");
}
// d.dddE+ddd: that many significant digits and at least that many exponent
// digits.
function _ExponentText(x, precision, exponentDigits) {
  var parts = Number(x).toExponential(Math.min(Math.max(precision, 1), 18) - 1).split("e");
  var e = parseInt(parts[1], 10), digits = String(Math.abs(e));
  while (digits.length < exponentDigits) digits = "0" + digits;
  return parts[0] + "E" + (e < 0 ? "-" : "+") + digits;
}
function _Thousands(digits) { return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ","); }
// Fixed decimals, with a thousands separator when asked; a value that
// rounds to zero keeps no minus sign.
function _FixedText(x, decimals, thousands) {
  var t = Math.abs(x).toFixed(Math.min(Math.max(decimals, 0), 18)), sign = "";
  if (x < 0 && /[1-9]/.test(t)) sign = "-";
  var parts = t.split(".");
  if (thousands) parts[0] = _Thousands(parts[0]);
  return sign + parts.join(".");
}
function FloatToStr(x) { return _GeneralText(x, 15); }
// ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency, in the order of
// TFloatFormat; the general form gives way to the exponent form when the
// whole digits exceed the precision.
function FloatToStrF(x, format, precision, digits) {
  switch (format) {
    case 1: return _ExponentText(x, precision, Math.max(digits, 0));
    case 2: return Math.abs(x) >= Math.pow(10, precision) ? _ExponentText(x, precision, 0) : _FixedText(x, digits, false);
    case 3:
    case 4: return _FixedText(x, digits, true);
    default: return _GeneralText(x, precision);
  }
}
function CurrToStr(x) { return _GeneralText(Math.round(x * 10000) / 10000, 19); }

// Format: %[index:][-][width][.precision]type of the types d, u, e, f, g, n,
// m, p, s and x; "*" takes the width or precision from the arguments. As
// fpc, %e has 17 digits unless told.
function _FormatError(fmt) {
  return Create_EConvertError().Create("Format \"" + fmt + "\" invalid or incompatible with argument");
}
function Format(fmt, args) {
  var text = String(fmt), next = 0;
  args = _RtVal(args) || [];
  return text.replace(/%(?:(\d+|\*):)?(-)?(\d+|\*)?(?:\.(\d+|\*))?(.)/g,
    function (all, index, left, width, precision, kind) {
      if (kind == "%" && index === void (0) && !left && width === void (0) && precision === void (0)) return "%";
      var take = function () {
        if (next >= args.length) throw _FormatError(text);
        return _RtVal(args[next++]);
      };
      if (index !== void (0)) next = index == "*" ? take() : Number(index);
      if (width == "*") width = take();
      if (precision == "*") precision = take();
      width = width === void (0) ? 0 : Number(width);
      var hasPrecision = precision !== void (0);
      precision = hasPrecision ? Number(precision) : 0;
      var v = take(), t;
      var integer = function () {
        if (typeof v != "number" || !Number.isInteger(v)) throw _FormatError(text);
      };
      var number = function () {
        if (typeof v != "number") throw _FormatError(text);
      };
      switch (kind.toLowerCase()) {
        case "d":
        case "u":
          integer();
          t = String(Math.abs(kind.toLowerCase() == "u" && v < 0 ? v + 4294967296 : v));
          while (t.length < precision) t = "0" + t;
          if (v < 0 && kind.toLowerCase() == "d") t = "-" + t;
          break;
        case "e": number(); t = _ExponentText(v, hasPrecision ? precision : 17, 3); break;
        case "f": number(); t = _FixedText(v, hasPrecision ? precision : 2, false); break;
        case "g": number(); t = _GeneralText(v, hasPrecision ? precision : 15); break;
        case "n": number(); t = _FixedText(v, hasPrecision ? precision : 2, true); break;
        case "m": number(); t = "$" + _FixedText(v, hasPrecision ? precision : 2, true); break;
        case "x": integer(); t = IntToHex(v, precision); break;
        case "p": t = IntToHex(0, 8); break;
        case "s":
          t = typeof v == "string" ? v : (typeof v == "boolean" ? (v ? "True" : "False") : null);
          if (t === null) throw _FormatError(text);
          if (hasPrecision) t = t.substr(0, precision);
          break;
        default:
          throw _FormatError(text);
      }
      while (t.length < width) t = left ? t + " " : " " + t;
      return t;
    });
}

// FormatFloat: up to three sections (positive;negative;zero) of "0" and
// "#" digit places, "." and "," (thousands), an exponent "E+00"/"E-00",
// and literal text (also in quotes) before and after the digits.
function _FormatSections(fmt) {
  var sections = [""], quote = "";
  for (var i = 0; i < fmt.length; i++) {
    var c = fmt.charAt(i);
    if (quote) {
      if (c == quote) quote = "";
    } else if (c == "\"" || c == "'") {
      quote = c;
    } else if (c == ";") {
      sections.push("");
      continue;
    }
    sections[sections.length - 1] += c;
  }
  return sections;
}
function _FormatSection(section, x) {
  // Literal text and the digit places, in order.
  var before = "", after = "", places = "", i = 0, seenPlace = false, quote = "";
  while (i < section.length) {
    var c = section.charAt(i);
    if (quote) {
      if (c == quote) quote = ""; else if (seenPlace) after += c; else before += c;
      i++;
      continue;
    }
    if (c == "\"" || c == "'") {
      quote = c;
      i++;
      continue;
    }
    var exponent = /^[eE][+-]0+/.exec(section.substr(i));
    if (seenPlace && exponent && after == "") {
      places += exponent[0];
      i += exponent[0].length;
      continue;
    }
    if ((c == "0" || c == "#" || c == "." || c == ",") && after == "") {
      places += c;
      seenPlace = true;
    } else if (seenPlace) {
      after += c;
    } else {
      before += c;
    }
    i++;
  }
  var exponentPart = /[eE][+-]0+$/.exec(places), exponentText = "";
  if (exponentPart) places = places.substr(0, places.length - exponentPart[0].length);
  var dot = places.indexOf("."), whole = dot < 0 ? places : places.substr(0, dot);
  var fraction = dot < 0 ? "" : places.substr(dot + 1).replace(/,/g, "");
  var thousands = whole.indexOf(",") >= 0;
  whole = whole.replace(/,/g, "");
  var minWhole = whole.indexOf("0") < 0 ? 0 : whole.length - whole.indexOf("0");
  var minFraction = /^0*/.exec(fraction)[0].length, maxFraction = fraction.length;
  var value = Math.abs(x);
  if (exponentPart) {
    var e = 0, wholePlaces = Math.max(whole.length, 1);
    if (value != 0) {
      e = Math.floor(Math.log10(value)) - (wholePlaces - 1);
      value = value / Math.pow(10, e);
      if (Number(value.toFixed(maxFraction)) >= Math.pow(10, wholePlaces)) {
        e++;
        value /= 10;
      }
    }
    var digits = String(Math.abs(e));
    while (digits.length < exponentPart[0].length - 2) digits = "0" + digits;
    exponentText = exponentPart[0].charAt(0) + (e < 0 ? "-" : (exponentPart[0].charAt(1) == "+" ? "+" : "")) + digits;
  }
  var t = value.toFixed(maxFraction).split("."), w = t[0], f = t.length > 1 ? t[1] : "";
  while (f.length > minFraction && f.charAt(f.length - 1) == "0") f = f.substr(0, f.length - 1);
  if (w == "0" && minWhole == 0) w = "";
  while (w.length < minWhole) w = "0" + w;
  if (thousands) w = _Thousands(w);
  return before + w + (f ? "." + f : "") + exponentText + after;
}
function FormatFloat(fmt, x) {
  var sections = _FormatSections(String(fmt)), value = Number(x);
  if (sections.length == 1 && sections[0] == "") return FloatToStr(value);
  var section = sections[0], sign = "";
  if (value < 0 && sections.length > 1 && sections[1] != "") section = sections[1];
  else if (value < 0) sign = "-";
  if (value == 0 && sections.length > 2 && sections[2] != "") return _FormatSection(sections[2], value);
  // A negative value keeps its sign also where it rounds to zero.
  return sign + _FormatSection(section, value);
}
function StrToCurr(s) { return Math.round(StrToFloat(s) * 10000) / 10000; }
function UIntToStr(n) { return String(n); }

// String operations
function Trim(s) { return String(s).replace(/^[\x00-\x20]+|[\x00-\x20]+$/g, ""); }
function TrimLeft(s) { return String(s).replace(/^[\x00-\x20]+/, ""); }
function TrimRight(s) { return String(s).replace(/[\x00-\x20]+$/, ""); }
function UpperCase(s) { return String(s).replace(/[a-z]+/g, function (t) { return t.toUpperCase(); }); }
function LowerCase(s) { return String(s).replace(/[A-Z]+/g, function (t) { return t.toLowerCase(); }); }
function CompareStr(a, b) { return a < b ? -1 : (a > b ? 1 : 0); }
function CompareText(a, b) { return CompareStr(UpperCase(a), UpperCase(b)); }
function SameText(a, b) { return CompareText(a, b) == 0; }
function AnsiUpperCase(s) { return String(s).toUpperCase(); }
function AnsiLowerCase(s) { return String(s).toLowerCase(); }
function AnsiCompareStr(a, b) { var c = String(a).localeCompare(String(b)); return c < 0 ? -1 : (c > 0 ? 1 : 0); }
function AnsiCompareText(a, b) { return AnsiCompareStr(AnsiUpperCase(a), AnsiUpperCase(b)); }
function AnsiSameText(a, b) { return AnsiCompareText(a, b) == 0; }
function AnsiPos(sub, s) { return String(s).indexOf(sub) + 1; }
// The position of the last character of s that is one of the delimiters, or 0.
function LastDelimiter(delimiters, s) {
  var t = String(s);
  for (var i = t.length - 1; i >= 0; i--)
    if (String(delimiters).indexOf(t.charAt(i)) >= 0) return i + 1;
  return 0;
}
function QuotedStr(s) { return "'" + String(s).replace(/'/g, "''") + "'"; }
function StringReplace(s, oldPattern, newPattern, flags) {
  flags = _RtSetVal(flags) || {};
  var all = flags[0] == 1, ignore = flags[1] == 1;
  var source = String(s), find = ignore ? source.toLowerCase() : source;
  var pattern = ignore ? String(oldPattern).toLowerCase() : String(oldPattern);
  if (pattern == "") return source;
  var out = "", from = 0, at;
  while ((at = find.indexOf(pattern, from)) >= 0) {
    out += source.substring(from, at) + newPattern;
    from = at + pattern.length;
    if (!all) break;
  }
  return out + source.substring(from);
}
function IsValidIdent(s) { return /^[A-Za-z_][A-Za-z0-9_]*$/.test(s); }

// Dates and times: days since 1899-12-30, local time.
function _ToDateTime(d) {
  return (d.getTime() - d.getTimezoneOffset() * 60000) / 86400000 + 25569;
}
function Now() { return _ToDateTime(new Date()); }
function Time() { var t = Now(); return t - Math.floor(t); }
// Today, for generated code that writes the routine Date under its escaped
// name (the script's own Date is the date class).
function Date_() { return Math.floor(Now()); }
function _DaysInMonth(y, m) {
  return m == 2 ? (IsLeapYear(y) ? 29 : 28) : [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
}
// Years below 100 are years of the first century, not of the 1900s.
function EncodeDate(y, m, d) {
  if (!(y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= _DaysInMonth(y, m)))
    throw Create_EConvertError().Create("Invalid argument to date encode");
  var x = new Date(0);
  x.setUTCFullYear(y, m - 1, d);
  return x.getTime() / 86400000 + 25569;
}
function EncodeTime(h, m, s, ms) { return (((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000; }
function DayOfWeek(dt) { return ((Math.floor(dt) - 1) % 7 + 7) % 7 + 1; }
// The day is the whole part; the time of day is the fraction's size, also
// before 1899-12-30 where the value is negative.
function _FromDateTime(t) {
  var day = Math.trunc(t);
  return new Date((day - 25569) * 86400000 + Math.round(Math.abs(t - day) * 86400000));
}
function _Pad(n, width) { var s = String(n); while (s.length < width) s = "0" + s; return s; }
function DecodeDate(t, y, m, d) {
  var x = _FromDateTime(t);
  y.v = x.getUTCFullYear(); m.v = x.getUTCMonth() + 1; d.v = x.getUTCDate();
}
function DecodeTime(t, h, m, s, ms) {
  var total = Math.round(Math.abs(t - Math.trunc(t)) * 86400000);
  h.v = Math.floor(total / 3600000); m.v = Math.floor(total / 60000) % 60;
  s.v = Math.floor(total / 1000) % 60; ms.v = total % 1000;
}
// Dates as year-month-day and times as hours:minutes:seconds.
function DateToStr(t) {
  var x = _FromDateTime(t);
  return _Pad(x.getUTCFullYear(), 4) + "-" + _Pad(x.getUTCMonth() + 1, 2) + "-" + _Pad(x.getUTCDate(), 2);
}
function TimeToStr(t) {
  var x = _FromDateTime(t);
  return _Pad(x.getUTCHours(), 2) + ":" + _Pad(x.getUTCMinutes(), 2) + ":" + _Pad(x.getUTCSeconds(), 2);
}
function DateTimeToStr(t) { return DateToStr(t) + " " + TimeToStr(t); }
function StrToDateTime(s) {
  var m = /^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$/.exec(String(s));
  if (!m) throw Create_EConvertError().Create("\"" + s + "\" is not a valid date");
  return EncodeDate(+m[1], +m[2], +m[3]) + EncodeTime(+(m[4] || 0), +(m[5] || 0), +(m[6] || 0), 0);
}
function StrToDate(s) { return Math.floor(StrToDateTime(s)); }
function StrToDateDef(s, d) { try { return StrToDate(s); } catch (e) { return d; } }
function TryStrToDate(s, v) { try { v.v = StrToDate(s); return true; } catch (e) { return false; } }
function IsLeapYear(y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The same day of a month that many months on, or that month's last day.
function IncMonth(t, months) {
  if (months === void (0)) months = 1;
  var x = _FromDateTime(t), y = x.getUTCFullYear(), m = x.getUTCMonth() + months, d = x.getUTCDate();
  y += Math.floor(m / 12); m = ((m % 12) + 12) % 12;
  var day = EncodeDate(y, m + 1, Math.min(d, _DaysInMonth(y, m + 1))), time = Math.abs(t - Math.trunc(t));
  return day >= 0 ? day + time : day - time;
}
// FormatDateTime: y, yy, yyyy; m, mm, mmm, mmmm (minutes right after an
// hour); d, dd, ddd, dddd; h, hh; n, nn; s, ss; z, zzz; am/pm and a/p (a
// twelve-hour clock); c (the date, and the time when there is one); "/"
// and ":" the separators; quoted text as it stands.
var _MonthNames = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
  "October", "November", "December"];
var _DayNames = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
function FormatDateTime(fmt, t) {
  var x = _FromDateTime(t), text = String(fmt), tokens = [], i = 0;
  while (i < text.length) {
    var c = text.charAt(i), rest = text.substr(i);
    var m = /^("[^"]*"?|'[^']*'?)/.exec(rest) || /^(am\/pm|a\/p|ampm)/i.exec(rest) ||
      /^(y+|m+|d+|h+|n+|s+|z+)/i.exec(rest);
    var token = m ? m[0] : c;
    tokens.push(token);
    i += token.length;
  }
  var twelve = tokens.some(function (k) { return /^(am\/pm|a\/p|ampm)$/i.test(k); });
  var hours = x.getUTCHours(), out = "", afterHour = false;
  for (var k = 0; k < tokens.length; k++) {
    var token = tokens[k], lower = token.toLowerCase(), kind = lower.charAt(0), n = token.length;
    if (kind == "\"" || kind == "'") {
      out += token.substr(1, token.length - (token.charAt(token.length - 1) == kind && n > 1 ? 2 : 1));
      continue;
    }
    if (/^(am\/pm|a\/p|ampm)$/.test(lower)) {
      var pm = hours >= 12;
      out += lower == "a/p" ? (pm ? "p" : "a") : (pm ? "PM" : "AM");
      if (token.charAt(0) == "a" && lower != "a/p" && lower != "ampm") out = out.substr(0, out.length - 2) +
        (pm ? "pm" : "am");
      continue;
    }
    switch (kind) {
      case "y":
        out += n <= 2 ? _Pad(x.getUTCFullYear() % 100, 2) : _Pad(x.getUTCFullYear(), 4);
        break;
      case "m":
        if (afterHour && n <= 2) out += n == 2 ? _Pad(x.getUTCMinutes(), 2) : x.getUTCMinutes();
        else if (n >= 4) out += _MonthNames[x.getUTCMonth()];
        else if (n == 3) out += _MonthNames[x.getUTCMonth()].substr(0, 3);
        else out += n == 2 ? _Pad(x.getUTCMonth() + 1, 2) : x.getUTCMonth() + 1;
        break;
      case "d":
        if (n >= 4) out += _DayNames[x.getUTCDay()];
        else if (n == 3) out += _DayNames[x.getUTCDay()].substr(0, 3);
        else out += n == 2 ? _Pad(x.getUTCDate(), 2) : x.getUTCDate();
        break;
      case "h": {
        var h = twelve ? (hours % 12 == 0 ? 12 : hours % 12) : hours;
        out += n >= 2 ? _Pad(h, 2) : h;
        break;
      }
      case "n": out += n >= 2 ? _Pad(x.getUTCMinutes(), 2) : x.getUTCMinutes(); break;
      case "s": out += n >= 2 ? _Pad(x.getUTCSeconds(), 2) : x.getUTCSeconds(); break;
      case "z": out += n >= 3 ? _Pad(x.getUTCMilliseconds(), 3) : x.getUTCMilliseconds(); break;
      case "c": out += t == Math.trunc(t) ? DateToStr(t) : DateTimeToStr(t); break;
      case "/": out += "-"; break;
      default: out += token;
    }
    if (kind == "h") afterHour = true;
    else if (kind != ":" && kind != " " && !(kind == "m" && afterHour)) afterHour = false;
  }
  return out;
}

// A plain object of the script and an array are the script's own; an
// array also answers Length.
var TJObject = Object;
var TArray = Array;
if (!Array.prototype.Length)
  Object.defineProperty(Array.prototype, "Length", {
    value: function () { return this.length; }, writable: true, configurable: true, enumerable: false
  });

// The other dialects' names of TObject and of the exceptions name the same
// classes.
[["object", "TObject"], ["ArgumentException", "EArgumentException"],
  ["ArgumentOutOfRangeException", "EArgumentOutOfRangeException"], ["FormatException", "EConvertError"],
  ["DivideByZeroException", "EDivByZero"], ["OverflowException", "EIntOverflow"],
  ["IndexOutOfRangeException", "ERangeError"], ["InvalidCastException", "EInvalidCast"],
  ["OutOfMemoryException", "EOutOfMemory"], ["NotImplementedException", "ENotImplemented"],
  ["NotSupportedException", "ENotSupportedException"], ["RuntimeException", "Exception"],
  ["IllegalArgumentException", "EArgumentException"], ["NumberFormatException", "EConvertError"],
  ["ArithmeticException", "EIntError"], ["IndexOutOfBoundsException", "ERangeError"],
  ["ClassCastException", "EInvalidCast"], ["UnsupportedOperationException", "ENotSupportedException"]
].forEach(function (alias) {
  var prefixes = ["", "Register_", "j", "Create_", "q"];
  for (var i = 0; i < prefixes.length; i++) _RtScope[prefixes[i] + alias[0]] = _RtScope[prefixes[i] + alias[1]];
});
