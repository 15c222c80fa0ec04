// The run-time library of SystemControlsSTD: the standard controls under the
// names SystemControlsSTD.pas declares, each registered with the control
// factory for every context.

// A label's caption is its element's text once its form is in the page.
_RtDefine("TWebLabel", "TWebControl", {
  Caption: {
    get: function () { return this.FCaption; },
    set: function (v) {
      this.FCaption = String(v);
      var element = this._Element();
      if (element != null) element.textContent = this.FCaption;
    }
  }
}, function () { this.FCaption = ""; });

_RtDefine("TWebEdit", "TWebControl", {
  OnChange: { get: function () { return this.FOnChange; }, set: function (v) { this.FOnChange = v; } }
}, function () {
  this.FOnChange = _NoEvent();
  this.Text = "";
  this.ReadOnly = false;
  this.MaxLength = 0;
});

// A memo's and a combo box's lines are freed with the control.
_RtDefine("TWebMemo", "TWebEdit", {
  Destroy: function () {
    free(this.Lines);
    this.Lines = null;
    TWebEdit.prototype.Destroy.call(this);
  }
}, function () {
  this.Lines = Create_TStringList().Create();
});

// A button's caption is the text of the push button its element holds (a
// served form's button is an element holding an input named after it with
// "Button"), else the element's own text.
_RtDefine("TWebButton", "TWebControl", {
  Caption: {
    get: function () { return this.FCaption; },
    set: function (v) {
      this.FCaption = String(v);
      var element = this._Element();
      if (element == null) return;
      var push = document.getElementById((this.InstanceName || this.FName) + "Button");
      if (push != null) push.value = this.FCaption; else element.textContent = this.FCaption;
    }
  }
}, function () { this.FCaption = ""; });
_RtDefine("TWebPanel", "TWebControl", {}, function () { this.Caption = ""; });
_RtDefine("TWebCheckBox", "TWebControl", {}, function () {
  this.Caption = "";
  this.Checked = false;
});

_RtDefine("TWebComboBox", "TWebControl", {
  Destroy: function () {
    free(this.Items);
    this.Items = null;
    TWebControl.prototype.Destroy.call(this);
  }
}, function () {
  this.Items = Create_TStringList().Create();
  this.ItemIndex = -1;
  this.Text = "";
});

_RtDefine("TWebImage", "TWebControl", {}, function () { this.URL = ""; });

// A tab control shows one of its sheets; the sheets and tab buttons are
// controls of the same owner, and a sheet belongs to the tab control whose
// element holds the sheet's element. Its can-grow is a TCanGrow ordinal.
_RtDefine("TWebTabSheet", "TWebControl", {}, function () {});

_RtDefine("TWebTabControl", "TWebControl", {
  SetupTabControlAttrs: function (activePage, canGrow, canShrink, hideTabs, tabHeight) {
    this.ActivePage = activePage;
    this.CanGrow = canGrow;
    this.CanShrink = canShrink;
    this.HideTabs = hideTabs;
    this.TabHeight = tabHeight;
  },
  // The sheets of this control, in their owner's order.
  _Sheets: function () {
    var element = this._Element(), sheets = [];
    var owned = this.FOwner == null ? [] : this.FOwner._components;
    for (var i = 0; i < owned.length; i++) {
      var sheet = owned[i];
      if (!(sheet instanceof TWebTabSheet)) continue;
      var own = sheet._Element();
      if (element == null || own == null || element.contains(own)) sheets.push(sheet);
    }
    return sheets;
  },
  // Shows the sheet of that name (without regard to case) and hides the
  // others; a name that is not one of the sheets changes nothing.
  SelectSheet: function (name) {
    var sheets = this._Sheets(), wanted = String(name).toLowerCase(), found = null;
    for (var i = 0; i < sheets.length; i++) if (String(sheets[i].FName).toLowerCase() == wanted) found = sheets[i];
    if (found == null) return;
    this.ActivePage = found.FName;
    for (var j = 0; j < sheets.length; j++) {
      var shown = sheets[j] === found, own = sheets[j]._Element();
      sheets[j].Visible = shown;
      if (own != null) own.style.visibility = shown ? "inherit" : "hidden";
    }
  },
  InitializeParts: function () {
    TWebControl.prototype.InitializeParts.call(this);
    if (this.ActivePage != "") this.SelectSheet(this.ActivePage);
  }
}, function () {
  this.ActivePage = "";
  this.CanGrow = 1;
  this.CanShrink = false;
  this.HideTabs = false;
  this.TabHeight = 24;
});

