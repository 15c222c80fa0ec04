// The run-time library of SystemCatalog: the application's start in the
// browser and the catalog the application's catalog unit fills, under the
// names SystemCatalog.pas declares.
//
// The browser programme's main body names the main form (or page) and
// calls _InitVapp; a page may run it again (its script's end and its load
// event), so the start happens once. A form whose script the page has not
// loaded yet is made once its script (the module's own, named after it)
// has arrived; a form made is put into the page.

// The form or page the application opens with: the one the page names
// (the server's start page says which), else the main program's.
var gvMainFormID = typeof gvmainformid == "string" ? gvmainformid : "";
var CreateModuleFormFunction = null;
var GetWebMethodFunction = null;
var _RtVappStarted = false;

// A table's or query's field as the catalog unit describes it: its lookup
// kind (TLookupKind), the related table with its key and display fields,
// and its generic data type (TGenericDataType).
_RtDefine("TCatalogField", "TObject", {}, function () {
  this.FieldName = "";
  this.LookupKind = 0;
  this.RelatedTable = "";
  this.RelatedKeyField = "";
  this.RelatedDisplayField = "";
  this.DataType = 0;
});

// A table of the application: its fields in order, found by name without
// regard to case, and its parameters as name=value lines.
_RtDefine("TTableData", "TObject", {
  AddField: function (name, lookupKind, relatedTable, relatedKeyField, relatedDisplayField, dataType) {
    var field = Create_TCatalogField().Create();
    field.FieldName = String(name);
    field.LookupKind = Number(lookupKind);
    field.RelatedTable = String(relatedTable);
    field.RelatedKeyField = String(relatedKeyField);
    field.RelatedDisplayField = String(relatedDisplayField);
    field.DataType = Number(dataType);
    this.Fields.push(field);
    return field;
  },
  FindField: function (name) {
    var wanted = String(name).toLowerCase();
    for (var i = 0; i < this.Fields.length; i++)
      if (this.Fields[i].FieldName.toLowerCase() == wanted) return this.Fields[i];
    return null;
  },
  Destroy: function () {
    for (var i = 0; i < this.Fields.length; i++) free(this.Fields[i]);
    this.Fields = [];
    free(this.Parameters);
    this.Parameters = null;
  }
}, function () {
  this.Name = "";
  this.Fields = [];
  this.Parameters = Create_TStringList().Create();
});

// A query of the application, described as a table is.
_RtDefine("TQueryData", "TTableData", {});

// The packages the application uses, by qualified name, each with its
// settings (or null): an object of the script, as the catalog unit writes
// it.
function TPackagesConfig() {}

// One page of the application: its address, title, state and parameters,
// and, once the pages are parsed, the form it opens with and what each
// sub-form of its forms shows.
_RtDefine("TPageInfo", "TObject", {}, function () {
  this.URL = "";
  this.Title = "";
  this.State = "";
  this.Params = "";
  this.MainForm = "";
  this.States = [];
});

// Reads a page-state text (percent-encoded entries "I(" + shown form +
// "!" + form + ":" + sub-form + "!" + parameters + ")"): each entry as
// {ShownForm, Form, SubForm, Params}; an entry without form and sub-form
// names the page's own form.
function _RtPageStates(text) {
  var decoded;
  try {
    decoded = decodeURIComponent(String(text));
  } catch (error) {
    decoded = String(text);
  }
  var states = [], entry = /I\(([^!)]*)!([^!)]*)!([^)]*)\)/g, found;
  while ((found = entry.exec(decoded)) != null) {
    var place = found[2], colon = place.indexOf(":");
    states.push({
      ShownForm: found[1],
      Form: colon < 0 ? place : place.substr(0, colon),
      SubForm: colon < 0 ? "" : place.substr(colon + 1),
      Params: found[3]
    });
  }
  return states;
}

