// The controls made of parts that the designer places as one: the file
// uploader with its edit and buttons, the popup window with its header,
// caption label, close button and content container, and the container set
// with its ribbon and pages. Built over the standard controls of
// systemcontrolsstd.js, whichever file loads first.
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

// Registered when the factory and the classes are there.
(function () {
  // ccForm, ccPage, ccReport and ccWidget
  var everywhere = { 0: 1, 1: 1, 2: 1, 3: 1 };
  var names = ["FileUploader", "FileEdit", "FileSelectButton", "FileSubmitButton", "PopupWindow", "PopupHeader",
    "PopupWindowContainer", "PopupLabel", "PopupButton", "ContainerSet", "ContainerSetRibbon", "ContainerSetPage"];
  _RtWhen(function () {
    return typeof WebControlFactory != "undefined" && names.every(_RtReady);
  }, function () {
    for (var i = 0; i < names.length; i++) WebControlFactory.RegisterWebControl(_RtScope[names[i]], everywhere);
  });
})();
