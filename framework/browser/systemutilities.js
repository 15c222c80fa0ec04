// The run-time library of SystemUtilities: string, date and number
// utilities beyond the System unit, under the names SystemUtilities.pas
// declares. String positions count from 1; dates are days since
// 1899-12-30 (see system.js).

// The value of a date that is not set.
var NilDateTime = -693594.0;

// Strings

function LeftStr(s, count) { return count > 0 ? String(s).substr(0, count) : ""; }
function RightStr(s, count) {
  var t = String(s);
  return count > 0 ? t.substr(Math.max(t.length - count, 0)) : "";
}
function MidStr(s, start, count) { return Copy(s, start, count); }
// Without regard to case, as AnsiSameText compares.
function StartsText(subText, text) {
  return AnsiSameText(String(text).substr(0, String(subText).length), subText);
}
function EndsText(subText, text) {
  var sub = String(subText), t = String(text);
  return sub.length <= t.length && AnsiSameText(t.substr(t.length - sub.length), sub);
}
function ContainsText(text, subText) {
  return AnsiUpperCase(text).indexOf(AnsiUpperCase(subText)) >= 0;
}
function StartsStr(subText, text) { return String(text).substr(0, String(subText).length) == String(subText); }
function EndsStr(subText, text) {
  var sub = String(subText), t = String(text);
  return sub.length <= t.length && t.substr(t.length - sub.length) == sub;
}
function ContainsStr(text, subText) { return String(text).indexOf(subText) >= 0; }
// Every occurrence replaced; an empty pattern replaces nothing.
function ReplaceStr(text, fromText, toText) {
  return String(fromText) == "" ? String(text) : String(text).split(String(fromText)).join(toText);
}
function ReplaceText(text, fromText, toText) {
  return StringReplace(text, fromText, toText, { 0: 1, 1: 1 });
}
function ReverseString(s) { return String(s).split("").reverse().join(""); }
function DupeString(text, count) { return count > 0 ? new Array(count + 1).join(text) : ""; }
// The position of substr in s from offset on, or 0; an offset outside s or
// an empty substr finds nothing.
function PosEx(subStr, s, offset) {
  if (offset === void (0)) offset = 1;
  var t = String(s);
  if (String(subStr) == "" || offset < 1 || offset > t.length) return 0;
  return t.indexOf(subStr, offset - 1) + 1;
}
// The text without one pair of enclosing quotes (double or single).
// Two texts equal without regard to case.
function StringsEqual(a, b) { return String(a).toLowerCase() == String(b).toLowerCase(); }

function RemoveQuoteMark(s) {
  var t = String(s);
  if (t.length >= 2) {
    var first = t.charAt(0);
    if ((first == "\"" || first == "'") && t.charAt(t.length - 1) == first) return t.substr(1, t.length - 2);
  }
  return t;
}

// Dates and times

function IncDay(value, days) { return value + (days === void (0) ? 1 : days); }
function IncYear(value, years) { return IncMonth(value, 12 * (years === void (0) ? 1 : years)); }
// Hours and minutes are counted in milliseconds, so that adding them again
// and again does not drift.
function _IncMilliseconds(value, ms) {
  var total = _FromDateTime(value).getTime() + ms;
  var days = Math.floor(total / 86400000), rest = (total - days * 86400000) / 86400000;
  days += 25569;
  // Before 1899-12-30 the time of day is the fraction's size.
  return days >= 0 ? days + rest : days - rest;
}
function IncHour(value, hours) { return _IncMilliseconds(value, (hours === void (0) ? 1 : hours) * 3600000); }
function IncMinute(value, minutes) { return _IncMilliseconds(value, (minutes === void (0) ? 1 : minutes) * 60000); }
// Whole days between the two, counted in milliseconds.
function DaysBetween(now, then) {
  return Math.floor(Math.abs(_FromDateTime(now).getTime() - _FromDateTime(then).getTime()) / 86400000);
}
function YearOf(value) { return _FromDateTime(value).getUTCFullYear(); }
function MonthOf(value) { return _FromDateTime(value).getUTCMonth() + 1; }
function DayOf(value) { return _FromDateTime(value).getUTCDate(); }
function HourOf(value) { return _FromDateTime(value).getUTCHours(); }
function MinuteOf(value) { return _FromDateTime(value).getUTCMinutes(); }
function SecondOf(value) { return _FromDateTime(value).getUTCSeconds(); }
function UTCNow() { return Date.now() / 86400000 + 25569; }

// Numbers

function Max(a, b) { return a > b ? a : b; }
function Min(a, b) { return a < b ? a : b; }
function Power(base, exponent) { return Math.pow(base, exponent); }
function Ceil(x) { return Math.ceil(x); }
function Floor(x) { return Math.floor(x); }
function Log10(x) { return Math.log10(x); }
