// Runs a built browser-only project under node as its page would: the
// project's scripts in order (after the run-time library, when the first
// does not carry it); then makes the form class named and prints what it
// set itself up with as JSON:
// node form_driver.js LIBRARY_FOLDER CLASS SCRIPT...
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [library, name, ...scripts] = process.argv.slice(2);
// The programme's script carries the parts of the library it uses, as the
// page loads it; the library is loaded first only when it does not.
if (!fs.readFileSync(scripts[0], "utf8").includes("function _RtDefine("))
  require(path.join(library, "tests", "load.js")).loadLibrary(library, false);
for (const script of scripts) vm.runInThisContext(fs.readFileSync(script, "utf8"), { filename: script });
const g = globalThis;
const form = g["Create_" + name.toLowerCase()]().Create(null);
const getter = g["get" + name.toLowerCase()];
console.log(JSON.stringify({
  name: form.Name, module: form.ModuleName, attrs: [form.Attrs.Width, form.Attrs.Height,
    form.Attrs.HorizontalPlacement, form.Attrs.VerticalPlacement],
  window: [form.WinWidth, form.WinHeight], cursor: form.Cursor, color: form.Color, history: form.BrowserHistory,
  found: g.Vapp.Forms(name.toUpperCase()) === form, byGetter: typeof getter == "function" && getter() === form,
  controls: form._components.map((c) => [c.Name, c.Owner === form, c instanceof g.TWebLabel, c.CanShrink]),
  html: form.GetFormHtml()
}));
