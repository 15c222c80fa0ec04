// The run-time library of SystemWebMethod: the browser side's call of a
// server web method, under the names SystemWebMethod.pas declares.
//
// Execute posts the request object (made by CreateRequestObject, its
// members the parameters by name) as JSON, under the request name when
// there is one, to the method's URL, and hands the parsed answer to
// ParseResponse, which the method's class overrides to read its results;
// then HandleResponse runs, the browser code of the web method item. A
// failed call raises the message of the server's error object.
// An asynchronous call does not wait for the answer.

_RtDefine("WebMethod", "TObject", {
  Create: function (requestName) {
    this.RequestName = requestName == void (0) ? "" : String(requestName);
    return this;
  },
  CreateRequestObject: function () { return {}; },
  Execute: function () {
    if (typeof XMLHttpRequest == "undefined")
      _RtRaise("ENotSupportedException", "Cannot call the web method \"" + this.URL + "\": no HTTP requests here");
    var self = this, request = new XMLHttpRequest(), body = this.CreateRequestObject();
    if (this.RequestName != "") {
      var wrapped = {};
      wrapped[this.RequestName] = body;
      body = wrapped;
    }
    var done = function () {
      if (request.status < 200 || request.status >= 300) {
        // A failed call answers its error object with the failure's status.
        var failure = null;
        try { failure = JSON.parse(request.responseText); } catch (e) {}
        if (failure && typeof failure.__jsonerror__ == "string")
          _RtRaise("Exception", failure.__jsonerror__);
        _RtRaise("Exception", "The web method \"" + self.URL + "\" answered " + request.status + " " +
          request.statusText);
      }
      self.ParseResponse(request.responseText == "" ? {} : JSON.parse(request.responseText));
      self.HandleResponse();
    };
    request.open("POST", this.URL, !!this.Async);
    request.setRequestHeader("Content-Type", "application/json; charset=utf-8");
    if (this.Async) request.onload = done;
    request.send(JSON.stringify(body));
    if (!this.Async) done();
  },
  ParseResponse: function (response) {},
  SetDefaultValues: function () {},
  SetParamValue: function (name, value) {},
  HandleResponse: function () {}
}, function () {
  this.URL = "";
  this.Async = false;
  this.RequestName = "";
});
