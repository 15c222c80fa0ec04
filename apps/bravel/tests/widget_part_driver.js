// Runs a built browser script under node and drives the widget class it
// holds: node widget_part_driver.js SCRIPT CLASS. The widget is given the
// frame and parts its design places (as a page's copy of it holds them),
// then binds its parts, takes its template and is clicked; prints what the
// parts show as JSON.
"use strict";
const fs = require("fs");
const vm = require("vm");

vm.runInThisContext(fs.readFileSync(process.argv[2], "utf8"), { filename: process.argv[2] });
const g = globalThis;
const create = g["Create_" + process.argv[3].toLowerCase()];
const widget = create().Create(null);
widget.Name = process.argv[3];
const frame = g.Create_TBRContainer().Create(widget);
frame.Name = "Frame";
const part = (make, name, id) => {
  const control = make().Create(frame);
  control.Name = name;
  control.ControlID = id;
  return control;
};
const title = part(g.Create_TextLabel, "Title", "TitlePart");
const mark = part(g.Create_TextLabel, "Mark", "");
const ok = part(g.Create_Button, "Ok", "OkPart");
widget.InitializeParts();
widget.InitFromTemplate(null);
const ready = [title.Caption, mark.Visible, title.Visible];
const click = ok.OnClick;
if (click != null && click._o != null) click._o[click._p](ok);
console.log(JSON.stringify({ ready: ready, clickedBy: click != null && click._o === widget, afterClick: title.Caption }));