// A tab button names its sheet; a click shows that sheet, then runs OnClick.
_RtDefine("TWebTabButton", "TWebButton", {
  SetupTabButtonAttrs: function (sheet) { this.Sheet = sheet; },
  // The tab control whose element holds this button's element.
  _TabControl: function () {
    var element = this._Element();
    var owned = this.FOwner == null ? [] : this.FOwner._components;
    for (var i = 0; i < owned.length; i++) {
      var control = owned[i];
      if (!(control instanceof TWebTabControl)) continue;
      var own = control._Element();
      if (element != null && own != null && own.contains(element)) return control;
    }
    return null;
  },
  InitializeParts: function () {
    var element = this._Element(), self = this;
    if (element != null)
      element.onclick = function () {
        if (!self.Enabled) return;
        var control = self._TabControl();
        if (control != null && self.Sheet != "") control.SelectSheet(self.Sheet);
        _FireEvent(self.FOnClick, self);
      };
  }
}, function () {
  this.Sheet = "";
});

// The standard controls under the class names designs give them, with the
// set-up a form's generated code calls after making each. Enumerations
// come as their ordinal numbers (TCanGrow: Yes 0, No 1, Scroll 2).
_RtDefine("TextLabel", "TWebLabel", {
  SetupTextLabelAttrs: function (canGrow, canShrink) {
    this.CanGrow = canGrow;
    this.CanShrink = !!canShrink;
  }
}, function () {
  this.CanGrow = 1;
  this.CanShrink = false;
});
_RtDefine("Button", "TWebButton", {
  SetupButtonAttrs: function (isDefault, down, groupIndex) {
    this.IsDefault = !!isDefault;
    this.Down = !!down;
    this.GroupIndex = groupIndex;
  }
}, function () {
  this.IsDefault = false;
  this.Down = false;
  this.GroupIndex = 0;
});
_RtDefine("TextEdit", "TWebEdit", {
  SetupTextEditAttrs: function (isPassword, maxLength, multiLine, selectOnFocus, format, mask, emptyText, charCase,
                                emptyChar, maskEmptyChar) {
    this.IsPassword = !!isPassword;
    this.MaxLength = maxLength > 0 ? maxLength : 0;
    this.MultiLine = !!multiLine;
    this.SelectOnFocus = !!selectOnFocus;
    this.Format = String(format);
    this.Mask = String(mask);
    this.EmptyText = String(emptyText);
    this.CharCase = charCase;
    this.EmptyChar = String(emptyChar);
    this.MaskEmptyChar = String(maskEmptyChar);
  }
}, function () {
  this.IsPassword = false;
  this.MultiLine = false;
  this.SelectOnFocus = false;
  this.Format = "";
  this.Mask = "";
  this.EmptyText = "";
  this.CharCase = 0;
  this.EmptyChar = "";
  this.MaskEmptyChar = "";
});
_RtDefine("CheckBox", "TWebCheckBox", {
  SetupCheckBoxAttrs: function (checked, canGrow, canShrink) {
    this.Checked = !!checked;
    this.CanGrow = canGrow;
    this.CanShrink = !!canShrink;
  }
}, function () {
  this.CanGrow = 1;
  this.CanShrink = false;
});
_RtDefine("ComboBox", "TWebComboBox", {
  SetupComboBoxAttrs: function (autoFilter, autoComplete, autoDropDown, autoCompleteDelay, style, lookupDataSource,
                                lookupTextField, lookupDataField) {
    this.AutoFilter = !!autoFilter;
    this.AutoComplete = !!autoComplete;
    this.AutoDropDown = !!autoDropDown;
    this.AutoCompleteDelay = autoCompleteDelay;
    this.Style = style;
    this.LookupDataSource = String(lookupDataSource);
    this.LookupTextField = String(lookupTextField);
    this.LookupDataField = String(lookupDataField);
  }
}, function () {
  this.AutoFilter = false;
  this.AutoComplete = false;
  this.AutoDropDown = false;
  this.AutoCompleteDelay = 0;
  this.Style = 0;
  this.LookupDataSource = "";
  this.LookupTextField = "";
  this.LookupDataField = "";
});

