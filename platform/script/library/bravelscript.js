// The script library of custom controls and widgets: the names of
// BravelScript.pas over the host's objects. The engine defines
// _BrHostObject (a host object by number) and ScriptGlobalObject before
// this file runs.
_RtDefine("IBRList", "TJObject", {});
_RtDefine("IBRStrings", "TJObject", {});
_RtDefine("ITList", "TJObject", {});
_RtDefine("ITStringList", "TJObject", {});
_RtDefine("IBRProjectItem", "TJObject", {});
_RtDefine("IBRDatabaseItem", "IBRProjectItem", {});
_RtDefine("IBRTableItem", "IBRDatabaseItem", {});
_RtDefine("IBRQueryItem", "IBRDatabaseItem", {});
["IBRReportItem", "IBRFormItem", "IBRPageItem", "IBRModuleItem", "IBRWebMethodItem", "IBRWidgetItem"].forEach(
    function (name) { _RtDefine(name, "IBRProjectItem", {}); });
_RtDefine("IBRProjectFolders", "TJObject", {});
_RtDefine("IBRPackageSettings", "TJObject", {});
_RtDefine("IBRProject", "IBRProjectItem", {});
_RtDefine("IBRColorScheme", "TJObject", {});
_RtDefine("IBRIDE", "TJObject", {});
_RtDefine("IBRFont", "TJObject", {});
_RtDefine("IBRMargins", "TJObject", {});
_RtDefine("IBRImageEffect_Gradient", "TJObject", {});
_RtDefine("IBRImageEffects", "TJObject", {});
_RtDefine("IBRControlIcon", "TJObject", {});
_RtDefine("IBRForm", "TJObject", {});
_RtDefine("IBRControlDesigner", "TJObject", {});
_RtDefine("IBRControl", "TJObject", {});
_RtDefine("IBRContainer", "IBRControl", {});
_RtDefine("IBRCompositeControl", "IBRContainer", {});
_RtDefine("IBRWidgetControl", "IBRCompositeControl", {});
_RtDefine("IBRCtlContainer", "IBRContainer", {});
["IBRCtlButton", "IBRCtlCheckbox", "IBRCtlCombobox", "IBRCtlDateTimeEdit", "IBRCtlEdit", "IBRCtlFlash",
 "IBRCtlImage", "IBRCtlLabel", "IBRCtlListBox", "IBRCtlProgressBar", "IBRCtlRadioButton", "IBRCtlSubForm",
 "IBRCtlSubReport", "IBRCtlTimer", "IBRDropDown"].forEach(function (name) { _RtDefine(name, "IBRControl", {}); });
_RtDefine("TBRCustomControl", "IBRWidgetControl", {});
_RtDefine("TWidgetControl", "TBRCustomControl", {});
_RtDefine("Widget", "TWidgetControl", {});
function GetBravelIDE() { return _BrGlobal("GetBravelIDE", []); }
function TList() { return _BrGlobal("TList", []); }
function TStringList() { return _BrGlobal("TStringList", []); }
function RegisterCustomControl(name) { _BrGlobal("RegisterCustomControl", [name]); }
function RegisterCustomDesignControl(name) { _BrGlobal("RegisterCustomDesignControl", [name]); }
function WriteToOutputPanel(text) { _BrGlobal("WriteToOutputPanel", [text]); }
function RegisterWidget(name) { _BrGlobal("RegisterWidget", [name]); }
function RegisterInternalWidget(name) { _BrGlobal("RegisterInternalWidget", [name]); }
function RegisterWidgetAction(caption, method) { _BrGlobal("RegisterWidgetAction", [caption, method]); }
function OutputMessage(text) { _BrGlobal("WriteToOutputPanel", [text]); }
function UniqueName(owner, baseName) { return owner == null ? String(baseName) + "1" : owner.UniqueName(baseName); }
function MicsToPixels(value) { return Math.round(value * 96 / 25400); }
function FileExists(name) { return _BrGlobal("FileExists", [name]) === true; }
function DirectoryExists(name) { return _BrGlobal("DirectoryExists", [name]) === true; }
// File names of the system's folders ("/"); a backslash separates as well.
function _BrNameStart(name) { return Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1; }
function _BrExtensionAt(name) {
  var dot = name.lastIndexOf(".");
  return dot >= _BrNameStart(name) ? dot : name.length;
}
function ChangeFileExt(name, extension) { name = String(name); return name.substring(0, _BrExtensionAt(name)) + extension; }
function ExtractFilePath(name) { name = String(name); return name.substring(0, _BrNameStart(name)); }
function ExtractFileName(name) { name = String(name); return name.substring(_BrNameStart(name)); }
function ExtractFileExt(name) { name = String(name); return name.substring(_BrExtensionAt(name)); }
// StringReplace of three arguments replaces every occurrence; with the
// flags it is the run time's.
var StringReplace = (function (runTime) {
  return function (s, oldPattern, newPattern, flags) {
    return runTime(s, oldPattern, newPattern, arguments.length < 4 ? { 0: 1 } : flags);
  };
})(StringReplace);
function RegisterWidgetDll(name) { _BrGlobal("RegisterWidgetDll", [name]); }
