// The run-time library of SystemClasses: persistent objects, components,
// lists and string lists, under the names SystemClasses.pas declares.
//
// A list keeps its items as the object's own indexed members (0 to Count-1),
// so that generated code reads and writes the default property as list[i].
// Properties are properties of the prototype; an indexed one is a method
// that reads with the index and writes with the index and the value.

_RtDefine("EListError", "Exception", {});
_RtDefine("EStringListError", "Exception", {});

function _ListIndexError(index) {
  _RtRaise("EListError", "List index (" + index + ") out of bounds");
}
function _StringsIndexError(index) {
  _RtRaise("EStringListError", "List index (" + index + ") out of bounds");
}
function _SortedListError() {
  _RtRaise("EStringListError", "Operation not allowed on sorted list");
}

_RtDefine("TPersistent", "TObject", {
  Assign: function (source) {
    var from = source == null ? "nil" : source.ClassName();
    _RtRaise("EConvertError", "Cannot assign a " + from + " to a " + this.ClassName());
  }
});

// A component frees the components it owns when it is freed.
_RtDefine("TComponent", "TPersistent", {
  Create: function (owner) {
    this.FOwner = owner == void (0) ? null : owner;
    if (this.FOwner != null) this.FOwner._AddComponent(this);
    return this;
  },
  _AddComponent: function (component) { this._components.push(component); },
  _RemoveComponent: function (component) {
    var at = this._components.indexOf(component);
    if (at >= 0) this._components.splice(at, 1);
  },
  Destroy: function () {
    var owned = this._components;
    this._components = [];
    for (var i = owned.length - 1; i >= 0; i--) {
      owned[i].FOwner = null;
      free(owned[i]);
    }
    if (this.FOwner != null) {
      this.FOwner._RemoveComponent(this);
      this.FOwner = null;
    }
  },
  Name: { get: function () { return this.FName; }, set: function (v) { this.FName = v; } },
  Tag: { get: function () { return this.FTag; }, set: function (v) { this.FTag = v; } },
  Owner: { get: function () { return this.FOwner; } }
}, function () {
  this.FName = "";
  this.FTag = 0;
  this.FOwner = null;
  this._components = [];
});

// Moves the indexed members [from, count) by delta places.
function _ListShift(list, from, count, delta) {
  var i;
  if (delta > 0)
    for (i = count - 1; i >= from; i--) list[i + delta] = list[i];
  else
    for (i = from; i < count; i++) list[i + delta] = list[i];
}

_RtDefine("TList", "TObject", {
  Get: function (index) {
    if (index < 0 || index >= this._count) _ListIndexError(index);
    return this[index];
  },
  Put: function (index, item) {
    if (index < 0 || index >= this._count) _ListIndexError(index);
    this[index] = item;
  },
  GetCount: function () { return this._count; },
  Add: function (item) {
    this[this._count] = item;
    return this._count++;
  },
  Insert: function (index, item) {
    if (index < 0 || index > this._count) _ListIndexError(index);
    _ListShift(this, index, this._count, 1);
    this[index] = item;
    this._count++;
  },
  Delete: function (index) {
    if (index < 0 || index >= this._count) _ListIndexError(index);
    _ListShift(this, index + 1, this._count, -1);
    delete this[--this._count];
  },
  Remove: function (item) {
    var index = this.IndexOf(item);
    if (index >= 0) this.Delete(index);
    return index;
  },
  IndexOf: function (item) {
    for (var i = 0; i < this._count; i++)
      if (this[i] === item) return i;
    return -1;
  },
  Clear: function () {
    while (this._count > 0) delete this[--this._count];
  },
  Exchange: function (index1, index2) {
    if (index1 < 0 || index1 >= this._count) _ListIndexError(index1);
    if (index2 < 0 || index2 >= this._count) _ListIndexError(index2);
    var item = this[index1];
    this[index1] = this[index2];
    this[index2] = item;
  },
  First: function () { return this.Get(0); },
  Last: function () { return this.Get(this._count - 1); },
  Destroy: function () { this.Clear(); },
  Count: { get: function () { return this.GetCount(); } },
  Items: function (index, item) {
    if (arguments.length > 1) this.Put(index, item); else return this.Get(index);
  }
}, function () {
  this._count = 0;
});

