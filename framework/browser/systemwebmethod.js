// The run-time library of SystemWebMethod: the browser side's call of a
// server web method, under the names SystemWebMethod.pas declares.
//
// A web method object is a plain object of the script whose own members
// are its parameters. Execute posts them as JSON to the method's URL and
// hands the parsed answer to ParseResponse, which by default copies the
// answer's members into the object. Async calls do not wait for the answer.

function WebMethod() {
  this.URL = "";
  this.Async = false;
}
WebMethod.prototype.Execute = function () {
  if (typeof XMLHttpRequest == "undefined")
    _RtRaise("ENotSupportedException", "Cannot call the web method \"" + this.URL + "\": no HTTP requests here");
  var self = this, request = new XMLHttpRequest(), parameters = {};
  for (var name in this)
    if (Object.prototype.hasOwnProperty.call(this, name) && name != "URL" && name != "Async" &&
        typeof this[name] != "function")
      parameters[name] = this[name];
  var done = function () {
    if (request.status < 200 || request.status >= 300)
      _RtRaise("Exception", "The web method \"" + self.URL + "\" answered " + request.status + " " + request.statusText);
    self.ParseResponse(request.responseText == "" ? {} : JSON.parse(request.responseText));
  };
  request.open("POST", this.URL, !!this.Async);
  request.setRequestHeader("Content-Type", "application/json; charset=utf-8");
  if (this.Async) request.onload = done;
  request.send(JSON.stringify(parameters));
  if (!this.Async) done();
};
WebMethod.prototype.ParseResponse = function (response) {
  if (response == null || typeof response != "object") return;
  for (var name in response)
    if (Object.prototype.hasOwnProperty.call(response, name)) this[name] = response[name];
};
