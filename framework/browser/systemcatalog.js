// The run-time library of SystemCatalog: the application's start in the
// browser, under the names SystemCatalog.pas declares.
//
// The browser programme's main body names the main form and calls
// _InitVapp; a page may run it again (its script's end and its load
// event), so the start happens once.

var gvMainFormID = "";
var CreateModuleFormFunction = null;
var _RtVappStarted = false;

function _InitVapp() {
  if (_RtVappStarted) return;
  _RtVappStarted = true;
  if (gvMainFormID != "" && typeof CreateModuleFormFunction == "function")
    CreateModuleFormFunction(gvMainFormID, "");
}