// A list that holds objects frees them as they leave it when it owns them.
_RtDefine("TObjectList", "TList", {
  Create: function (ownsObjects) {
    this.OwnsObjects = ownsObjects === void (0) ? true : !!ownsObjects;
    return this;
  },
  GetItem: function (index) { return this.Get(index); },
  SetItem: function (index, object) {
    var old = this.Get(index);
    this.Put(index, object);
    if (this.OwnsObjects && old !== object) free(old);
  },
  Delete: function (index) {
    var old = this.Get(index);
    TList.prototype.Delete_.call(this, index);
    if (this.OwnsObjects) free(old);
  },
  Clear: function () {
    while (this._count > 0) this.Delete(this._count - 1);
  },
  Extract: function (item) {
    var index = this.IndexOf(item);
    if (index < 0) return null;
    TList.prototype.Delete_.call(this, index);
    return item;
  },
  Items: function (index, object) {
    if (arguments.length > 1) this.SetItem(index, object); else return this.GetItem(index);
  }
}, function () {
  this.OwnsObjects = true;
});

// Names and values: "name=value" lines.
function _NameOf(line) {
  var at = String(line).indexOf("=");
  return at < 0 ? "" : String(line).substr(0, at);
}

// Whether an item of delimited text needs its quotes.
function _NeedsQuotes(s, delimiter, quote, strict) {
  for (var i = 0; i < s.length; i++) {
    var c = s.charAt(i);
    if (c == delimiter || c == quote || (!strict && c <= " ")) return true;
  }
  return false;
}