// Enumerations as their ordinal numbers again: TCanGrow No 1, TLayout
// lAbsolute 0, TDateTimeMode eDate 2, TDateTimeFormat dfMedium 1,
// TButtonStyle bsDropDown 1, TPopupPosition ppBottom 3.
_RtDefine("OptionButton", "CheckBox", {
  SetupOptionButtonAttrs: function (checked, canGrow, canShrink) {
    this.SetupCheckBoxAttrs(checked, canGrow, canShrink);
  }
}, function () {});
_RtDefine("ListBox", "TWebControl", {
  SetupListBoxAttrs: function (items, multiSelect) {
    var text = String(items);
    this.Items.Clear();
    if (text != "") {
      var lines = text.split("`");
      for (var i = 0; i < lines.length; i++) this.Items.Add(lines[i]);
    }
    this.MultiSelect = !!multiSelect;
  },
  Destroy: function () {
    free(this.Items);
    this.Items = null;
    TWebControl.prototype.Destroy.call(this);
  }
}, function () {
  this.Items = Create_TStringList().Create();
  this.ItemIndex = -1;
  this.MultiSelect = false;
});
_RtDefine("DateTimeEdit", "TWebEdit", {
  SetupDateTimeEditAttrs: function (mode, format, readOnly) {
    this.Mode = mode;
    this.DateFormat = format;
    this.ReadOnly = !!readOnly;
  }
}, function () {
  this.Mode = 2;
  this.DateFormat = 1;
});
_RtDefine("Calendar", "TWebControl", {}, function () {});
_RtDefine("Rectangle", "TWebControl", {}, function () {});
_RtDefine("Container", "TWebPanel", {
  SetupContainerAttrs: function (canGrow, canShrink, shrinkOnHide, layout) {
    this.CanGrow = canGrow;
    this.CanShrink = !!canShrink;
    this.ShrinkOnHide = !!shrinkOnHide;
    this.Layout = layout;
  }
}, function () {
  this.CanGrow = 0;
  this.CanShrink = true;
  this.ShrinkOnHide = true;
  this.Layout = 0;
});
_RtDefine("Repeater", "Container", {
  SetupRepeaterAttrs: function (canGrow, canShrink, shrinkOnHide, layout) {
    this.SetupContainerAttrs(canGrow, canShrink, shrinkOnHide, layout);
  }
}, function () {});
// A widget item's class derives from it; its parts are made by the widget.
// The set-up gives the values of the properties the widget's code
// declares: the names and the values, each list joined by a grave accent
// (a list's lines joined by the two characters backslash and n).
// CustomProps keeps them by name, as texts: the generated code's own field
// names may be shortened, so none is matched by name.
_RtDefine("Widget", "Container", {
  SetupWidgetAttrs: function (canGrow, canShrink, shrinkOnHide, layout) {
    this.SetupContainerAttrs(canGrow, canShrink, shrinkOnHide, layout);
  },
  SetupCustomControlProps: function (names, values) {
    _RtKeepCustomProps(this, names, values);
  }
}, function () {
  this.CustomProps = {};
});
// The root container of a widget's design, holding its other parts.
_RtDefine("TWidgetDesigner", "Container", {}, function () {});
_RtDefine("SubForm", "TWebPanel", {
  SetupSubFormAttrs: function (form, canGrow, canShrink, formBufferLimit) {
    this.FormName = String(form);
    this.CanGrow = canGrow;
    this.CanShrink = !!canShrink;
    this.FormBufferLimit = formBufferLimit;
  }
}, function () {
  this.FormName = "";
  this.CanGrow = 0;
  this.CanShrink = true;
  this.FormBufferLimit = 20;
});
_RtDefine("TabControl", "TWebTabControl", {}, function () {});
_RtDefine("TabSheet", "TWebTabSheet", {}, function () {});
_RtDefine("TabButton", "TWebTabButton", {}, function () {});
_RtDefine("ProgressBar", "TWebControl", {
  SetupProgressBarAttrs: function (minPosition, maxPosition, position) {
    this.MinPosition = minPosition;
    this.MaxPosition = maxPosition;
    this.Position = position;
  }
}, function () {
  this.MinPosition = 0;
  this.MaxPosition = 100;
  this.Position = 0;
});
// A timer calls its OnTimer every Interval milliseconds while it is enabled,
// its interval above 0 and its OnTimer assigned: its clock (the host's
// setInterval) starts and stops as these change and stops when the timer is
// freed; a new interval starts the count again. Generated code assigns a
// method pointer by copying its object and method into the event the
// property holds, so the timer's event is one object of its own that tells
// the timer of each change.
function _RtTimerEvent(timer) {
  var object = null, method = "", event = {};
  Object.defineProperty(event, "_o", {
    get: function () { return object; },
    set: function (v) { object = v == null ? null : v; timer._UpdateClock(false); },
    enumerable: true
  });
  Object.defineProperty(event, "_p", {
    get: function () { return method; },
    set: function (v) { method = v; },
    enumerable: true
  });
  return event;
}
_RtDefine("Timer", "TWebControl", {
  OnTimer: {
    get: function () { return this.FOnTimer; },
    set: function (v) {
      this.FOnTimer._p = v == null ? "" : v._p;
      this.FOnTimer._o = v == null ? null : v._o;
    }
  },
  Enabled: {
    get: function () { return this.FEnabled; },
    set: function (v) { this.FEnabled = !!v; this._UpdateClock(false); }
  },
  Interval: {
    get: function () { return this.FInterval; },
    set: function (v) {
      var changed = this.FInterval !== v;
      this.FInterval = v;
      this._UpdateClock(changed);
    }
  },
  SetupTimerAttrs: function (enabled, interval, timerID) {
    this.Enabled = enabled;
    this.Interval = interval;
    this.TimerID = String(timerID);
  },
  // Starts or stops the clock as the timer's state asks; restart stops a
  // running clock first.
  _UpdateClock: function (restart) {
    var running = this._clock != null;
    var wanted = this.FEnabled === true && this.FInterval > 0 && this.FOnTimer != null && this.FOnTimer._o != null;
    if (running && (restart || !wanted)) {
      if (typeof _RtScope.clearInterval == "function") _RtScope.clearInterval(this._clock);
      this._clock = null;
      running = false;
    }
    if (wanted && !running && typeof _RtScope.setInterval == "function") {
      var self = this;
      this._clock = _RtScope.setInterval(function () { _FireEvent(self.FOnTimer, self); }, this.FInterval);
    }
  },
  Destroy: function () {
    this.FEnabled = false;
    this._UpdateClock(false);
    TWebControl.prototype.Destroy.call(this);
  }
}, function () {
  this._clock = null;
  this.FInterval = 1000;
  this.FOnTimer = _RtTimerEvent(this);
  this.TimerID = "";
});
// Generated code writes the image control's class as Image_ (a class
// named Image would hide the browser's own); its class name stays "Image",
// the name designs and the control factory know it by. TStretchMode
// smFitXY is 2.
_RtDefine("Image_", "TWebImage", {
  zn: "Image",
  SetupImageAttrs: function (picture, stretch, bundled, stretchMode) {
    this.Picture = String(picture);
    this.Stretch = !!stretch;
    this.Bundled = !!bundled;
    this.StretchMode = stretchMode;
  }
}, function () {
  this.Picture = "";
  this.Stretch = true;
  this.Bundled = false;
  this.StretchMode = 2;
});
// A band keeps what its design holds (TBandType btDetail is 12).
_RtDefine("Band", "TWebPanel", {
  SetupBandAttrs: function (backgroundImage, bandType, navigationBar, canGrow, canShrink, layout) {
    this.BackgroundImage = String(backgroundImage);
    this.BandType = bandType;
    this.NavigationBar = String(navigationBar);
    this.CanGrow = canGrow;
    this.CanShrink = !!canShrink;
    this.Layout = layout;
  }
}, function () {
  this.BackgroundImage = "";
  this.BandType = 12;
  this.NavigationBar = "";
  this.CanGrow = 0;
  this.CanShrink = true;
  this.Layout = 0;
});
_RtDefine("Flash", "TWebControl", {
  SetupFlashAttrs: function (movie) { this.Movie = String(movie); }
}, function () { this.Movie = ""; });
_RtDefine("DropDown", "TWebControl", {
  SetupDropDownAttrs: function (buttonStyle, dropOnMouseOver, floating, popupPosition, popupAlignment) {
    this.ButtonStyle = buttonStyle;
    this.DropOnMouseOver = !!dropOnMouseOver;
    this.Floating = !!floating;
    this.PopupPosition = popupPosition;
    this.PopupAlignment = popupAlignment;
  }
}, function () {
  this.ButtonStyle = 1;
  this.DropOnMouseOver = true;
  this.Floating = true;
  this.PopupPosition = 3;
  this.PopupAlignment = 0;
});

// Registered when the factory and the classes are there.
(function () {
  // ccForm, ccPage, ccReport and ccWidget
  var everywhere = { 0: 1, 1: 1, 2: 1, 3: 1 };
  var names = ["TWebLabel", "TWebEdit", "TWebMemo", "TWebButton", "TWebPanel", "TWebCheckBox", "TWebComboBox",
    "TWebImage", "TWebTabControl", "TWebTabSheet", "TWebTabButton", "TextLabel", "Button", "TextEdit", "CheckBox",
    "ComboBox", "OptionButton", "ListBox", "DateTimeEdit", "Calendar", "Rectangle", "Container", "Repeater", "SubForm",
    "TabControl", "TabSheet", "TabButton", "ProgressBar", "Timer", "Flash", "DropDown", "Image_", "Band", "Widget",
    "TWidgetDesigner"];
  _RtWhen(function () {
    return typeof WebControlFactory != "undefined" && names.every(_RtReady);
  }, function () {
    for (var i = 0; i < names.length; i++) WebControlFactory.RegisterWebControl(_RtScope[names[i]], everywhere);
  });
})();
