// The run-time library of SystemCatalog: the application's start in the
// browser, under the names SystemCatalog.pas declares.
//
// The browser programme's main body names the main form and calls
// _InitVapp; a page may run it again (its script's end and its load
// event), so the start happens once. A form whose script the page has not
// loaded yet is made once its script (the module's own, named after it)
// has arrived.

var gvMainFormID = "";
var CreateModuleFormFunction = null;
var _RtVappStarted = false;

// The address of a module's script: served beside the page's base with the
// code class, published beside the page otherwise.
function _RtModuleScript(name) {
  if (typeof gvBaseURL == "string") return gvBaseURL + encodeURIComponent(name) + ".js?cls=code";
  return encodeURIComponent(name) + ".js";
}

// Makes the form of a module through the application's form factory; a
// form whose class is not loaded yet is made when its script is.
function _RtOpenForm(name, parameters) {
  if (name == "" || typeof CreateModuleFormFunction != "function") return null;
  try {
    return CreateModuleFormFunction(name, parameters);
  } catch (error) {
    if (!(error instanceof ReferenceError) || typeof document == "undefined" ||
        (typeof _lddmods != "undefined" && _lddmods[name])) throw error;
    var script = document.createElement("script");
    script.src = _RtModuleScript(name);
    script.onload = function () { CreateModuleFormFunction(name, parameters); };
    document.head.appendChild(script);
    return null;
  }
}

function _InitVapp() {
  if (_RtVappStarted) return;
  _RtVappStarted = true;
  _RtOpenForm(gvMainFormID, "");
}
