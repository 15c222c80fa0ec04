// The run-time library of SystemForm: the base of the forms shown in the
// browser, under the names SystemForm.pas declares. Generated forms
// override the set-up steps.

_RtDefine("TWebForm", "TWebControl", {
  SetupFormFromDFM: function () {},
  CreateFormControls: function () {},
  SetupControlEvents: function () {},
  // A subform's parameters: none unless the form says otherwise.
  EvaluateSubformParameters: function (subform) { return ""; },
  DoIsKeyParameter: function (parameter) { return false; },
  Close: function () { this.Hide(); }
}, function () {
  this.Caption = "";
});
