// The run-time library of SystemActions: actions and action lists under the
// names SystemActions.pas declares. An action list holds the actions it
// owns, in the order they were made.

_RtDefine("TBasicAction", "TComponent", {
  // Runs OnExecute; false when no handler is assigned.
  Execute: function () {
    if (this.FOnExecute == null || this.FOnExecute._o == null) return false;
    _FireEvent(this.FOnExecute, this);
    return true;
  },
  OnExecute: { get: function () { return this.FOnExecute; }, set: function (v) { this.FOnExecute = v; } }
}, function () {
  this.FOnExecute = _NoEvent();
});

_RtDefine("TAction", "TBasicAction", {
  // A disabled action does not run.
  Execute: function () { return this.Enabled ? TBasicAction.prototype.Execute.call(this) : false; }
}, function () {
  this.Caption = "";
  this.Hint = "";
  this.Enabled = true;
  this.Visible = true;
  this.Checked = false;
});

// The actions are also the list's own indexed members, as the default
// property reads them.
_RtDefine("TActionList", "TComponent", {
  _AddComponent: function (component) {
    TComponent.prototype._AddComponent.call(this, component);
    if (_RtIs(component, TBasicAction)) this._Reindex();
  },
  _RemoveComponent: function (component) {
    TComponent.prototype._RemoveComponent.call(this, component);
    this._Reindex();
  },
  _Reindex: function () {
    for (var i = 0; i < this._actions.length; i++) delete this[i];
    this._actions = this._components.filter(function (c) { return _RtIs(c, TBasicAction); });
    for (var k = 0; k < this._actions.length; k++) this[k] = this._actions[k];
  },
  GetAction: function (index) {
    if (index < 0 || index >= this._actions.length) _ListIndexError(index);
    return this._actions[index];
  },
  GetActionCount: function () { return this._actions.length; },
  Actions: function (index) { return this.GetAction(index); },
  ActionCount: { get: function () { return this.GetActionCount(); } }
}, function () {
  this._actions = [];
});