// The base of string lists: the lines and their objects.
_RtDefine("TStrings", "TPersistent", {
  Get: function (index) {
    if (index < 0 || index >= this.GetCount()) _StringsIndexError(index);
    return this[index];
  },
  Put: function (index, s) {
    if (index < 0 || index >= this.GetCount()) _StringsIndexError(index);
    this[index] = String(s);
  },
  GetObject: function (index) {
    if (index < 0 || index >= this.GetCount()) _StringsIndexError(index);
    return this._objects[index];
  },
  PutObject: function (index, object) {
    if (index < 0 || index >= this.GetCount()) _StringsIndexError(index);
    this._objects[index] = object;
  },
  GetName: function (index) { return _NameOf(this.Get(index)); },
  GetValue: function (name) {
    var index = this.IndexOfName(name);
    return index < 0 ? "" : this.Get(index).substr(String(name).length + 1);
  },
  // An empty value removes the line.
  SetValue: function (name, value) {
    var index = this.IndexOfName(name);
    if (String(value) != "") {
      if (index < 0) this.Add(name + "=" + value); else this.Put(index, name + "=" + value);
    } else if (index >= 0) {
      this.Delete(index);
    }
  },
  GetCount: function () { return this._count; },
  // Every line followed by the line ending.
  GetText: function () {
    var text = "";
    for (var i = 0; i < this.GetCount(); i++) text += this.Get(i) + LineEnding;
    return text;
  },
  SetText: function (value) {
    this.Clear();
    var text = String(value);
    if (text == "") return;
    var lines = text.split(/\r\n|\n|\r/);
    if (lines[lines.length - 1] == "") lines.pop();
    for (var i = 0; i < lines.length; i++) this.Add(lines[i]);
  },
  GetCommaText: function () { return this._DelimitedText(",", "\"", false); },
  SetCommaText: function (value) { this._SetDelimitedText(value, ",", "\"", false); },
  GetDelimitedText: function () { return this._DelimitedText(this.Delimiter, this.QuoteChar, this.StrictDelimiter); },
  SetDelimitedText: function (value) {
    this._SetDelimitedText(value, this.Delimiter, this.QuoteChar, this.StrictDelimiter);
  },
  // Items holding the delimiter, the quote or (not strict) a blank or a
  // control character are quoted, their quotes doubled; a single empty
  // line is a pair of quotes.
  _DelimitedText: function (delimiter, quote, strict) {
    var count = this.GetCount();
    if (count == 1 && this.Get(0) == "") return quote + quote;
    var parts = [];
    for (var i = 0; i < count; i++) {
      var s = this.Get(i);
      parts.push(_NeedsQuotes(s, delimiter, quote, strict) ? quote + s.split(quote).join(quote + quote) + quote : s);
    }
    return parts.join(delimiter);
  },
  // Items are separated by the delimiter and (not strict) by blanks; a
  // quoted item runs to its closing quote, a doubled quote standing for one.
  _SetDelimitedText: function (value, delimiter, quote, strict) {
    var text = String(value), i = 0, n = text.length;
    var blank = function (c) { return !strict && c <= " "; };
    this.BeginUpdate();
    try {
      this.Clear();
      while (i < n && blank(text.charAt(i))) i++;
      while (i < n) {
        var item = "";
        if (text.charAt(i) == quote) {
          i++;
          while (i < n) {
            if (text.charAt(i) == quote) {
              if (text.charAt(i + 1) == quote) { item += quote; i += 2; continue; }
              i++;
              break;
            }
            item += text.charAt(i++);
          }
          while (i < n && text.charAt(i) != delimiter && !blank(text.charAt(i))) item += text.charAt(i++);
        } else {
          while (i < n && text.charAt(i) != delimiter && !blank(text.charAt(i))) item += text.charAt(i++);
        }
        this.Add(item);
        while (i < n && blank(text.charAt(i))) i++;
        if (i < n && text.charAt(i) == delimiter) {
          i++;
          while (i < n && blank(text.charAt(i))) i++;
          if (i >= n) this.Add("");
        }
      }
    } finally {
      this.EndUpdate();
    }
  },
  Add: function (s) { return this.AddObject(s, null); },
  AddObject: function (s, object) {
    var index = this.GetCount();
    this.Insert(index, s);
    this._objects[index] = object;
    return index;
  },
  AddStrings: function (strings) {
    for (var i = 0; i < strings.GetCount(); i++) this.AddObject(strings.Get(i), strings.GetObject(i));
  },
  Assign: function (source) {
    if (source != null && _RtIs(source, TStrings)) {
      this.Clear();
      this.AddStrings(source);
      return;
    }
    TPersistent.prototype.Assign.call(this, source);
  },
  Insert: function (index, s) {
    if (index < 0 || index > this._count) _StringsIndexError(index);
    _ListShift(this, index, this._count, 1);
    this._objects.splice(index, 0, null);
    this[index] = String(s);
    this._count++;
  },
  Delete: function (index) {
    if (index < 0 || index >= this._count) _StringsIndexError(index);
    _ListShift(this, index + 1, this._count, -1);
    this._objects.splice(index, 1);
    delete this[--this._count];
  },
  Clear: function () {
    while (this._count > 0) delete this[--this._count];
    this._objects = [];
  },
  // Lines compare without regard to case.
  _Same: function (a, b) { return AnsiSameText(a, b); },
  IndexOf: function (s) {
    for (var i = 0; i < this.GetCount(); i++)
      if (this._Same(this.Get(i), s)) return i;
    return -1;
  },
  IndexOfName: function (name) {
    for (var i = 0; i < this.GetCount(); i++) {
      var line = this.Get(i), at = line.indexOf("=");
      if (at >= 0 && this._Same(line.substr(0, at), name)) return i;
    }
    return -1;
  },
  Exchange: function (index1, index2) {
    var s = this.Get(index1), object = this.GetObject(index1);
    this.Put(index1, this.Get(index2));
    this.PutObject(index1, this.GetObject(index2));
    this.Put(index2, s);
    this.PutObject(index2, object);
  },
  Move: function (curIndex, newIndex) {
    if (curIndex == newIndex) return;
    var s = this.Get(curIndex), object = this.GetObject(curIndex);
    this.Delete(curIndex);
    this.Insert(newIndex, s);
    this.PutObject(newIndex, object);
  },
  BeginUpdate: function () { this._updating++; },
  EndUpdate: function () { if (this._updating > 0) this._updating--; },
  // A page has no files to read or write.
  LoadFromFile: function (fileName) {
    _RtRaise("ENotSupportedException", "Cannot read the file \"" + fileName + "\" in the browser");
  },
  SaveToFile: function (fileName) {
    _RtRaise("ENotSupportedException", "Cannot write the file \"" + fileName + "\" in the browser");
  },
  Destroy: function () { this.Clear(); },
  Count: { get: function () { return this.GetCount(); } },
  Text: { get: function () { return this.GetText(); }, set: function (v) { this.SetText(v); } },
  CommaText: { get: function () { return this.GetCommaText(); }, set: function (v) { this.SetCommaText(v); } },
  DelimitedText: {
    get: function () { return this.GetDelimitedText(); },
    set: function (v) { this.SetDelimitedText(v); }
  },
  Strings: function (index, s) {
    if (arguments.length > 1) this.Put(index, s); else return this.Get(index);
  },
  Objects: function (index, object) {
    if (arguments.length > 1) this.PutObject(index, object); else return this.GetObject(index);
  },
  Names: function (index) { return this.GetName(index); },
  Values: function (name, value) {
    if (arguments.length > 1) this.SetValue(name, value); else return this.GetValue(name);
  }
}, function () {
  this._count = 0;
  this._objects = [];
  this._updating = 0;
  this.Delimiter = ",";
  this.QuoteChar = "\"";
  this.StrictDelimiter = false;
});