// The application's catalog as the browser knows it: its tables and
// queries with their fields, its items, pages and data sources, and the
// settings the catalog unit gives.
_RtDefine("TCatalog", "TObject", {
  AddTableData: function (name) {
    var table = Create_TTableData().Create();
    table.Name = String(name);
    this._tables.push(table);
    return table;
  },
  AddQueryData: function (name) {
    var query = Create_TQueryData().Create();
    query.Name = String(name);
    this._queries.push(query);
    return query;
  },
  AddItemData: function (name) { this._items.push(String(name)); },
  AddPageInfo: function (url, title, state, params) {
    var page = Create_TPageInfo().Create();
    page.URL = String(url);
    page.Title = String(title);
    page.State = String(state);
    page.Params = String(params);
    this._pages.push(page);
    return page;
  },
  // Reads the pages' states: each page's form and sub-form choices.
  ParsePages: function () {
    for (var i = 0; i < this._pages.length; i++) {
      var page = this._pages[i];
      page.States = _RtPageStates(page.State);
      page.MainForm = "";
      for (var j = 0; j < page.States.length && page.MainForm == ""; j++)
        if (page.States[j].Form == "" && page.States[j].SubForm == "") page.MainForm = page.States[j].ShownForm;
    }
  },
  // The function that makes a data source's empty record.
  RegisterDataSource: function (name, createRecordFields) {
    this._dataSources[String(name).toLowerCase()] = createRecordFields;
  },
  _Find: function (list, name, key) {
    var wanted = String(name).toLowerCase();
    for (var i = 0; i < list.length; i++) if (String(list[i][key]).toLowerCase() == wanted) return list[i];
    return null;
  },
  FindTableData: function (name) { return this._Find(this._tables, name, "Name"); },
  FindQueryData: function (name) { return this._Find(this._queries, name, "Name"); },
  // The page of an address (the first of that address), or null.
  FindPage: function (url) { return this._Find(this._pages, url, "URL"); },
  IsItem: function (name) {
    var wanted = String(name).toLowerCase();
    for (var i = 0; i < this._items.length; i++) if (this._items[i].toLowerCase() == wanted) return true;
    return false;
  },
  // A new record of a data source: its fields with their defaults; null
  // for a data source the catalog does not know.
  CreateRecordFields: function (name) {
    var make = this._dataSources[String(name).toLowerCase()];
    return typeof make == "function" ? make() : null;
  }
}, function () {
  this._tables = [];
  this._queries = [];
  this._items = [];
  this._pages = [];
  this._dataSources = Object.create(null);
  this.HttpPort = 0;
  this.HttpsPort = 0;
  this.WebPageAlignment = 0;
  this.PageMarginLeft = 0;
  this.PageMarginTop = 0;
  this.PageMarginRight = 0;
  this.PageMarginBottom = 0;
  this.ResourcesPackaged = false;
  this.DefaultTheme = "";
  this.PackagesConfig = null;
});

var Catalog = null;
_RtWhen(function () { return typeof Create_TCatalog == "function" && typeof Create_TStringList == "function"; },
  function () { Catalog = Create_TCatalog().Create(); });

// The address of a module's script: served beside the page's base with the
// code class, published beside the page otherwise.
function _RtModuleScript(name) {
  if (typeof gvBaseURL == "string") return gvBaseURL + encodeURIComponent(name) + ".js?cls=code";
  return encodeURIComponent(name) + ".js";
}

// Makes the form through the factory and puts it into the page.
function _RtMakeForm(name, parameters) {
  var form = CreateModuleFormFunction(name, parameters);
  if (form != null && typeof form._RtLoad == "function") form._RtLoad();
  return form;
}

// Makes the form of a module through the application's form factory; a
// form whose class is not loaded yet is made when its script is.
function _RtOpenForm(name, parameters) {
  if (name == "" || typeof CreateModuleFormFunction != "function") return null;
  try {
    return _RtMakeForm(name, parameters);
  } catch (error) {
    if (!(error instanceof ReferenceError) || typeof document == "undefined" ||
        (typeof _lddmods != "undefined" && _lddmods[name])) throw error;
    var script = document.createElement("script");
    script.src = _RtModuleScript(name);
    script.onload = function () { _RtMakeForm(name, parameters); };
    document.head.appendChild(script);
    return null;
  }
}

// Opens a page of the catalog (its form, with the page's parameters as
// name=value lines), else the form of that name.
function _RtOpenPage(name) {
  var page = Catalog != null ? Catalog.FindPage(name) : null;
  if (page == null) return _RtOpenForm(name, "");
  if (page.Title != "" && typeof document != "undefined") document.title = page.Title;
  return _RtOpenForm(page.MainForm, String(page.Params).split("`").join("\n"));
}

function _InitVapp() {
  if (_RtVappStarted) return;
  _RtVappStarted = true;
  _RtOpenPage(gvMainFormID);
}
