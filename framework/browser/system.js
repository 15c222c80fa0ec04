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
  ToString: function () { return this.zb; }
});
TObject.prototype.zd = TObject.prototype.Destroy;
function Register_TObject() {}
function Create_TObject(p) { if (p == void (0)) p = new TObject(); return p; }

function Exception() {}
_RtClass("Exception", Exception, TObject, {
  Create: function (m) { this.Message = m; this.FMessage = m; return this; },
  CreateFmt: function (m, a) { return this.Create(Format(m, a)); },
  CreateHelp: function (m, h) { this.HelpContext = h; return this.Create(m); }
});
function Register_Exception() {}
function Create_Exception(p) {
  if (p == void (0)) p = new Exception();
  p.Message = ""; p.FMessage = ""; p.HelpContext = 0;
  return p;
}
// The exception classes System.pas declares, each with its creator.
(function () {
  var tree = [["EAbort", "Exception"], ["EConvertError", "Exception"], ["EExternal", "Exception"],
    ["EAccessViolation", "EExternal"], ["EIntError", "EExternal"], ["EDivByZero", "EIntError"],
    ["ERangeError", "EIntError"], ["EIntOverflow", "EIntError"], ["EMathError", "EExternal"],
    ["EInvalidOp", "EMathError"], ["EZeroDivide", "EMathError"], ["EOverflow", "EMathError"],
    ["EUnderflow", "EMathError"], ["EInvalidCast", "Exception"], ["EInvalidPointer", "Exception"],
    ["EOutOfMemory", "Exception"], ["EInOutError", "Exception"], ["EVariantError", "Exception"],
    ["EArgumentException", "Exception"], ["EArgumentOutOfRangeException", "EArgumentException"],
    ["ENotImplemented", "Exception"], ["ENotSupportedException", "Exception"]];
  var scope = (typeof globalThis != "undefined") ? globalThis : this;
  var made = { Exception: Exception }, creators = { Exception: Create_Exception };
  tree.forEach(function (entry) {
    var ctor = function () {};
    var parentCreator = creators[entry[1]];
    var creator = function (p) {
      if (p == void (0)) p = new ctor();
      return parentCreator(p);
    };
    _RtClass(entry[0], ctor, made[entry[1]], {});
    made[entry[0]] = ctor;
    creators[entry[0]] = creator;
    scope[entry[0]] = ctor;
    scope["Register_" + entry[0]] = scope["j" + entry[0]] = function () {};
    scope["Create_" + entry[0]] = scope["q" + entry[0]] = creator;
  });
})();

// The serialisable bases: their members come with the serialiser.
function TInterfacedObject() {}
_RtClass("TInterfacedObject", TInterfacedObject, TObject, {});
function TSerializable() {}
_RtClass("TSerializable", TSerializable, TObject, {
  AutoInitialize: function () {},
  AutoFinalize: function () {},
  TypeName: function () { return this.zb; }
});
function TAbstractList() {}
_RtClass("TAbstractList", TAbstractList, TSerializable, {});
function TSerializer() {}
_RtClass("TSerializer", TSerializer, TSerializable, {});
function Register_TInterfacedObject() {}
function Register_TSerializable() {}
function Register_TAbstractList() {}
function Register_TSerializer() {}
function Create_TInterfacedObject(p) { return Create_TObject(p == void (0) ? new TInterfacedObject() : p); }
function Create_TSerializable(p) { return Create_TObject(p == void (0) ? new TSerializable() : p); }
function Create_TAbstractList(p) { return Create_TSerializable(p == void (0) ? new TAbstractList() : p); }
function Create_TSerializer(p) { return Create_TSerializable(p == void (0) ? new TSerializer() : p); }

var jTObject = Register_TObject, qTObject = Create_TObject;
var jException = Register_Exception, qException = Create_Exception;
var jTInterfacedObject = Register_TInterfacedObject, qTInterfacedObject = Create_TInterfacedObject;
var jTSerializable = Register_TSerializable, qTSerializable = Create_TSerializable;
var jTAbstractList = Register_TAbstractList, qTAbstractList = Create_TAbstractList;
var jTSerializer = Register_TSerializer, qTSerializer = Create_TSerializer;