// A string list sorts its lines when Sorted is set, and then keeps them in
// order; duplicates are then ignored, accepted or refused.
_RtDefine("TStringList", "TStrings", {
  Create: function () { return this; },
  _Compare: function (a, b) { return this.CaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b); },
  _Same: function (a, b) { return this._Compare(a, b) == 0; },
  Add: function (s) { return this.AddObject(s, null); },
  AddObject: function (s, object) {
    if (!this.Sorted) return TStrings.prototype.AddObject.call(this, s, object);
    var found = { v: 0 };
    if (this.Find(s, found))
      switch (this.Duplicates) {
        case 0: return found.v;
        case 2: _RtRaise("EStringListError", "String list does not allow duplicates");
      }
    TStrings.prototype.Insert.call(this, found.v, s);
    this._objects[found.v] = object;
    return found.v;
  },
  Insert: function (index, s) {
    if (this.Sorted) _SortedListError();
    TStrings.prototype.Insert.call(this, index, s);
  },
  Put: function (index, s) {
    if (this.Sorted) _SortedListError();
    TStrings.prototype.Put.call(this, index, s);
  },
  Exchange: function (index1, index2) {
    if (this.Sorted) _SortedListError();
    TStrings.prototype.Exchange.call(this, index1, index2);
  },
  IndexOf: function (s) {
    if (!this.Sorted) return TStrings.prototype.IndexOf.call(this, s);
    var found = { v: 0 };
    return this.Find(s, found) ? found.v : -1;
  },
  Sort: function () {
    var self = this, rows = [];
    for (var i = 0; i < this._count; i++) rows.push([this[i], this._objects[i]]);
    rows.sort(function (a, b) { return self._Compare(a[0], b[0]); });
    for (var k = 0; k < rows.length; k++) {
      this[k] = rows[k][0];
      this._objects[k] = rows[k][1];
    }
  },
  // Binary search of the sorted lines: the line's index, or where it would
  // go; with duplicates accepted, the first of equal lines.
  Find: function (s, index) {
    var low = 0, high = this._count - 1, found = false;
    while (low <= high) {
      var middle = (low + high) >> 1, c = this._Compare(this[middle], s);
      if (c < 0) {
        low = middle + 1;
      } else {
        high = middle - 1;
        if (c == 0) {
          found = true;
          if (this.Duplicates != 1) low = middle;
        }
      }
    }
    index.v = low;
    return found;
  },
  Sorted: {
    get: function () { return this._sorted; },
    set: function (v) {
      v = !!v;
      if (v && !this._sorted) {
        this._sorted = true;
        this.Sort();
      }
      this._sorted = v;
    }
  },
  CaseSensitive: {
    get: function () { return this._caseSensitive; },
    set: function (v) {
      v = !!v;
      if (v != this._caseSensitive) {
        this._caseSensitive = v;
        if (this._sorted) this.Sort();
      }
    }
  }
}, function () {
  this._sorted = false;
  this._caseSensitive = false;
  this.Duplicates = 0;
});

// The bases of the provider classes of table and query items.
_RtDefine("TableProvider", "TObject", {});
_RtDefine("QueryProvider", "TObject", {});
