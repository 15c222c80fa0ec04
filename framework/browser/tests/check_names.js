// Checks that the run-time library defines every External declaration of
// the browser units: node check_names.js LIBRARY_FOLDER DECLARATIONS.json
// [reversed] (the files after system.js loaded in the opposite order).
// The declarations (read from the units by run_library_tests.py) are the
// global names (routines, constants, variables, classes and class aliases)
// and, per class, its members: a run-time class must give each of them to
// an object its creator makes; an object of the script's own (a TJObject
// descendant) must have each public member.
"use strict";
const fs = require("fs");
const { loadLibrary } = require("./load.js");

loadLibrary(process.argv[2], process.argv[4] == "reversed");
const declarations = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));
const missing = [];
const scope = globalThis;

for (const name of declarations.globals)
  if (typeof scope[name] == "undefined") missing.push(name);
for (const routine of declarations.routines)
  if (typeof scope[routine] != "function") missing.push(routine + " (not a function)");
for (const type of declarations.classes) {
  const ctor = scope[type.name];
  if (typeof ctor != "function") {
    missing.push(type.name + " (no class)");
    continue;
  }
  let instance;
  if (type.jobject) {
    instance = new ctor();
  } else {
    for (const prefix of ["Register_", "j", "Create_", "q"])
      if (typeof scope[prefix + type.name] != "function") missing.push(prefix + type.name);
    if (typeof scope["Create_" + type.name] != "function") continue;
    instance = scope["Create_" + type.name]();
    if (type.parent && !(instance instanceof scope[type.parent]))
      missing.push(type.name + " (does not descend from " + type.parent + ")");
    if (instance.zb !== type.name) missing.push(type.name + " (class name " + instance.zb + ")");
    if (instance.ClassName() !== type.declared) missing.push(type.name + " (ClassName " + instance.ClassName() + ")");
  }
  for (const member of type.members)
    if (!(member in instance)) missing.push(type.name + "." + member);
}
if (missing.length > 0) {
  console.log("not defined by the run-time library: " + missing.join(", "));
  process.exit(1);
}
console.log(declarations.globals.length + declarations.routines.length + " names, " + declarations.classes.length +
  " classes defined");
