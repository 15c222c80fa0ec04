// Loads the browser run-time library into this context, one file after the
// other as a page's script elements would (system.js first, then by name),
// so that no file leans on another's hoisted functions. Reversed, the files
// after system.js come in the opposite order.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

function loadLibrary(folder, reversed) {
  const files = fs.readdirSync(folder).filter((name) => name.endsWith(".js")).sort((a, b) => {
    if (a == "system.js" || b == "system.js") return a == "system.js" ? -1 : 1;
    return (a < b ? -1 : 1) * (reversed ? -1 : 1);
  });
  for (const name of files) {
    const file = path.join(folder, name);
    vm.runInThisContext(fs.readFileSync(file, "utf8"), { filename: file });
  }
  return files;
}

module.exports = { loadLibrary };
