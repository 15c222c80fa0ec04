// The controls made of parts that the designer places as one: the file
// uploader with its edit and buttons, the popup window with its header,
// caption label, close button and content container, the container set
// with its ribbon and pages, and the controls written as scripts. Built over
// the standard controls of systemcontrolsstd.js, whichever file loads first.
// The file uploader: the page's file field lies over the select button;
// the edit shows the chosen file's name; the submit button (or Upload)
// sends the file to the application's upload server (?cls=upl), whose
// answer, loaded into the uploader's frame, calls _RtUploadDone with the
// upload's number, and OnUploadComplete runs.
var _RtUploads = { next: 1 };
function _RtUploadDone(id, success, message) {
  var uploader = _RtUploads[id];
  if (uploader === void (0)) return;
  delete _RtUploads[id];
  uploader.UploadSucceeded = !!success;
  uploader.UploadMessage = String(message);
  _FireEvent(uploader.FOnUploadComplete, uploader);
}
_RtDefine("FileUploader", "Container", {
  _Parts: function () {
    var element = this._Element();
    if (element == null) return null;
    var buttons = element.querySelectorAll("input[type=button]");
    return { form: element.querySelector("form"), file: element.querySelector("input[type=file]"),
      edit: element.querySelector("input[type=text]"),
      submit: this.ShowSubmitButton && buttons.length > 1 ? buttons[buttons.length - 1] : null };
  },
  InitializeParts: function () {
    TWebControl.prototype.InitializeParts.call(this);
    var parts = this._Parts(), self = this;
    if (parts == null || parts.file == null) return;
    parts.file.onchange = function () {
      // Browsers give a chosen file's name behind a made-up folder.
      var name = String(parts.file.value).replace(/^.*[\\\/]/, "");
      if (parts.edit != null) parts.edit.value = name;
    };
    if (parts.submit != null) parts.submit.onclick = function (event) {
      if (event != null && event.stopPropagation) event.stopPropagation();
      if (self.Enabled) self.Upload();
    };
  },
  // Sends the chosen file; nothing without one.
  Upload: function () {
    var parts = this._Parts();
    if (parts == null || parts.form == null || parts.file == null || String(parts.file.value) == "") return;
    var id = String(_RtUploads.next++);
    _RtUploads[id] = this;
    parts.form.action = (typeof gvBaseURL == "string" ? gvBaseURL : "") + "?cls=upl&cbf=_RtUploadDone&upid=" + id;
    parts.form.submit();
  },
  OnUploadComplete: {
    get: function () { return this.FOnUploadComplete; },
    set: function (v) { this.FOnUploadComplete = v; }
  }
}, function () {
  this.ShowSubmitButton = true;
  this.UploadSucceeded = false;
  this.UploadMessage = "";
  this.FOnUploadComplete = _NoEvent();
});
_RtDefine("FileEdit", "TextEdit", {}, function () {});
_RtDefine("FileSelectButton", "Button", {}, function () {});
_RtDefine("FileSubmitButton", "Button", {}, function () {});
// The popup window shows where the design placed it; its header's close
// button (the header's button part) hides it, Show shows it again.
_RtDefine("PopupWindow", "Container", {
  InitializeParts: function () {
    TWebControl.prototype.InitializeParts.call(this);
    var element = this._Element(), self = this;
    var header = element == null ? null : element.firstElementChild;
    var close = header == null ? null : header.querySelector("input[type=button]");
    if (close != null) close.onclick = function (event) {
      if (event != null && event.stopPropagation) event.stopPropagation();
      self.Hide();
    };
  }
}, function () {});
_RtDefine("PopupHeader", "Container", {}, function () {});
_RtDefine("PopupWindowContainer", "Container", {}, function () {});
_RtDefine("PopupLabel", "TextLabel", {}, function () {});
_RtDefine("PopupButton", "Button", {}, function () {});
// Enumerations come as their ordinal numbers (TPageOrientation:
// poHorizontal 0, poVertical 1).
// The set shows a page by moving its ribbon so that the page lies within
// the set's rectangle (sliding there with AnimateScroll); the pages are the
// ribbon's pages in design order. An index outside the pages changes
// nothing; InfiniteLoop turns the page after the last into the first and
// the one before the first into the last. OnActivePageChanged runs with the
// set and the page it shows when that page changed.
_RtDefine("ContainerSet", "Container", {
  SetupContainerSetAttrs: function (activePageIndex, animateScroll, infiniteLoop, pageOrientation) {
    this.ActivePageIndex = activePageIndex;
    this.AnimateScroll = !!animateScroll;
    this.InfiniteLoop = !!infiniteLoop;
    this.PageOrientation = pageOrientation;
  },
  _Ribbon: function () {
    var owned = this._components;
    for (var i = 0; i < owned.length; i++) if (owned[i] instanceof ContainerSetRibbon) return owned[i];
    return null;
  },
  GetPageCount: function () { return this._Pages().length; },
  _Pages: function () {
    var ribbon = this._Ribbon();
    return ribbon == null ? [] : ribbon._components.filter(function (c) { return c instanceof ContainerSetPage; });
  },
  SetActivePage: function (index) {
    var pages = this._Pages();
    index = Number(index);
    if (!(index >= 0 && index < pages.length)) return;
    var ribbon = this._Ribbon(), element = ribbon._Element(), page = pages[index]._Element();
    if (element != null && element.style != null && page != null) {
      element.style.transition = this.AnimateScroll ? "left 0.3s, top 0.3s" : "";
      if (this.PageOrientation == 1) element.style.top = -page.offsetTop + "px";
      else element.style.left = -page.offsetLeft + "px";
    }
    var changed = index != this.ActivePageIndex, handler = this.FOnActivePageChanged;
    this.ActivePageIndex = index;
    if (changed && handler != null && handler._o != null) handler._o[handler._p](this, pages[index]);
  },
  OnActivePageChanged: {
    get: function () { return this.FOnActivePageChanged; },
    set: function (v) { this.FOnActivePageChanged = v; }
  },
  ShowFirstPage: function () { this.SetActivePage(0); },
  ShowLastPage: function () { this.SetActivePage(this.GetPageCount() - 1); },
  ShowNextPage: function () {
    var count = this.GetPageCount();
    if (this.ActivePageIndex < count - 1) this.SetActivePage(this.ActivePageIndex + 1);
    else if (this.InfiniteLoop) this.SetActivePage(0);
  },
  ShowPreviousPage: function () {
    if (this.ActivePageIndex > 0) this.SetActivePage(this.ActivePageIndex - 1);
    else if (this.InfiniteLoop) this.SetActivePage(this.GetPageCount() - 1);
  }
}, function () {
  this.ActivePageIndex = 0;
  this.AnimateScroll = true;
  this.InfiniteLoop = true;
  this.PageOrientation = 0;
  this.FOnActivePageChanged = _NoEvent();
});
_RtDefine("ContainerSetRibbon", "Container", {}, function () {});
_RtDefine("ContainerSetPage", "Container", {
  SetupContainerSetPageAttrs: function (canGrow, canShrink, shrinkOnHide, layout) {
    this.SetupContainerAttrs(canGrow, canShrink, shrinkOnHide, layout);
  }
}, function () {});

