// The behaviour of the browser run-time library's non-trivial routines, as
// a table of cases: node behaviour.js LIBRARY_FOLDER. Each case computes a
// value that must equal the expected one (compared as JSON), or names the
// exception class and message it must raise.
"use strict";
const { loadLibrary } = require("./load.js");

loadLibrary(process.argv[2]);
const g = globalThis;

// A variable passed to a var or out parameter.
const ref = (v) => ({ v: v });
const strings = (...lines) => {
  const list = g.Create_TStringList().Create();
  for (const line of lines) list.Add(line);
  return list;
};
const lines = (list) => {
  const out = [];
  for (let i = 0; i < list.Count; i++) out.push(list[i]);
  return out;
};
const date = (y, m, d) => g.EncodeDate(y, m, d);
const stamp = (t) => g.FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
const raises = (name, message) => ({ raises: name, message: message });
// An object that counts how often it was freed.
const freed = [];
const tracked = (label) => {
  const o = g.Create_TObject().Create();
  o.Destroy = () => freed.push(label);
  o.zd = o.Destroy;
  return o;
};
// A method pointer to a function that records its sender.
const handler = (log) => ({ _o: { run: (sender) => log.push(sender.Name) }, _p: "run" });

// A serialisable record and a list of them, as generated classes are.
function Person() {}
Person.prototype = new g.TSerializable();
Person.prototype.zb = "Person";
Person.prototype.Serialize = function (s) {
  s.WriteString("Name", this.Name);
  s.WriteInteger("Age", this.Age);
  s.WriteDateTime("Born", this.Born);
  s.WriteEnum("Kind", this.Kind, "pkChild,pkAdult");
  s.WriteStrings("Tags", this.Tags);
};
Person.prototype.DeSerialize = function (s) {
  const name = ref(this.Name), age = ref(this.Age), born = ref(this.Born), kind = ref(this.Kind);
  s.ReadString("Name", name);
  s.ReadInteger("Age", age);
  s.ReadDateTime("Born", born);
  s.ReadEnum("Kind", kind, "pkChild,pkAdult");
  s.ReadStrings("Tags", this.Tags);
  this.Name = name.v; this.Age = age.v; this.Born = born.v; this.Kind = kind.v;
};
const person = (name, age) => {
  const p = g.Create_TSerializable(new Person()).Create();
  p.Name = name; p.Age = age; p.Born = date(2000, 1, 2) + 0.5; p.Kind = 1; p.Tags = strings("x", "y");
  return p;
};
function People() {}
People.prototype = new g.TAbstractList();
People.prototype.Count = function () { return this.items.length; };
People.prototype.Clear = function () { this.items = []; };
People.prototype.AddNewItem = function () { return this.items.push(person("", 0)) - 1; };
People.prototype.AddressOf = function (i) { return this.items[i]; };
People.prototype.SerializeItem = function (n, i, s) { s.WriteObject(n, this.items[i]); };
People.prototype.DeSerializeItem = function (n, i, s) { s.ReadObject(n, this.items[i]); };
const people = (...items) => {
  const list = g.Create_TAbstractList(new People());
  list.items = items;
  return list;
};
const roundTrip = (write, read, iso) => {
  const out = g.Create_TSerializer().Create();
  out.ISODates = !!iso;
  write(out);
  const text = out._ToJSON();
  const back = g.Create_TSerializer().Create();
  back._FromJSON(text);
  return { text: text, read: read(back) };
};

