// The run-time library of SystemDOMHtml: the browser's HTML elements under
// the names SystemDOMHtml.pas declares. Where there is no document (node),
// the elements of the stand-in model of systemdom.js get these members.

function _DomHtmlElement() {}
function _DomInputElement() {}
// The prototypes are built at the first element, when systemdom.js has
// built the ones they extend, whatever order the files came in.
var _DomHtmlReady;
function _DomHtmlClasses() {
  if (_DomHtmlReady) return;
  _DomHtmlReady = true;
  _DomHtmlElement.prototype = Object.create(_DomElement.prototype, {
    title: {
      get: function () { return this.getAttribute("title") || ""; },
      set: function (v) { this.setAttribute("title", v); }
    },
    hidden: {
      get: function () { return this.getAttribute("hidden") != null; },
      set: function (v) {
        if (v) this.setAttribute("hidden", ""); else delete this._attributes.hidden;
      }
    }
  });
  _DomHtmlElement.prototype.focus = function () {
    if (typeof document != "undefined") document.activeElement = this;
  };
  _DomHtmlElement.prototype.blur = function () {
    if (typeof document != "undefined" && document.activeElement === this) document.activeElement = null;
  };
  // Runs the element's onclick handler, as a click of the user would.
  _DomHtmlElement.prototype.click = function () {
    if (typeof this.onclick == "function" && !this.disabled) this.onclick({ type: "click", target: this });
  };

  _DomInputElement.prototype = Object.create(_DomHtmlElement.prototype);
  _DomInputElement.prototype.value = "";
  _DomInputElement.prototype.checked = false;
  _DomInputElement.prototype.disabled = false;
}

// The element of a tag of the stand-in model.
function _DomHtmlElementFor(tagName) {
  _DomHtmlClasses();
  return String(tagName).toLowerCase() == "input" ? new _DomInputElement() : new _DomHtmlElement();
}

var TJSHTMLElement = (typeof HTMLElement != "undefined") ? HTMLElement : _DomHtmlElement;
var TJSHTMLInputElement = (typeof HTMLInputElement != "undefined") ? HTMLInputElement : _DomInputElement;

// Loaded after systemdom.js: the stand-in document's elements become HTML
// elements.
if (typeof _DomElement == "function" && _DomElement.prototype.getAttribute) {
  _DomHtmlClasses();
  if (typeof document != "undefined" && document instanceof _DomDocument)
    (function upgrade(node) {
      for (var i = 0; i < node.childNodes.length; i++) {
        var child = node.childNodes[i];
        if (child instanceof _DomElement && !(child instanceof _DomHtmlElement))
          Object.setPrototypeOf(child, Object.getPrototypeOf(_DomHtmlElementFor(child.nodeName)));
        upgrade(child);
      }
    })(document);
}
