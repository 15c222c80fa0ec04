// The controls made of parts that the designer places as one: the file
// uploader with its edit and buttons, the popup window with its header,
// caption label, close button and content container, the container set
// with its ribbon and pages, and the controls written as scripts. Built over
// the standard controls of systemcontrolsstd.js, whichever file loads first.
_RtDefine("FileUploader", "Container", {}, function () {
  this.ShowSubmitButton = true;
});
_RtDefine("FileEdit", "TextEdit", {}, function () {});
_RtDefine("FileSelectButton", "Button", {}, function () {});
_RtDefine("FileSubmitButton", "Button", {}, function () {});
_RtDefine("PopupWindow", "Container", {}, function () {});
_RtDefine("PopupHeader", "Container", {}, function () {});
_RtDefine("PopupWindowContainer", "Container", {}, function () {});
_RtDefine("PopupLabel", "TextLabel", {}, function () {});
_RtDefine("PopupButton", "Button", {}, function () {});
// Enumerations come as their ordinal numbers (TPageOrientation:
// poHorizontal 0, poVertical 1).
_RtDefine("ContainerSet", "Container", {
  SetupContainerSetAttrs: function (activePageIndex, animateScroll, infiniteLoop, pageOrientation) {
    this.ActivePageIndex = activePageIndex;
    this.AnimateScroll = !!animateScroll;
    this.InfiniteLoop = !!infiniteLoop;
    this.PageOrientation = pageOrientation;
  }
}, function () {
  this.ActivePageIndex = 0;
  this.AnimateScroll = true;
  this.InfiniteLoop = true;
  this.PageOrientation = 0;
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
    var keys = String(names).split("`"), texts = String(values).split("`");
    for (var i = 0; i < keys.length; i++)
      if (keys[i] != "") this.CustomProps[keys[i]] = i < texts.length ? texts[i] : "";
  }
}, function () {
  this.CustomProps = {};
});

// Registered when the factory and the classes are there.
(function () {
  // ccForm, ccPage, ccReport and ccWidget
  var everywhere = { 0: 1, 1: 1, 2: 1, 3: 1 };
  var names = ["FileUploader", "FileEdit", "FileSelectButton", "FileSubmitButton", "PopupWindow", "PopupHeader",
    "PopupWindowContainer", "PopupLabel", "PopupButton", "ContainerSet", "ContainerSetRibbon", "ContainerSetPage",
    "CustomControl"];
  _RtWhen(function () {
    return typeof WebControlFactory != "undefined" && names.every(_RtReady);
  }, function () {
    for (var i = 0; i < names.length; i++) WebControlFactory.RegisterWebControl(_RtScope[names[i]], everywhere);
  });
})();