// A control written as a script: its script runs in the designer only, so
// here it is a container of the parts the script made. Its set-up line
// gives the script's declared properties: the names and the values, each
// list joined by a grave accent (a list property's lines joined by the two
// characters backslash and n); CustomProps keeps them by name.
_RtDefine("CustomControl", "Container", {
  SetupCustomControlProps: function (names, values) {
    _RtKeepCustomProps(this, names, values);
  }
}, function () {
  this.CustomProps = {};
});

// The menus: a bar of menus, each dropping a bar of items, separators and
// sub-menus, and the drop-down the developer fills; their set-up is the
// drop-down's and the container's. A menu's popup (the part the server
// writes hidden) shows while the mouse is over the menu with
// DropOnMouseOver, else a click on its button shows and hides it; the
// boxes around it stop clipping it while it shows.
(function () {
  var popupMethods = {
    _Popup: function () {
      var element = this._Element();
      if (element == null) return null;
      for (var i = 0; i < element.children.length; i++)
        if (element.children[i].style.display == "none" || element.children[i]._RtPopup) return element.children[i];
      return null;
    },
    ShowPopup: function () {
      var element = this._Element(), popup = this._Popup();
      if (popup == null || popup._RtClipped) return;
      popup._RtPopup = true;
      var kept = popup._RtClipped = [];
      var set = function (box, name, value) {
        kept.push([box, name, box.style[name]]);
        box.style[name] = value;
      };
      for (var box = element; box != null && box.id != "__Root"; box = box.parentElement) {
        set(box, "overflow", "visible");
        // A flowing bar's inner box is wider than the page: it takes its
        // entries' width while nothing clips it.
        if (/Flow$/.test(box.id)) set(box, "width", "auto");
      }
      set(element, "zIndex", "1000");
      popup.style.display = "block";
    },
    HidePopup: function () {
      var popup = this._Popup();
      if (popup == null || !popup._RtClipped) return;
      popup.style.display = "none";
      // Put back in the opposite order: a box set twice gets its first value.
      popup._RtClipped.reverse().forEach(function (kept) { kept[0].style[kept[1]] = kept[2]; });
      popup._RtClipped = null;
    },
    InitializeParts: function () {
      TWebControl.prototype.InitializeParts.call(this);
      var element = this._Element(), self = this;
      if (element == null || this._Popup() == null) return;
      var button = element.querySelector("input[type=button]");
      if (button != null) button.onclick = function (event) {
        if (event != null && event.stopPropagation) event.stopPropagation();
        if (!self.Enabled) return;
        // A menu that drops on the mouse stays open under it.
        if (self._Popup()._RtClipped && !self.DropOnMouseOver) self.HidePopup(); else self.ShowPopup();
      };
      element.onmouseenter = function () { if (self.DropOnMouseOver && self.Enabled) self.ShowPopup(); };
      element.onmouseleave = function () { if (self.DropOnMouseOver) self.HidePopup(); };
    }
  };
  var dropDown = function (className) {
    var methods = {};
    for (var m in popupMethods) methods[m] = popupMethods[m];
    methods["Setup" + className + "Attrs"] = function (buttonStyle, dropOnMouseOver, floating, position, alignment) {
      this.SetupDropDownAttrs(buttonStyle, dropOnMouseOver, floating, position, alignment);
    };
    _RtDefine(className, "DropDown", methods, function () {});
  };
  dropDown("PopupContainer");
  dropDown("SubMenu");
  dropDown("Menu");
  var bar = function (className, parent) {
    var methods = {};
    methods["Setup" + className + "Attrs"] = function (canGrow, canShrink, layout) {
      this.CanGrow = canGrow;
      this.CanShrink = !!canShrink;
      this.Layout = layout;
    };
    _RtDefine(className, parent, methods, function () {});
  };
  bar("SubMenuBar", "Container");
  bar("MenuBar", "SubMenuBar");
})();
_RtDefine("MenuItem", "Button", {}, function () {});
_RtDefine("MenuSeparator", "Rectangle", {}, function () {});

// Registered when the factory and the classes are there.
(function () {
  // ccForm, ccPage, ccReport and ccWidget
  var everywhere = { 0: 1, 1: 1, 2: 1, 3: 1 };
  var names = ["FileUploader", "FileEdit", "FileSelectButton", "FileSubmitButton", "PopupWindow", "PopupHeader",
    "PopupWindowContainer", "PopupLabel", "PopupButton", "ContainerSet", "ContainerSetRibbon", "ContainerSetPage",
    "CustomControl", "PopupContainer", "SubMenu", "Menu", "SubMenuBar", "MenuBar", "MenuItem", "MenuSeparator"];
  _RtWhen(function () {
    return typeof WebControlFactory != "undefined" && names.every(_RtReady);
  }, function () {
    for (var i = 0; i < names.length; i++) WebControlFactory.RegisterWebControl(_RtScope[names[i]], everywhere);
  });
})();