const cases = [
  // Strings: positions from 1, counts out of range, case rules.
  ["LeftStr beyond the end and negative", () => [g.LeftStr("abc", 5), g.LeftStr("abc", -1)], ["abc", ""]],
  ["RightStr", () => [g.RightStr("abcdef", 2), g.RightStr("ab", 9), g.RightStr("ab", 0)], ["ef", "ab", ""]],
  ["MidStr from before the start", () => [g.MidStr("abcdef", 2, 3), g.MidStr("abc", 0, 2)], ["bcd", "ab"]],
  ["StartsText/EndsText ignore case", () => [g.StartsText("AB", "abc"), g.EndsText("BC", "abc"),
    g.EndsText("abcd", "bcd"), g.StartsText("", "x")], [true, true, false, true]],
  ["StartsStr/EndsStr respect case", () => [g.StartsStr("AB", "abc"), g.EndsStr("bc", "abc")], [false, true]],
  ["ContainsText and ContainsStr", () => [g.ContainsText("Hello", "LL"), g.ContainsStr("Hello", "LL")], [true, false]],
  ["ReplaceStr every occurrence, empty pattern", () => [g.ReplaceStr("a.b.c", ".", "--"), g.ReplaceStr("abc", "", "x")],
    ["a--b--c", "abc"]],
  ["ReplaceText ignores case", () => g.ReplaceText("aXbxc", "x", "_"), "a_b_c"],
  ["ReverseString and DupeString", () => [g.ReverseString("abc"), g.DupeString("ab", 3), g.DupeString("ab", 0)],
    ["cba", "ababab", ""]],
  ["PosEx from an offset, outside, empty", () => [g.PosEx("a", "banana", 3), g.PosEx("a", "banana", 7),
    g.PosEx("", "abc", 1), g.PosEx("a", "banana", 0)], [4, 0, 0, 0]],
  ["Pos of an empty text finds nothing", () => [g.Pos("", "abc"), g.Pos("c", "abc")], [0, 3]],
  ["RemoveQuoteMark one pair", () => [g.RemoveQuoteMark("\"NAME\""), g.RemoveQuoteMark("'a'"),
    g.RemoveQuoteMark("\"a'"), g.RemoveQuoteMark("\"")], ["NAME", "a", "\"a'", "\""]],
  ["Max, Min, Ceil, Floor, Power, Log10", () => [g.Max(3, -4), g.Min(2.5, 1), g.Ceil(1.2), g.Floor(-1.2),
    g.Power(2, 10), g.Log10(1000)], [3, 1, 2, -2, 1024, 3]],

  ["SetLength of an array keeps its elements, adds zeros and cuts", () => {
    const a = ref([5, 6]);
    g.SetLength(a, 4);
    const grown = a.v.slice();
    const same = a.v;
    g.SetLength(a, 1);
    g.SetLength(a, 3);
    const cut = [a.v.slice(), Object.keys(a.v).length];
    g.SetLength(a, 0);
    return [grown, a.v === same, cut[0], cut[1], a.v.length];
  }, [[5, 6, 0, 0], true, [5, 0, 0], 3, 0]],
  ["Ord of characters, numbers, Booleans and wrapped values", () => [g.Ord("A"), g.Ord(7), g.Ord(true), g.Ord(false),
    g.Ord(ref("b")), g.Ord(ref(3))], [65, 7, 1, 0, 98, 3]],
  ["Str of integers, reals and Booleans", () => [-12, 0, 2 ** 40, 1.5, true].map((x) => {
    const s = ref("old");
    g.Str(x, s);
    return s.v;
  }), ["-12", "0", "1099511627776", "1.5000000000000000E+000", "TRUE"]],

  ["Val: the position of the first wrong character, as fpc gives it", () => ["12", " 12", "12x", "", "$1F", "-7",
    "1.5e2", "1.5.2", "abc", "12 "].map((text) => {
    const v = ref(-1), code = ref(-1);
    g.Val(text, v, code);
    return [v.v, code.v];
  }), [[12, 0], [12, 0], [-1, 3], [-1, 1], [31, 0], [-7, 0], [150, 0], [-1, 4], [-1, 1], [-1, 3]]],

  // Format, as fpc formats (%e with 17 digits unless told).
  ["Format of integers, reals and texts", () => g.Format("%d|%5d|%-5d|%.3d|%x|%8.2f|%g|%n|%s|%.2s|%%|%2:d",
    [42, 7, -7, 5, 255, 3.14159, 0.5, 1234567.891, "abc", "xyz"]),
    "42|    7|-7   |005|FF|    3.14|0.5|1,234,567.89|abc|xy|%|-7"],
  ["Format of exponents, widths from the arguments, a rounded zero", () => g.Format("%e|%.3e|%-8s|%*d|%.2f",
    [1.5, -12345.678, "ab", 4, 9, -0.001]), "1.5000000000000000E+000|-1.23E+004|ab      |   9|0.00"],
  ["Format of a text as a number raises", () => g.Format("%d", ["x"]),
    raises("EConvertError", "Format \"%d\" invalid or incompatible with argument")],
  ["Format with too few arguments raises", () => g.Format("%s %s", ["x"]),
    raises("EConvertError", "Format \"%s %s\" invalid or incompatible with argument")],

  // Dates: days since 1899-12-30; the time of day is the fraction's size.
  ["IncDay and IncYear over a leap day", () => [stamp(g.IncDay(date(2020, 2, 28), 2)),
    stamp(g.IncYear(date(2020, 2, 29)))], ["2020-03-01 00:00:00", "2021-02-28 00:00:00"]],
  ["IncMonth to a shorter month keeps the time", () => stamp(g.IncMonth(date(2021, 1, 31) + 0.25, 1)),
    "2021-02-28 06:00:00"],
  ["IncHour across midnight, back and forth", () => [stamp(g.IncHour(date(2021, 3, 1) + 23 / 24, 2)),
    stamp(g.IncHour(date(2021, 3, 1), -1))], ["2021-03-02 01:00:00", "2021-02-28 23:00:00"]],
  ["IncMinute sixty times is an hour exactly", () => {
    let t = date(2021, 3, 1);
    for (let i = 0; i < 60; i++) t = g.IncMinute(t);
    return stamp(t);
  }, "2021-03-01 01:00:00"],
  ["Before 1899-12-30 the fraction is the time of day", () => [stamp(-1.25), g.HourOf(-1.25),
    stamp(g.IncHour(-1.25, 1))], ["1899-12-29 06:00:00", 6, "1899-12-29 07:00:00"]],
  ["DecodeTime of a negative date", () => {
    const h = ref(0), m = ref(0), s = ref(0), ms = ref(0);
    g.DecodeTime(-2.5, h, m, s, ms);
    return [h.v, m.v, s.v, ms.v];
  }, [12, 0, 0, 0]],
  ["DaysBetween counts whole days either way", () => [g.DaysBetween(date(2021, 1, 3) + 0.5, date(2021, 1, 1)),
    g.DaysBetween(date(2021, 1, 1), date(2021, 1, 3) + 0.25)], [2, 2]],
  ["YearOf to SecondOf", () => {
    const t = date(2024, 12, 31) + g.EncodeTime(13, 14, 15, 0);
    return [g.YearOf(t), g.MonthOf(t), g.DayOf(t), g.HourOf(t), g.MinuteOf(t), g.SecondOf(t)];
  }, [2024, 12, 31, 13, 14, 15]],
  ["Date_ is today: Now without its time", () => {
    const before = g.Now(), today = g.Date_(), after = g.Now();
    return [Number.isInteger(today), today == Math.floor(before) || today == Math.floor(after)];
  }, [true, true]],
  ["Years of the first century; the day before is NilDateTime", () => [g.EncodeDate(1, 1, 1),
    g.DateToStr(g.EncodeDate(99, 12, 31)), g.EncodeDate(1, 1, 1) - 1 == g.NilDateTime], [-693593, "0099-12-31", true]],
  ["EncodeDate refuses a day the month does not have", () => g.EncodeDate(2021, 2, 29),
    raises("EConvertError", "Invalid argument to date encode")],

  // Lists: items are the list's indexed members; bounds are checked.
  ["TList add, insert, delete, exchange", () => {
    const l = g.Create_TList().Create();
    l.Add("a"); l.Add("c"); l.Insert(1, "b"); l.Add("d"); l.Delete(0); l.Exchange(0, 2);
    return [l.Count, l[0], l[1], l[2], l.IndexOf("c"), l.First(), l.Last(), 3 in l];
  }, [3, "d", "c", "b", 1, "d", "b", false]],
  ["TList index out of bounds", () => g.Create_TList().Create().Get(0), raises("EListError",
    "List index (0) out of bounds")],
  ["TList Items reads and writes", () => {
    const l = g.Create_TList().Create();
    l.Add(1); l.Items(0, 5);
    return [l.Items(0), l.Remove(5), l.Count];
  }, [5, 0, 0]],
  ["TObjectList frees what it owns, not what it extracts", () => {
    freed.length = 0;
    const l = g.Create_TObjectList().Create(true);
    const a = tracked("a"), b = tracked("b"), c = tracked("c");
    l.Add(a); l.Add(b); l.Add(c);
    l.Delete(0);
    const out = l.Extract(b);
    l.Clear();
    return [freed.slice(), out === b, l.Count];
  }, [["a", "c"], true, 0]],
  ["TObjectList that does not own frees nothing", () => {
    freed.length = 0;
    const l = g.Create_TObjectList().Create(false);
    l.Add(tracked("x")); l.Clear();
    return freed.length;
  }, 0],
  ["A component frees the components it owns", () => {
    freed.length = 0;
    const owner = g.Create_TComponent().Create(null);
    const child = g.Create_TComponent().Create(owner);
    child.Destroy = function () { freed.push("child"); g.TComponent.prototype.Destroy.call(this); };
    child.zd = child.Destroy;
    const other = g.Create_TComponent().Create(owner);
    g.free(other);
    g.free(owner);
    return [freed, owner._components.length, child.Owner];
  }, [["child"], 0, null]],
  ["TPersistent.Assign of another class raises", () => g.Create_TPersistent().Create().Assign(null),
    raises("EConvertError", "Cannot assign a nil to a TPersistent")],

  // String lists
  ["Sorted keeps order; duplicates ignored", () => {
    const l = strings("b", "a");
    l.Sorted = true;
    l.Add("c"); l.Add("B");
    return [lines(l), l.IndexOf("C")];
  }, [["a", "b", "c"], 2]],
  ["Sorted with duplicates refused", () => {
    const l = strings("a");
    l.Sorted = true; l.Duplicates = 2;
    l.Add("A");
  }, raises("EStringListError", "String list does not allow duplicates")],
  ["Sorted and case sensitive accepts both cases", () => {
    const l = strings("b", "B", "a");
    l.CaseSensitive = true; l.Sorted = true;
    const found = ref(-1);
    return [lines(l), l.Find("B", found), found.v, l.IndexOf("A")];
  }, [["a", "b", "B"], true, 2, -1]],
  ["Find with duplicates accepted gives the first", () => {
    const l = strings("a", "b", "b", "b", "c");
    l.Duplicates = 1; l.Sorted = true;
    const found = ref(-1);
    return [l.Find("b", found), found.v, l.Find("bb", found), found.v];
  }, [true, 1, false, 4]],
  ["Insert into a sorted list raises", () => { const l = strings(); l.Sorted = true; l.Insert(0, "x"); },
    raises("EStringListError", "Operation not allowed on sorted list")],
  ["Text: CR LF, LF and CR lines, a trailing break adds no line", () => {
    const l = strings();
    l.Text = "a\r\nb\nc\rd\n";
    return [lines(l), l.Text];
  }, [["a", "b", "c", "d"], "a\nb\nc\nd\n"]],
  ["CommaText quotes blanks, quotes and empty lines", () => strings("a b", "c\"d", "", "e").CommaText,
    "\"a b\",\"c\"\"d\",,e"],
  ["CommaText reads quoted items, blanks and a trailing comma", () => {
    const l = strings();
    l.CommaText = " \"a b\", c\"\"d  e,\"x\"\"y\",";
    return lines(l);
  }, ["a b", "c\"\"d", "e", "x\"y", ""]],
  ["A single empty line is a pair of quotes", () => strings("").CommaText, "\"\""],
  ["DelimitedText with a strict delimiter keeps blanks", () => {
    const l = strings();
    l.Delimiter = ";"; l.StrictDelimiter = true;
    l.DelimitedText = "a b;c";
    return [lines(l), l.DelimitedText];
  }, [["a b", "c"], "a b;c"]],
  // A replaced line takes the name as the write spells it.
  ["Values: set, replace, read, remove by an empty value", () => {
    const l = strings("x=1");
    l.Values("y", "2"); l.Values("X", "3");
    const before = [lines(l), l.Values("Y"), l.Names(0), l.Values("z")];
    l.Values("x", "");
    return [before, lines(l)];
  }, [[["X=3", "y=2"], "2", "X", ""], ["y=2"]]],
  ["Move and Exchange carry their objects", () => {
    const l = strings("a", "b", "c");
    l.Objects(0, l);
    l.Move(0, 2);
    l.Exchange(0, 1);
    return [lines(l), l.Objects(2) === l, l.GetObject(0)];
  }, [["c", "b", "a"], true, null]],
  ["Assign copies another string list", () => {
    const l = strings("old");
    l.Assign(strings("a", "b"));
    return lines(l);
  }, ["a", "b"]],
  ["Strings index out of bounds", () => strings("a").Strings(1),
    raises("EStringListError", "List index (1) out of bounds")],
  ["Files cannot be read in the browser", () => strings().LoadFromFile("x.txt"),
    raises("ENotSupportedException", "Cannot read the file \"x.txt\" in the browser")],

  // Data: the serialiser's tree, read back; data sources and actions.
  ["Serialiser round trip of an object with a list", () => roundTrip(
    (s) => s.WriteList("People", people(person("Ann", 30), person("Bob", 4))),
    (s) => {
      const list = people();
      s.ReadList("People", list);
      return list.items.map((p) => [p.Name, p.Age, stamp(p.Born), p.Kind, lines(p.Tags)]);
    }).read, [["Ann", 30, "2000-01-02 12:00:00", 1, ["x", "y"]], ["Bob", 4, "2000-01-02 12:00:00", 1, ["x", "y"]]]],
  ["Serialiser writes enumerations by name and ISO dates", () => JSON.parse(roundTrip(
    (s) => s.WriteObject("P", person("Ann", 30)), () => null, true).text),
    { P: { Name: "Ann", Age: 30, Born: "2000-01-02T12:00:00", Kind: "pkAdult", Tags: ["x", "y"] } }],
  ["Serialiser leaves missing members as they are", () => {
    const s = g.Create_TSerializer().Create();
    s._FromJSON("{\"A\":\"7\",\"K\":\"PKCHILD\"}");
    const a = ref(0), b = ref("keep"), k = ref(1);
    s.ReadInteger("A", a); s.ReadString("B", b); s.ReadEnum("K", k, "pkChild,pkAdult");
    return [a.v, b.v, k.v];
  }, [7, "keep", 0]],
  ["A data source tells of its changes", () => {
    const log = [];
    const source = g.Create_TWebDataSource().Create(null);
    source.Name = "Orders";
    source.OnDataChange = handler(log);
    source.Refresh(); source.Post();
    return log;
  }, ["Orders", "Orders"]],
  // The form whose data source it is hears of a refresh and a post around
  // the source's own change; once another source is the form's, the first
  // one's no longer reach it.
  ["A form hears of its data source's refreshes and posts", () => {
    const log = [];
    const named = (name) => ({ _o: { run: (sender) => log.push(name + ":" + sender.Name) }, _p: "run" });
    const form = g.Create_TWebForm().Create("Orders", null);
    const source = g.Create_TWebDataSource().Create(null), next = g.Create_TWebDataSource().Create(null);
    source.Name = "Rows";
    next.Name = "Next";
    source.OnDataChange = named("Change");
    for (const event of ["OnBeforeRefresh", "OnAfterRefresh", "OnBeforeSubmit", "OnAfterSubmit"])
      form[event] = named(event);
    form.DataSource = source;
    source.Refresh(); source.Post();
    form.DataSource = next;
    source.Refresh(); next.Post();
    return log;
  }, ["OnBeforeRefresh:Orders", "Change:Rows", "OnAfterRefresh:Orders", "OnBeforeSubmit:Orders", "Change:Rows",
    "OnAfterSubmit:Orders", "Change:Rows", "OnBeforeSubmit:Orders", "OnAfterSubmit:Orders"]],
  ["Actions run their handler unless disabled", () => {
    const log = [];
    const list = g.Create_TActionList().Create(null);
    const a = g.Create_TAction().Create(list), b = g.Create_TAction().Create(list);
    a.Name = "A"; b.Name = "B";
    a.OnExecute = handler(log);
    b.Enabled = false; b.OnExecute = handler(log);
    return [a.Execute(), b.Execute(), log, list.ActionCount, list[1] === b, list.Actions(0) === a];
  }, [true, false, ["A"], 2, true, true]],

  // Controls over the page's elements.
  ["Hide and Show set the element's hidden state", () => {
    const element = g.document.createElement("div");
    element.id = "Button1";
    g.document.body.appendChild(element);
    const button = g.Create_TWebButton().Create(null);
    button.Name = "Button1";
    button.Hide();
    const hidden = [button.Visible, element.hidden];
    button.Show();
    return [hidden, button.Visible, element.hidden];
  }, [[false, true], true, false]],
  ["A click of the element runs OnClick", () => {
    const log = [];
    const element = g.document.createElement("button");
    element.id = "Go";
    g.document.body.appendChild(element);
    const button = g.Create_TWebButton().Create(null);
    button.Name = "Go";
    button.OnClick = handler(log);
    button.InitializeParts();
    element.click();
    button.Enabled = false;
    element.click();
    return log;
  }, ["Go"]],
  ["A control made by name and parent is named and owned by it", () => {
    const form = g.Create_TWebForm().Create(null);
    const label = g.Create_TextLabel().Create("Label1", form);
    const loose = g.Create_TWebLabel().Create("Loose", g.Create_TObject().Create());
    const byOwner = g.Create_TWebLabel().Create(form);
    return [label.Name, label.Owner === form, form._components.length, loose.Name, loose.Owner,
      byOwner.Name, byOwner.Owner === form];
  }, ["Label1", true, 2, "Loose", null, "", true]],
  // A form as generated code makes it: its set-up steps run in order.
  ["A form sets itself up when made, keeps its parameters and is found by name", () => {
    const steps = [];
    const make = (name) => {
      const form = g.Create_TWebForm();
      form.SetupFormFromDFM = function () {
        steps.push("setup " + name);
        this.Name = name;
        this.CurrentParameters.Define("Id", "7", "In");
      };
      form.CreateFormControls = function () { steps.push("controls"); };
      form.SetupControlEvents = function () { steps.push("events"); };
      return form.Create(null);
    };
    const first = make("Orders"), second = make("Orders"), other = make("Customers");
    const found = [g.Vapp.Forms("ORDERS") === second, g.Vapp.Forms("customers") === other, g.Vapp.Forms("None")];
    second.SetParameterValue("ID", "8");
    second.SetParameterValue("Extra", "x");
    const values = [first.GetParameterValue("id"), second.GetParameterValue("Id"), second.GetParameterValue("extra"),
      second.GetParameterValue("Missing")];
    g.free(second);
    g.free(other);
    return [steps.slice(0, 3), found, values, g.Vapp.Forms("Orders") === first, g.Vapp.Forms("Customers"),
      first.GetFormHtml(), first.Attrs.HorizontalPlacement, first.BrowserHistory];
  }, [["setup Orders", "controls", "events"], [true, true, null], ["7", "8", "x", ""], true, null, "", 0, true]],
  ["SetColorByName keeps the colour value and paints the form's element", () => {
    const element = g.document.createElement("div");
    element.id = "Painted";
    element.style = {};
    g.document.body.appendChild(element);
    const form = g.Create_TWebForm().Create("Painted", null);
    form.SetColorByName(0x0080FF);
    return [form.Color, element.style.backgroundColor];
  }, [0x0080FF, "#FF8000"]],
  ["The standard controls are registered", () => [g.WebControlFactory._Find("twebedit").ControlClass === g.TWebEdit,
    g.WebControlFactory._Find("TNoSuchControl")], [true, null]],
  ["InitFromTemplate copies position and state", () => {
    const template = g.Create_TWebLabel().Create(null);
    template.Left = 5; template.Width = 40; template.Enabled = false; template.Hint = "h";
    const label = g.Create_TWebLabel().Create(null);
    label.InitFromTemplate(template);
    return [label.Left, label.Width, label.Enabled, label.Hint];
  }, [5, 40, false, "h"]],

  ["A widget finds its parts by control identifier, else by name", () => {
    const widget = g.Create_TWebControl().Create(null);
    const frame = g.Create_TBRContainer().Create(widget);
    const title = g.Create_TextLabel().Create(frame), mark = g.Create_TextLabel().Create(frame);
    const named = g.Create_Button().Create(frame), clash = g.Create_Button().Create(frame);
    frame.Name = "Frame"; title.Name = "Title"; mark.Name = "Mark"; named.Name = "TitlePart"; clash.Name = "Other";
    title.ControlID = "TitlePart"; clash.ControlID = "mark";
    return [widget.GetSubControlByID("titlepart", true) === title, widget.GetSubControlByID("Mark", true) === clash,
      widget.GetSubControlByID("Frame", false) === frame, widget.GetSubControlByID("Title", false),
      widget.GetSubControlByID("Title", true) === title, widget.GetSubControlByID("", true),
      widget.GetSubControlByID("Nothing", true), title instanceof g.TWebLabel, named instanceof g.TWebButton];
  }, [true, true, true, null, true, null, null, true, true]],
  ["InitializeParts binds the parts before the clicks", () => {
    const log = [];
    const element = g.document.createElement("div");
    element.id = "Badge";
    g.document.body.appendChild(element);
    const widget = g.Create_TWebControl().Create(null);
    widget.Name = "Badge";
    const part = g.Create_Button().Create(widget);
    part.ControlID = "OkPart";
    widget.InitParts = function () {
      this.Ok = this.GetSubControlByID("OkPart", true);
      this.Ok.Name = "Ok";
      this.OnClick = handler(log);
    };
    widget.InitializeParts();
    element.click();
    return [widget.Ok === part, log];
  }, [true, ["Badge"]]],
  ["The design names of the standard controls are registered", () => {
    const names = ["TextLabel", "Button", "TextEdit", "CheckBox", "ComboBox", "OptionButton", "ListBox", "DateTimeEdit",
      "Calendar", "Rectangle", "Container", "Repeater", "SubForm", "TabControl", "TabSheet", "TabButton", "ProgressBar",
      "Timer", "Flash", "DropDown", "Band"];
    return names.filter((name) => g.WebControlFactory._Find(name).ControlClass !== g[name]);
  }, []],
  ["The image control is Image_ to scripts and Image to designs and the factory", () => {
    const logo = g.Create_Image_().Create("Logo", null);
    return [g.WebControlFactory._Find("image").ControlClass === g.Image_, logo.ClassName(), logo.ClassNameIs("Image"),
      logo instanceof g.TWebImage, typeof g.Image];
  }, [true, "Image", true, true, "undefined"]],
  ["A timer calls OnTimer on each tick of its clock while enabled, with an interval and a handler", () => {
    // A clock of the test's own in place of the host's: its ticks run when
    // the case says so.
    const clocks = new Map(), log = [], states = [];
    let next = 0;
    const saved = [g.setInterval, g.clearInterval];
    g.setInterval = (run, ms) => { clocks.set(++next, { run: run, ms: ms }); return next; };
    g.clearInterval = (id) => { clocks.delete(id); };
    const tick = () => { for (const clock of [...clocks.values()]) clock.run(); };
    const state = (label) => states.push([label, [...clocks.values()].map((clock) => clock.ms)]);
    try {
      const timer = g.Create_Timer().Create("Tick", null), idle = g.Create_Timer().Create("Idle", null);
      timer.SetupTimerAttrs(true, 250, "Tick");
      idle.SetupTimerAttrs(false, 100, "Idle");
      idle.OnTimer = handler(log);
      state("no handler yet; the other disabled");
      // As generated code assigns a method pointer: into the event held.
      const copy = (from, to) => { to._o = from._o; to._p = from._p; };
      copy(handler(log), timer.OnTimer);
      timer.OnTimer = handler(log);
      state("handler set twice");
      tick();
      tick();
      timer.Enabled = false;
      tick();
      state("disabled");
      timer.Enabled = true;
      timer.Interval = 40;
      state("enabled with a new interval");
      tick();
      timer.Interval = 0;
      state("interval 0");
      timer.Interval = 60;
      copy(g._NoEvent(), timer.OnTimer);
      state("handler removed");
      timer.OnTimer = handler(log);
      idle.Enabled = true;
      state("both running");
      tick();
      g.free(timer);
      g.free(idle);
      state("freed");
    } finally {
      [g.setInterval, g.clearInterval] = saved;
    }
    return [log, states];
  }, [["Tick", "Tick", "Tick", "Tick", "Idle"], [["no handler yet; the other disabled", []],
    ["handler set twice", [250]], ["disabled", []], ["enabled with a new interval", [40]], ["interval 0", []],
    ["handler removed", []], ["both running", [60, 100]], ["freed", []]]]],
  ["A list box's set-up splits its items at the grave accent; none is no item", () => {
    const list = g.Create_ListBox().Create("Names", null), empty = g.Create_ListBox().Create("None", null);
    list.SetupListBoxAttrs("Red`it's`", true);
    empty.SetupListBoxAttrs("", false);
    return [list.Items.Count, list.Items.Get(1), list.Items.Get(2), list.MultiSelect, empty.Items.Count];
  }, [3, "it's", "", true, 0]],
  ["The set-up of the other standard controls keeps what the design holds", () => {
    const make = (name) => g["Create_" + name]().Create(name + "1", null);
    const option = make("OptionButton"), when = make("DateTimeEdit"), box = make("Container"), rows = make("Repeater");
    const sub = make("SubForm"), tabs = make("TabControl"), bar = make("ProgressBar"), tick = make("Timer");
    const movie = make("Flash"), drop = make("DropDown"), logo = make("Image_"), detail = make("Band");
    option.SetupOptionButtonAttrs(true, 2, true);
    when.SetupDateTimeEditAttrs(0, 3, true);
    box.SetupContainerAttrs(2, false, false, 1);
    rows.SetupRepeaterAttrs(1, true, false, 3);
    sub.SetupSubFormAttrs("Orders", 1, false, 5);
    tabs.SetupTabControlAttrs("Sheet2", 2, true, true, 30);
    bar.SetupProgressBarAttrs(10, 90, 40);
    tick.SetupTimerAttrs(false, 250, "Tick1");
    movie.SetupFlashAttrs("intro.swf?cls=Res");
    drop.SetupDropDownAttrs(2, false, false, 0, 2);
    logo.SetupImageAttrs("logo.png", false, true, 0);
    detail.SetupBandAttrs("back.png?cls=Res", 24, "bar", 1, false, 2);
    return [[option.Checked, option.CanGrow, option.CanShrink, option instanceof g.TWebCheckBox],
      [when.Mode, when.DateFormat, when.ReadOnly], [box.CanGrow, box.CanShrink, box.ShrinkOnHide, box.Layout],
      [rows.CanGrow, rows.Layout, rows instanceof g.TWebPanel], [sub.FormName, sub.CanGrow, sub.FormBufferLimit],
      [tabs.ActivePage, tabs.CanGrow, tabs.HideTabs, tabs.TabHeight], [bar.MinPosition, bar.MaxPosition, bar.Position],
      [tick.Enabled, tick.Interval, tick.TimerID], movie.Movie,
      [drop.ButtonStyle, drop.DropOnMouseOver, drop.Floating, drop.PopupPosition, drop.PopupAlignment],
      [logo.Picture, logo.Stretch, logo.Bundled, logo.StretchMode],
      [detail.BackgroundImage, detail.BandType, detail.NavigationBar, detail.CanGrow, detail.CanShrink, detail.Layout,
        detail instanceof g.TWebPanel]];
  }, [[true, 2, true, true], [0, 3, true], [2, false, false, 1], [1, 3, true], ["Orders", 1, 5],
    ["Sheet2", 2, true, 30], [10, 90, 40], [false, 250, "Tick1"], "intro.swf?cls=Res", [2, false, false, 0, 2],
    ["logo.png", false, true, 0], ["back.png?cls=Res", 24, "bar", 1, false, 2, true]]],

  // The stand-in document.
  ["Elements by id, text and markup", () => {
    const d = g.document, outer = d.createElement("p"), inner = d.createElement("span");
    outer.setAttribute("ID", "outer");
    inner.textContent = "a<b>";
    outer.appendChild(inner);
    d.body.appendChild(outer);
    const found = d.getElementById("outer");
    return [found === outer, found.innerHTML, found.textContent, inner.parentNode === outer,
      d.getElementById("none")];
  }, [true, "<span>a&lt;b&gt;</span>", "a<b>", true, null]],
  ["An input element", () => {
    const input = g.document.createElement("input");
    input.value = "x"; input.focus();
    return [input.value, input.checked, g.document.activeElement === input, input instanceof g.TJSHTMLElement];
  }, ["x", false, true, true]],
  ["A web method without HTTP requests raises", () => {
    const m = g.Create_WebMethod().Create("SumRequest");
    m.URL = "/rpc/Sum";
    m.Execute();
  }, raises("ENotSupportedException", "Cannot call the web method \"/rpc/Sum\": no HTTP requests here")],
  ["A web method posts its request under the request name and reads the answer", () => {
    const sent = [], read = [];
    g.XMLHttpRequest = function () {
      this.open = (method, url, async) => sent.push(method, url, async);
      this.setRequestHeader = () => {};
      this.send = (body) => {
        sent.push(body);
        this.status = 200;
        this.responseText = "{\"Sum\":5}";
      };
    };
    try {
      const m = g.Create_WebMethod().Create("SumRequest");
      m.URL = "/rpc/Sum";
      m.CreateRequestObject = () => ({ a: 2, b: 3 });
      m.ParseResponse = (response) => read.push(response.Sum);
      m.Execute();
    } finally {
      delete g.XMLHttpRequest;
    }
    return [sent, read];
  }, [["POST", "/rpc/Sum", false, "{\"SumRequest\":{\"a\":2,\"b\":3}}"], [5]]],

  // The catalog the application's catalog unit fills.
  ["A page's state names its form and what its sub-forms show", () => {
    const catalog = g.Create_TCatalog().Create();
    catalog.AddPageInfo("Shop", "Shop", "I(Customers!!)I(Phones!Customers%3AContacts1!id%3D7)", "a`b");
    catalog.AddPageInfo("Bare", "", "", "");
    catalog.AddPageInfo("Broken", "", "%E0%A4%A", "");
    catalog.ParsePages();
    const shop = catalog.FindPage("SHOP");
    return [shop.MainForm, shop.States, catalog.FindPage("Bare").MainForm, catalog.FindPage("Broken").States,
      catalog.FindPage("Missing")];
  }, ["Customers", [{ ShownForm: "Customers", Form: "", SubForm: "", Params: "" },
    { ShownForm: "Phones", Form: "Customers", SubForm: "Contacts1", Params: "id=7" }], "", [], null]],
  ["The catalog's tables, queries, items and data sources are found without case", () => {
    const catalog = g.Create_TCatalog().Create();
    const table = catalog.AddTableData("Customers");
    table.AddField("NAME", 1, "Towns", "ID", "TOWN", 1);
    table.Parameters.Add("Town=Paris");
    catalog.AddQueryData("Open");
    catalog.AddItemData("Front");
    catalog.RegisterDataSource("Customers", () => ({ NAME: "" }));
    const field = catalog.FindTableData("customers").FindField("name");
    return [field.RelatedTable, field.LookupKind, field.DataType, catalog.FindTableData("Customers").Parameters[0],
      catalog.FindQueryData("OPEN") instanceof g.TQueryData, catalog.FindTableData("Open"),
      catalog.IsItem("front"), catalog.IsItem("Back"), catalog.CreateRecordFields("CUSTOMERS"),
      catalog.CreateRecordFields("Open")];
  }, ["Towns", 1, 1, "Town=Paris", true, null, true, false, { NAME: "" }, null]],
  ["The start opens the main page's form once, with the page's parameters", () => {
    const made = [];
    const saved = [g.CreateModuleFormFunction, g.gvMainFormID, g._RtVappStarted];
    try {
      g.Catalog.AddPageInfo("Start", "", "I(Front!!)", "a=1`b=2");
      g.Catalog.ParsePages();
      g.CreateModuleFormFunction = (name, parameters) => { made.push([name, parameters]); return null; };
      g.gvMainFormID = "start";
      g._RtVappStarted = false;
      g._InitVapp();
      g._InitVapp();
      g._RtOpenPage("Front");
    } finally {
      [g.CreateModuleFormFunction, g.gvMainFormID, g._RtVappStarted] = saved;
    }
    return made;
  }, [["Front", "a=1\nb=2"], ["Front", ""]]],

  ["A control written as a script and a placed widget keep their set-up's values by name, each instance its own", () =>
    ["CustomControl", "Widget"].map((kind) => {
      const dial = g["Create_" + kind]().Create("Dial1", null), other = g["Create_" + kind]().Create("Dial2", null);
      dial.SetupCustomControlProps("Width2`Lines`Title`Size", "7`a\\nb`it's");
      other.SetupCustomControlProps("Width2", "0");
      return [dial.CustomProps, other.CustomProps, dial instanceof g.Container];
    }), [[{ Width2: "7", Lines: "a\\nb", Title: "it's", Size: "" }, { Width2: "0" }, true],
      [{ Width2: "7", Lines: "a\\nb", Title: "it's", Size: "" }, { Width2: "0" }, true]]],

  ["A control shows its state's image of the form's style table; a state without one shows the default", () => {
    // The form's HTML as the server wrote it: each button over its default
    // image of the sheet; Plain over an image no style item holds.
    const saved = g.document, savedStyles = g.gv_controlstyles, elements = {};
    const element = (id, style) => {
      const listeners = {};
      return (elements[id] = { id: id, style: style, listeners: listeners,
        addEventListener: (name, run) => { listeners[name] = run; } });
    };
    const sheet = (file, x, y) => ({ backgroundImage: "url(\"/Theme1/" + file + "?cls=res&xid=G\")",
      backgroundPosition: x + "px " + y + "px", backgroundColor: "white" });
    const image = (name, bundle, x, y, color) => ({ image: name, slice: "", bundle: bundle,
      position: x + "px " + y + "px", color: color === undefined ? 0x1FFFFFFF : color });
    const item = (state, fcolor, cursor, images) => ({ name: "Button", state: state, fcolor: fcolor, cursor: cursor,
      images: images });
    g.gv_controlstyles = { main: [
      item("", 0x1FFFFFFF, "default", [image("Go.png", "S1.png", 0, 0), image("Stop.png", "S1.png", 0, -24)]),
      item("MouseOver", 0xFF0000, "pointer", [image("Go.png", "S1.png", 0, -48, 0x00FF00),
        image("Stop.png", "S1.png", 0, -72)]),
      item("MouseDown", 0x1FFFFFFF, "", [image("Go.png", "S2.png", -10, 0)]),
      { name: "Edit", state: "", images: [image("Go.png", "S1.png", 0, 0)] }] };
    g.document = { getElementById: (id) => elements[id] || null };
    try {
      const form = g.Create_TWebForm().Create("Main", null);
      const controls = ["Go", "Stop", "Plain"].map((name) => {
        const button = g.Create_Button().Create(name, form);
        button.InstanceName = "Main_" + name;
        element("Main_" + name, { color: "black", cursor: "" });
        return button;
      });
      element("Main_GoBackground", sheet("S1.png", 0, 0));
      element("Main_StopBackground", sheet("S1.png", 0, -24));
      element("Main_PlainBackground", sheet("S1.png", 0, -96));
      form._RtBindControlLooks(form);
      const go = elements.Main_Go, seen = [];
      const look = (id) => [elements[id + "Background"].style.backgroundImage.replace(/^url\('\/Theme1\/|\?.*$/g, ""),
        elements[id + "Background"].style.backgroundPosition, elements[id + "Background"].style.backgroundColor,
        elements[id].style.color, elements[id].style.cursor];
      const step = (name, run) => { run(); seen.push([name, look("Main_Go"), look("Main_Stop")[1]]); };
      step("bound", () => {});
      step("mouseenter", () => go.listeners.mouseenter());
      step("mousedown", () => go.listeners.mousedown());
      step("mouseup", () => go.listeners.mouseup());
      step("mouseleave", () => go.listeners.mouseleave());
      step("disabled", () => { controls[0].Enabled = false; });
      seen.push(Object.keys(elements.Main_Plain.listeners).length, elements.Main_PlainBackground.style.backgroundPosition);
      return seen;
    } finally {
      g.document = saved;
      g.gv_controlstyles = savedStyles;
    }
  }, [["bound", ["S1.png", "0px 0px", "white", "black", ""], "0px -24px"],
    ["mouseenter", ["S1.png", "0px -48px", "#00FF00", "#FF0000", "pointer"], "0px -24px"],
    ["mousedown", ["S2.png", "-10px 0px", "white", "black", ""], "0px -24px"],
    ["mouseup", ["S1.png", "0px -48px", "#00FF00", "#FF0000", "pointer"], "0px -24px"],
    ["mouseleave", ["S1.png", "0px 0px", "white", "black", ""], "0px -24px"],
    ["disabled", ["S1.png", "0px 0px", "white", "black", ""], "0px -24px"], 0, "0px -96px"]],
  ["A container set moves its ribbon to the page it shows and says so; InfiniteLoop wraps, an index outside does nothing", () => {
    // The page's elements as the server placed them: pages side by side
    // (or one above the other) in the ribbon.
    const saved = g.document, elements = {};
    const element = (id, left, top) => (elements[id] = { style: {}, offsetLeft: left, offsetTop: top });
    g.document = { getElementById: (id) => elements[id] || null };
    try {
      const run = (orientation, loop) => {
        const set = g.Create_ContainerSet().Create("Set1", null);
        const ribbon = g.Create_ContainerSetRibbon().Create("Ribbon1", set);
        const moves = [];
        set.SetupContainerSetAttrs(0, false, loop, orientation);
        element("Ribbon1", 0, 0);
        for (let i = 0; i < 3; i++) {
          g.Create_ContainerSetPage().Create("Page" + i, ribbon);
          element("Page" + i, orientation == 0 ? 200 * i : 0, orientation == 1 ? 100 * i : 0);
        }
        const step = (name, ...args) => {
          set[name](...args);
          const style = elements.Ribbon1.style;
          moves.push([name, set.ActivePageIndex, style.left || "", style.top || ""]);
        };
        const shown = [];
        set.OnActivePageChanged = { _o: { run: (sender, page) => shown.push(sender.FName + ":" + page.FName) }, _p: "run" };
        step("ShowNextPage"); step("ShowLastPage"); step("ShowNextPage"); step("SetActivePage", 7);
        step("ShowFirstPage"); step("ShowPreviousPage");
        moves.push(shown);
        return moves;
      };
      return [run(0, true), run(1, false)];
    } finally {
      g.document = saved;
    }
  }, [[["ShowNextPage", 1, "-200px", ""], ["ShowLastPage", 2, "-400px", ""], ["ShowNextPage", 0, "0px", ""],
    ["SetActivePage", 0, "0px", ""], ["ShowFirstPage", 0, "0px", ""], ["ShowPreviousPage", 2, "-400px", ""],
    ["Set1:Page1", "Set1:Page2", "Set1:Page0", "Set1:Page2"]],
    [["ShowNextPage", 1, "", "-100px"], ["ShowLastPage", 2, "", "-200px"], ["ShowNextPage", 2, "", "-200px"],
      ["SetActivePage", 2, "", "-200px"], ["ShowFirstPage", 0, "", "0px"], ["ShowPreviousPage", 0, "", "0px"],
      ["Set1:Page1", "Set1:Page2", "Set1:Page0"]]]],

  // The System unit's objects.
  ["Exceptions keep their message and class", () => {
    try {
      throw g.Create_EConvertError().Create("bad");
    } catch (e) {
      e.Message = e.Message + "!";
      return [e.Message, e.ClassName(), e.InheritsFrom(g.Exception), g._RtIs(e, g.EAbort)];
    }
  }, ["bad!", "EConvertError", true, false]],
  ["The other dialects' names are the same classes", () => [g.Create_FormatException().Create("x").ClassName(),
    g.NotSupportedException === g.ENotSupportedException], ["EConvertError", true]],
  ["Hash codes differ per object and stay", () => {
    const a = g.Create_TObject().Create(), b = g.Create_TObject().Create();
    return [a.GetHashCode() == a.GetHashCode(), a.GetHashCode() != b.GetHashCode(), a.Equals(a), a.Equals(b)];
  }, [true, true, true, false]],
];

let failures = 0;
for (const [name, run, expected] of cases) {
  let actual;
  try {
    actual = run();
  } catch (e) {
    actual = (e && typeof e.ClassName == "function") ? raises(e.ClassName(), e.Message) : "threw " + e;
  }
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    failures++;
    console.log("FAIL " + name + "\n  expected " + JSON.stringify(expected) + "\n  got      " + JSON.stringify(actual));
  }
}
console.log(cases.length + " cases, " + failures + " failed");
process.exit(failures > 0 ? 1 : 0);
