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
_RtDefine("IBRProjectFolders", "TJObject", {});
_RtDefine("IBRPackageSettings", "TJObject", {});
_RtDefine("IBRProject", "IBRProjectItem", {});
_RtDefine("IBRColorScheme", "TJObject", {});
_RtDefine("IBRIDE", "TJObject", {});
_RtDefine("IBRFont", "TJObject", {});
_RtDefine("IBRMargins", "TJObject", {});
_RtDefine("IBRImageEffect_Gradient", "TJObject", {});
_RtDefine("IBRImageEffects", "TJObject", {});
_RtDefine("IBRControl", "TJObject", {});
_RtDefine("TBRCustomControl", "IBRControl", {});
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
function RegisterWidgetDll(name) { _BrGlobal("RegisterWidgetDll", [name]); }