var MaxInt = 2147483647;
var MaxLongInt = 2147483647;
var LineEnding = "\n";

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
function setlength(a, n) {
  if (a.length > n) a.length = n;
  while (a.length < n) a.push(0);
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
function SetLength(s, n) {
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
function Str(x, s) { s.v = _Text(x).replace(/^ /, ""); }
function Val(s, v, code) {
  var n = Number(String(s).trim());
  if (String(s).trim() == "" || isNaN(n)) { code.v = 1; return; }
  v.v = n; code.v = 0;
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
function FloatToStr(x) { return String(x); }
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
// %d, %s, %x and %% with their width; enough for messages.
function Format(fmt, args) {
  var i = 0;
  args = _RtVal(args) || [];
  return String(fmt).replace(/%(-?)(\d*)([dsxu%])/gi, function (all, left, width, kind) {
    if (kind == "%") return "%";
    var v = args[i++];
    var t = kind.toLowerCase() == "x" ? IntToHex(v, 0) : _Text(v);
    while (width && t.length < Number(width)) t = left ? t + " " : " " + t;
    return t;
  });
}
function FormatFloat(fmt, x) { return String(x); }
// ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency, in the order of TFloatFormat.
function FloatToStrF(x, format, precision, digits) {
  switch (format) {
    case 1: return Number(x).toExponential(Math.max(precision - 1, 0)).toUpperCase();
    case 2: return Number(x).toFixed(Math.max(digits, 0));
    case 3:
    case 4: {
      var parts = Number(x).toFixed(Math.max(digits, 0)).split(".");
      parts[0] = parts[0].replace(/\B(?=(\d{3})+(?!\d))/g, ",");
      return parts.join(".");
    }
    default: return String(Number(Number(x).toPrecision(Math.min(Math.max(precision, 1), 21))));
  }
}
function CurrToStr(x) { return String(Math.round(x * 10000) / 10000); }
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
function Time() { return Now() - Math.floor(Now()); }
function EncodeDate(y, m, d) { return Date.UTC(y, m - 1, d) / 86400000 + 25569; }
function EncodeTime(h, m, s, ms) { return (((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000; }
function DayOfWeek(dt) { return ((Math.floor(dt) - 1) % 7 + 7) % 7 + 1; }
function _FromDateTime(t) { return new Date(Math.round((t - 25569) * 86400000)); }
function _Pad(n, width) { var s = String(n); while (s.length < width) s = "0" + s; return s; }
function DecodeDate(t, y, m, d) {
  var x = _FromDateTime(t);
  y.v = x.getUTCFullYear(); m.v = x.getUTCMonth() + 1; d.v = x.getUTCDate();
}
function DecodeTime(t, h, m, s, ms) {
  var total = Math.round((t - Math.floor(t)) * 86400000);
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
  var last = new Date(Date.UTC(y, m + 1, 0)).getUTCDate();
  return EncodeDate(y, m + 1, Math.min(d, last)) + (t - Math.floor(t));
}
// yyyy, mm, dd, hh, nn and ss; other characters as they stand.
function FormatDateTime(fmt, t) {
  var x = _FromDateTime(t);
  return String(fmt).replace(/yyyy|mm|dd|hh|nn|ss/gi, function (p) {
    switch (p.toLowerCase()) {
      case "yyyy": return _Pad(x.getUTCFullYear(), 4);
      case "mm": return _Pad(x.getUTCMonth() + 1, 2);
      case "dd": return _Pad(x.getUTCDate(), 2);
      case "hh": return _Pad(x.getUTCHours(), 2);
      case "nn": return _Pad(x.getUTCMinutes(), 2);
      default: return _Pad(x.getUTCSeconds(), 2);
    }
  });
}
