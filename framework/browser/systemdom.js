// The run-time library of SystemDOM: the browser's own document object
// model under the names SystemDOM.pas declares. In a browser the classes
// are the browser's and document and window its own objects; where there is
// no document (node), a small model of nodes, elements and the document
// stands in, enough for programs and their tests to run.

function _DomNode() {}
_DomNode.prototype = {
  nodeName: "",
  parentNode: null,
  appendChild: function (child) {
    if (child.parentNode != null) child.parentNode.removeChild(child);
    this.childNodes.push(child);
    child.parentNode = this;
    return child;
  },
  removeChild: function (child) {
    var at = this.childNodes.indexOf(child);
    if (at < 0) throw new Error("The node to be removed is not a child of this node.");
    this.childNodes.splice(at, 1);
    child.parentNode = null;
    return child;
  },
  get textContent() {
    if (this.nodeName == "#text") return this._text;
    var text = "";
    for (var i = 0; i < this.childNodes.length; i++) text += this.childNodes[i].textContent;
    return text;
  },
  set textContent(value) {
    if (this.nodeName == "#text") {
      this._text = String(value);
      return;
    }
    while (this.childNodes.length > 0) this.removeChild(this.childNodes[0]);
    if (String(value) != "") this.appendChild(_DomText(String(value)));
  }
};
function _DomText(text) {
  var node = new _DomNode();
  node.nodeName = "#text";
  node.childNodes = [];
  node._text = text;
  return node;
}
function _DomEscape(text) {
  return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function _DomElement() {}
_DomElement.prototype = Object.create(_DomNode.prototype, {
  id: {
    get: function () { return this.getAttribute("id") || ""; },
    set: function (v) { this.setAttribute("id", v); }
  },
  className: {
    get: function () { return this.getAttribute("class") || ""; },
    set: function (v) { this.setAttribute("class", v); }
  },
  // The children as markup; markup set is kept as it is given.
  innerHTML: {
    get: function () {
      var html = "";
      for (var i = 0; i < this.childNodes.length; i++) {
        var child = this.childNodes[i];
        html += child.nodeName == "#text" ? _DomEscape(child._text) :
          child.nodeName == "#html" ? child._text : child.outerHTML;
      }
      return html;
    },
    set: function (v) {
      this.textContent = "";
      if (String(v) != "") {
        var raw = _DomText(String(v));
        raw.nodeName = "#html";
        this.appendChild(raw);
      }
    }
  },
  outerHTML: {
    get: function () {
      var tag = this.nodeName.toLowerCase(), html = "<" + tag;
      for (var name in this._attributes)
        html += " " + name + "=\"" + _DomEscape(this._attributes[name]).replace(/"/g, "&quot;") + "\"";
      return html + ">" + this.innerHTML + "</" + tag + ">";
    }
  }
});
_DomElement.prototype.getAttribute = function (name) {
  var key = String(name).toLowerCase();
  return Object.prototype.hasOwnProperty.call(this._attributes, key) ? this._attributes[key] : null;
};
_DomElement.prototype.setAttribute = function (name, value) {
  this._attributes[String(name).toLowerCase()] = String(value);
};

function _DomDocument() {}
_DomDocument.prototype = Object.create(_DomNode.prototype);
_DomDocument.prototype.title = "";
_DomDocument.prototype.body = null;
_DomDocument.prototype.activeElement = null;
_DomDocument.prototype.createElement = function (tagName) {
  var make = (typeof _DomHtmlElementFor == "function") ? _DomHtmlElementFor(tagName) : null;
  var element = make || new _DomElement();
  element.nodeName = String(tagName).toUpperCase();
  element.childNodes = [];
  element._attributes = {};
  return element;
};
// The first element of the document, in document order, with the id.
_DomDocument.prototype.getElementById = function (id) {
  var search = function (node) {
    for (var i = 0; i < node.childNodes.length; i++) {
      var child = node.childNodes[i];
      if (child._attributes && child._attributes.id === String(id)) return child;
      var found = search(child);
      if (found) return found;
    }
    return null;
  };
  return search(this);
};

function _DomWindow() {}
_DomWindow.prototype = {
  alert: function (text) { console.log(String(text)); },
  // The handler is a function or a method pointer.
  setTimeout: function (handler, delay) {
    var run = typeof handler == "function" ? handler : function () { handler._o[handler._p](); };
    return setTimeout(run, delay);
  }
};

var TJSNode = (typeof Node != "undefined") ? Node : _DomNode;
var TJSElement = (typeof Element != "undefined") ? Element : _DomElement;
var TJSDocument = (typeof Document != "undefined") ? Document : _DomDocument;
var TJSWindow = (typeof Window != "undefined") ? Window : _DomWindow;

if (typeof document == "undefined") {
  _RtScope.document = (function () {
    var d = new _DomDocument();
    d.nodeName = "#document";
    d.childNodes = [];
    var html = d.appendChild(d.createElement("html"));
    d.documentElement = html;
    d.head = html.appendChild(d.createElement("head"));
    d.body = html.appendChild(d.createElement("body"));
    return d;
  })();
}
if (typeof window == "undefined") {
  _RtScope.window = new _DomWindow();
  _RtScope.window.document = _RtScope.document;
}
