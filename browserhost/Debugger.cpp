// The JavaScript debugger over the DevTools protocol.
#include "browserhost/Debugger.h"

#include "browserhost/BrowserRuntime.h"
#include "browserhost/Messages.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>

namespace bravel::browserhost {
namespace {

// Drives a page's JavaScript debugging over DevTools messages and mirrors each visible pause into
// the environment through the Ide callbacks. Attach finds the page's socket, OnConnected sets up
// the engine, and from then on OnMessage routes answers to the reply stored under their id and
// events to the script table or OnPaused. OnPaused decides whether a stop is shown, stepped past
// or resumed. The stepping commands drop the stored call frames, send one protocol message and
// move FState to Running. Breakpoints live in FBreakPoints independently of the connection, so
// they can be added before it exists and are sent again after each connect.
TDebugger *GDebugger = nullptr;

// Steps of one trace-into before it stops wherever it is, and its time.
constexpr int32_t TraceBudget = 128;
constexpr int64_t TraceMilliseconds = 100;

// A steady clock does not jump when the system time is set, so the difference TraceInto and
// IsStepWithinLine measure stays valid.
int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsNameChar(char c) {
  // The cast matters: isalnum is undefined for negative values, which bytes above 127 give where
  // char is signed. '%' counts as a name character so that "%20" stays inside the name.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '%';
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool StartsWithNoCase(const std::string &text, const std::string &prefix) {
  return text.size() >= prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

bool EndsWithNoCase(const std::string &text, const std::string &suffix) {
  // The size test has to come first, or the subtraction would wrap round for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && Upper(text.substr(text.size() - suffix.size())) == Upper(suffix);
}

// A remote object's string form, as the page would print it.
std::string StringForm(const QJsonObject &value) {
  const QString type = value.value("type").toString();
  if (type == "undefined")
    return "undefined";
  if (type == "string")
    return value.value("value").toString().toStdString();
  // Numbers JSON cannot hold, such as NaN or Infinity, arrive in this field instead of "value".
  if (value.contains("unserializableValue"))
    return value.value("unserializableValue").toString().toStdString();
  if (value.contains("description"))
    return value.value("description").toString().toStdString();
  if (value.contains("value")) {
    const QJsonValue v = value.value("value");
    if (v.isBool())
      return v.toBool() ? "true" : "false";
    if (v.isNull())
      return "null";
    // A JSON document can hold just an array or an object here, so the value is wrapped and the
    // brackets are cut off again: 5 becomes "[5]", then "5".
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
  }
  // The empty text means there is nothing to print; Evaluate leaves out properties that give it,
  // such as accessors, which carry no value.
  return "";
}

// The protocol counts lines from 0; a frame without a location also gives 0.
int32_t FrameLine(const QJsonObject &frame) { return frame.value("location").toObject().value("lineNumber").toInt(); }
std::string FrameFunction(const QJsonObject &frame) { return frame.value("functionName").toString().toStdString(); }

} // namespace

std::string ScriptFileOfURL(const std::string &url) {
  const size_t dot = url.find(".js");
  if (dot == std::string::npos)
    return "";
  size_t start = dot;
  while (start > 0 && IsNameChar(url[start - 1]))
    --start;
  std::string name;
  for (size_t at = start; at < dot; ++at) {
    if (url.compare(at, 3, "%20") == 0) {
      name += ' ';
      // Two steps here and one from the loop pass the three characters of "%20".
      at += 2;
      continue;
    }
    name += url[at];
  }
  return name + ".js";
}

std::string ScriptURLPattern(const std::string &fileName) {
  // The whole file name after a "/" (or at the start), blanks also as
  // "%20", then the end of the path, a query or a fragment; letters in
  // either case.
  std::string escaped;
  for (char c : fileName) {
    if (c == ' ') {
      escaped += "(?: |%20)";
      continue;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      // The engine's patterns take no case flag: each letter both ways.
      escaped += std::string("[") + static_cast<char>(std::tolower(u)) + static_cast<char>(std::toupper(u)) + "]";
      continue;
    }
    // Punctuation is escaped so that the dot before "js" matches just a dot. Digits must stay
    // bare, because a backslash before a digit would be a back-reference.
    if (!std::isdigit(u))
      escaped += '\\';
    escaped += c;
  }
  return "(?:^|/)" + escaped + "(?:[?#].*)?$";
}

void CopyResult(const std::string &text, char *buffer, size_t size) {
  if (size == 0)
    return;
  // One byte is kept for the zero. With "aé" (three bytes) and size 3, length starts at 2, text[2]
  // is a continuation byte, so length drops to 1 and the buffer holds "a".
  size_t length = std::min(text.size(), size - 1);
  // Never end inside a character: step back over continuation bytes.
  if (length < text.size())
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      --length;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
}

TDebugger &TDebugger::Instance() {
  // Created on first use and kept until Release; callers that must not create it can ask Exists
  // first.
  if (!GDebugger)
    GDebugger = new TDebugger();
  return *GDebugger;
}

bool TDebugger::Exists() { return GDebugger != nullptr; }

void TDebugger::Release() {
  delete GDebugger;
  GDebugger = nullptr;
}

// The network manager is a child of this object and goes with it. The proxy is switched off
// because the endpoint is on the local machine, where a system proxy could not reach it.
TDebugger::TDebugger() : FClock(SteadyMilliseconds) {
  FNetwork = new QNetworkAccessManager(this);
  FNetwork->setProxy(QNetworkProxy::NoProxy);
}

TDebugger::~TDebugger() { Detach(); }

void TDebugger::SetState(TDebuggerState state) {
  // Setting the current state again reports nothing, so callers need not check first.
  if (state == FState)
    return;
  const TDebuggerState old = FState;
  // Stored before any callback, since UpdateCallStack below reads FState to choose between the
  // real stack and the placeholder.
  FState = state;
  // A pause without a source position is kept from the environment: Running, PausedUnmapped,
  // Running produces no callback at all. Leaving PausedUnmapped for Paused or Idle is reported.
  if (state == TDebuggerState::PausedUnmapped ||
      (old == TDebuggerState::PausedUnmapped && state == TDebuggerState::Running))
    return;
  if (state != TDebuggerState::Paused) {
    IdeResetExecutionLine();
    UpdateCallStack();
    if (state == TDebuggerState::Idle)
      IdeRecalculateWatches();
  }
  IdeDebuggerStateChange(static_cast<uint8_t>(old), static_cast<uint8_t>(state));
  // Ending the session while paused lets the page go on.
  if (state == TDebuggerState::Idle && !FCallFrames.isEmpty()) {
    // Resume and Step have already cleared the frames, so frames still stored here mean the engine
    // is holding the page.
    FCallFrames = {};
    if (Attached())
      Send("Debugger.resume", {});
  }
}

void TDebugger::Start() {
  // A session begins just from Idle; a second call neither reads the breakpoints again nor changes
  // the state.
  if (FState != TDebuggerState::Idle)
    return;
  const int32_t count = IdeGetBreakpointCount();
  for (int32_t i = 0; i < count; ++i) {
    uint32_t handle = 0;
    TBreakPoint breakPoint;
    if (IdeGetBreakpointHandle(i, handle) && FillBreakPoint(breakPoint, handle))
      AddBreakPoint(breakPoint, handle);
  }
  // Without a connection this is left to OnConnected, which sends the same setting once the agent
  // is enabled.
  if (Attached())
    Send("Debugger.setPauseOnExceptions",
         {{"state", IdeGetDbgStopOnScriptErrorsFlag() ? "uncaught" : "none"}});
  SetState(TDebuggerState::Started);
}

void TDebugger::Resume() {
  if (FState != TDebuggerState::Paused && FState != TDebuggerState::PausedUnmapped)
    return;
  // The call frame ids are valid for this pause alone, so they are dropped before the page goes on
  // and Evaluate cannot use them.
  FCallFrames = {};
  Send("Debugger.resume", {});
  SetState(TDebuggerState::Running);
}

void TDebugger::Step(const char *method) {
  // PausedUnmapped is accepted too, so the environment can step on from a place it has no source
  // for.
  if (FState != TDebuggerState::Paused && FState != TDebuggerState::PausedUnmapped)
    return;
  FCallFrames = {};
  Send(method, {});
  SetState(TDebuggerState::Running);
}

void TDebugger::StepOver() {
  // Ends a trace that is still counting, so that IsStepWithinLine does not swallow the stop of
  // this step.
  FStepBudget = 0;
  Step("Debugger.stepOver");
}

void TDebugger::TraceInto() {
  // Checked here as well as in Step, because the fields below must not be overwritten by a call
  // outside a pause.
  if (FState != TDebuggerState::Paused && FState != TDebuggerState::PausedUnmapped)
    return;
  // The lookup leaves its arguments alone when the host lacks the export. The cleared values then
  // make IsStepWithinLine let the first stop through.
  FStepDomain = 0;
  FStepSource.clear();
  FStepLine = 0;
  // Must be read before Step, whose change from Paused to Running resets the environment's
  // execution line.
  IdeGetCurrentExecutionPoint(FStepDomain, FStepSource, FStepLine);
  FStepBudget = TraceBudget;
  FStepStartMs = FClock();
  Step("Debugger.stepInto");
}

void TDebugger::RunUntilReturn() {
  FStepBudget = 0;
  Step("Debugger.stepOut");
}

bool TDebugger::AddBreakPoint(const TBreakPoint &breakPoint, uint32_t handle) {
  // File names are compared without case, as the URL pattern matches them, so "App.js" and
  // "app.js" on one line are one breakpoint. A duplicate keeps the handle of the first.
  for (const TLiveBreakPoint &known : FBreakPoints)
    if (Upper(known.BreakPoint.FileName) == Upper(breakPoint.FileName) && known.BreakPoint.Line == breakPoint.Line)
      return true;
  FBreakPoints.push_back({breakPoint, handle, {}});
  // Otherwise the entry waits in the list until OnConnected sends them all.
  if (Attached())
    SendBreakPoint(FBreakPoints.size() - 1);
  return true;
}

void TDebugger::SendBreakPoint(size_t index) {
  const TLiveBreakPoint &live = FBreakPoints[index];
  // Copied, not referenced: the reply runs later, when the list may have grown or lost entries. It
  // therefore finds its breakpoint again by file and line, not by index.
  const std::string fileName = live.BreakPoint.FileName;
  const int32_t line = live.BreakPoint.Line;
  const uint32_t handle = live.Handle;
  QJsonObject params{{"urlRegex", QString::fromStdString(ScriptURLPattern(fileName))}, {"lineNumber", line}};
  Send("Debugger.setBreakpointByUrl", params,
       [this, fileName, line, handle](const QJsonObject &result, const QJsonObject &error) {
         for (TLiveBreakPoint &known : FBreakPoints)
           if (known.BreakPoint.FileName == fileName && known.BreakPoint.Line == line) {
             if (error.isEmpty())
               known.Id = result.value("breakpointId").toString();
             else if (handle != 0)
               IdeSetBreakpointAsInvalid(handle);
           }
       });
}

void TDebugger::RemoveBreakPoint(const TBreakPoint &breakPoint) {
  for (auto it = FBreakPoints.begin(); it != FBreakPoints.end();) {
    if (Upper(it->BreakPoint.FileName) != Upper(breakPoint.FileName) || it->BreakPoint.Line != breakPoint.Line) {
      ++it;
      continue;
    }
    if (!it->Id.isEmpty() && Attached())
      Send("Debugger.removeBreakpoint", {{"breakpointId", it->Id}});
    // erase returns the next entry, so the loop advances here without ++it.
    it = FBreakPoints.erase(it);
  }
}

std::string TDebugger::Evaluate(const std::string &expression, int timeOutMs) {
  // The protocol evaluates in a call frame, so without a mapped pause and a live socket there is
  // nothing to ask.
  if (FState != TDebuggerState::Paused || FCallFrames.isEmpty() || !Attached())
    return NotAccessibleText;
  // The first frame is the innermost one, where the page stopped.
  const QString frameId = FCallFrames.first().toObject().value("callFrameId").toString();
  // The reply may come after the wait gave up: it then finds the state gone.
  struct TWait {
    QEventLoop Loop;
    bool Done = false;
    QJsonObject Value;
    bool Thrown = false;
    int Pending = 0;
    std::string Properties;
  };
  // This function holds the one strong reference and the replies hold weak ones, so a reply after
  // the return finds nothing and leaves.
  auto wait = std::make_shared<TWait>();
  std::weak_ptr<TWait> weak = wait;
  Send("Debugger.evaluateOnCallFrame",
       {{"callFrameId", frameId}, {"expression", QString::fromStdString(expression)}, {"silent", true}},
       [this, weak](const QJsonObject &result, const QJsonObject &) {
         auto w = weak.lock();
         if (!w)
           return;
         w->Value = result.value("result").toObject();
         w->Thrown = result.contains("exceptionDetails");
         const QString objectId = w->Value.value("objectId").toString();
         // A thrown value or a plain one is complete now. An object needs a second request for its
         // properties, and the wait goes on until that is answered.
         if (w->Thrown || objectId.isEmpty()) {
           w->Done = true;
           w->Loop.quit();
           return;
         }
         Send("Runtime.getProperties", {{"objectId", objectId}, {"ownProperties", true}},
              [weak](const QJsonObject &props, const QJsonObject &) {
                auto w2 = weak.lock();
                if (!w2)
                  return;
                for (const QJsonValue &entry : props.value("result").toArray()) {
                  const QJsonObject property = entry.toObject();
                  const std::string name = property.value("name").toString().toStdString();
                  const std::string value = StringForm(property.value("value").toObject());
                  // Each line reads "name~~value". For {a: 1} the final text is "Object", a line
                  // break, then "a~~1" and another line break.
                  if (!name.empty() && !value.empty())
                    w2->Properties += name + "~~" + value + "\r\n";
                }
                w2->Done = true;
                w2->Loop.quit();
              });
       });
  // The timer has the loop as its context, so it dies with it. On a timeout between the two
  // replies the object's own text is returned without properties.
  QTimer::singleShot(timeOutMs > 0 ? timeOutMs : 5000, &wait->Loop, &QEventLoop::quit);
  // A transport may answer inside Send. quit has no effect on a loop not yet running, so without
  // this test exec would then wait for the whole timeout.
  if (!wait->Done)
    wait->Loop.exec();
  std::string text = StringForm(wait->Value);
  if (!text.empty() && !wait->Properties.empty())
    text += "\r\n" + wait->Properties;
  return text;
}

void TDebugger::ShowErrorLocation(const std::string &url, int32_t line) {
  const std::string file = ScriptFileOfURL(url);
  if (!file.empty() && line >= 0)
    ShowLocation(file, line, false);
}

// Needs the real socket: a transport set by SetTransport does not count as attached.
bool TDebugger::Attached() const { return FSocket && FReady; }

void TDebugger::Attach(const QString &pageUrl, int timeOutMs, std::function<void()> then) {
  if (Attached()) {
    if (then)
      then();
    return;
  }
  // Drops a socket that is half open or already closed, before a new one is made.
  Detach();
  FAttached = std::move(then);
  QTimer::singleShot(timeOutMs, this, [this] {
    // The callback is taken out of FAttached before it is called. Whichever comes first of the
    // timeout, a failed lookup and the finished set-up runs it, and the others find it empty.
    if (auto done = std::exchange(FAttached, {}))
      done();
  });
  const QUrl list(QString("http://127.0.0.1:%1/json/list").arg(TBrowserRuntime::Instance().DebuggingPort()));
  QNetworkReply *reply = FNetwork->get(QNetworkRequest(list));
  connect(reply, &QNetworkReply::finished, this, [this, reply, pageUrl] {
    reply->deleteLater();
    // The page of that address; the only page when none has it.
    QString socketUrl, onlyPage;
    int pages = 0;
    // A failed request has no JSON array to read, so the loop finds no page and the callback runs
    // at once.
    for (const QJsonValue &entry : QJsonDocument::fromJson(reply->readAll()).array()) {
      const QJsonObject target = entry.toObject();
      if (target.value("type").toString() != "page")
        continue;
      ++pages;
      onlyPage = target.value("webSocketDebuggerUrl").toString();
      // The first page with that address wins when several show it.
      if (target.value("url").toString() == pageUrl && socketUrl.isEmpty())
        socketUrl = onlyPage;
    }
    if (socketUrl.isEmpty() && pages == 1)
      socketUrl = onlyPage;
    if (socketUrl.isEmpty()) {
      if (auto done = std::exchange(FAttached, {}))
        done();
      return;
    }
    FSocket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    FSocket->setProxy(QNetworkProxy::NoProxy);
    connect(FSocket, &QWebSocket::connected, this, &TDebugger::OnConnected);
    connect(FSocket, &QWebSocket::textMessageReceived, this, &TDebugger::OnMessage);
    connect(FSocket, &QWebSocket::disconnected, this, [this] {
      // No answer can come any more for requests still open, so their replies are dropped
      // uncalled.
      FReady = false;
      FReplies.clear();
    });
    FSocket->open(QUrl(socketUrl));
  });
}

void TDebugger::OnConnected() {
  FReady = true;
  // The agent takes breakpoints only once it is enabled.
  Send("Debugger.enable", {}, [this](const QJsonObject &, const QJsonObject &) {
    for (size_t i = 0; i < FBreakPoints.size(); ++i)
      SendBreakPoint(i);
    Send("Debugger.setPauseOnExceptions", {{"state", IdeGetDbgStopOnScriptErrorsFlag() ? "uncaught" : "none"}});
    // Replies come in order from here: the last one ends the set-up, and
    // the page may run.
    Send("Runtime.enable", {}, [this](const QJsonObject &, const QJsonObject &) {
      if (auto done = std::exchange(FAttached, {}))
        done();
    });
  });
}

void TDebugger::Detach() {
  FReady = false;
  // Dropped replies are never called, so an Evaluate still waiting ends by its timeout.
  FReplies.clear();
  if (FSocket) {
    // The signals are cut before abort, or the disconnected handler would run during the teardown.
    // deleteLater lets this be called from one of the socket's own signals.
    FSocket->disconnect(this);
    FSocket->abort();
    FSocket->deleteLater();
    FSocket = nullptr;
  }
  for (TLiveBreakPoint &live : FBreakPoints)
    live.Id.clear();
}

void TDebugger::Send(const QString &method, const QJsonObject &params, TReply reply) {
  // Without a way out the message is dropped and its reply is never called.
  if (!FSocket && !FTransport)
    return;
  const int id = FNextId++;
  if (reply)
    FReplies[id] = std::move(reply);
  const QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
  const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
  if (FTransport)
    FTransport(text);
  else
    FSocket->sendTextMessage(text);
}

void TDebugger::SetTransport(TSend send) { FTransport = std::move(send); }

// An empty function brings back the steady clock, so FClock can be called without a test.
void TDebugger::SetClock(TClock clock) { FClock = clock ? std::move(clock) : SteadyMilliseconds; }

void TDebugger::OnMessage(const QString &text) {
  const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
  // Answers carry the id of their request; messages without one are events.
  if (message.contains("id")) {
    auto it = FReplies.find(message.value("id").toInt());
    if (it == FReplies.end())
      return;
    // Moved out and erased before the call, since a reply may itself send requests or detach,
    // which changes the map.
    TReply reply = std::move(it->second);
    FReplies.erase(it);
    reply(message.value("result").toObject(), message.value("error").toObject());
    return;
  }
  const QString method = message.value("method").toString();
  const QJsonObject params = message.value("params").toObject();
  // Keeps the URL by script id for paused frames that name just the script. The table is emptied
  // when the page's contexts go.
  if (method == "Debugger.scriptParsed")
    FScripts[params.value("scriptId").toString()] = params.value("url").toString().toStdString();
  else if (method == "Runtime.executionContextsCleared")
    FScripts.clear();
  else if (method == "Debugger.paused")
    OnPaused(message.value("params").toObject());
}

std::string TDebugger::FrameFile(const QJsonObject &frame) const {
  std::string url = frame.value("url").toString().toStdString();
  if (url.empty()) {
    auto it = FScripts.find(frame.value("location").toObject().value("scriptId").toString());
    if (it != FScripts.end())
      url = it->second;
  }
  return ScriptFileOfURL(url);
}

bool TDebugger::IgnoredScriptError(const std::string &message) const {
  // The message is the first line of the error's description. The first test is exact, the other
  // two ignore case.
  return message == "ReferenceError: gApp is not defined" ||
         EndsWithNoCase(message, "to call method UnnamedClass.toString on <>.") ||
         StartsWithNoCase(message, "uncaught exception:");
}

void TDebugger::OnPaused(const QJsonObject &params) {
  const QJsonArray frames = params.value("callFrames").toArray();
  // Outside a session nobody would resume the page, so it is let go at once.
  if (FState == TDebuggerState::Idle || frames.isEmpty()) {
    Send("Debugger.resume", {});
    return;
  }
  const bool error = params.value("reason").toString() == "exception";
  if (error) {
    const std::string function = FrameFunction(frames.first().toObject());
    std::string message = params.value("data").toObject().value("description").toString().toStdString();
    // Cuts the stack trace off: "TypeError: x\n    at f" leaves "TypeError: x", and a text without
    // a line break stays whole.
    message = message.substr(0, message.find('\n'));
    // The flag is asked again because it may have changed since the engine was told when to pause.
    if (Upper(function) == "CREATEACTIVEX" || !IdeGetDbgStopOnScriptErrorsFlag() || IgnoredScriptError(message)) {
      Send("Debugger.resume", {});
      return;
    }
    IdeReportRuntimeError(ScriptErrorPrefix + message);
  } else if (IsStepWithinLine(frames.first().toObject())) {
    // FState stays Running and the frames stay empty, so the environment sees none of these
    // intermediate stops.
    Send("Debugger.stepInto", {});
    return;
  }
  const TDebuggerState previous = FState;
  FCallFrames = frames;
  bool shown = false;
  // From the innermost frame outwards, the first that ShowLocation accepts becomes the execution
  // line. A stop inside a library thus shows the nearest caller that has a source.
  for (const QJsonValue &entry : frames) {
    const QJsonObject frame = entry.toObject();
    if (ShowLocation(FrameFile(frame), FrameLine(frame), error)) {
      shown = true;
      break;
    }
  }
  if (shown) {
    SetState(TDebuggerState::Paused);
  } else {
    SetState(TDebuggerState::PausedUnmapped);
    IdePostBrowserStepOverMessage();
  }
  // Must follow SetState, as UpdateCallStack lists frames just in the Paused state. A pause that
  // follows another pause directly skips this refresh.
  if (previous != TDebuggerState::Paused && previous != TDebuggerState::PausedUnmapped) {
    UpdateCallStack();
    IdeRecalculateWatches();
  }
}

bool TDebugger::IsStepWithinLine(const QJsonObject &frame) {
  // Each stop costs one of the 128 steps, so the 129th is shown wherever it is. The time limit
  // works alike: 99 ms still goes on, 100 ms stops.
  if (FStepDomain != 2 || FStepBudget <= 0 ||
      FClock() - FStepStartMs >= TraceMilliseconds || IdeGetDbgAutoSwitchFlag())
    return false;
  --FStepBudget;
  std::string source;
  int32_t line = 0;
  IdeGetExecutionPoint(FrameFile(frame), FrameLine(frame), source, line);
  bool within = false;
  // Code without a source position, reached from a line that had one, counts as still on that line
  // and is stepped through.
  if (!FStepSource.empty() && source.empty())
    within = true;
  else
    within = source == FStepSource && line == FStepLine;
  // The trace has reached another line; clearing the budget keeps later pauses from being
  // swallowed.
  if (!within)
    FStepBudget = 0;
  return within;
}

bool TDebugger::ShowLocation(const std::string &fileName, int32_t line, bool noPrompt) {
  const bool autoSwitch = IdeGetDbgAutoSwitchFlag();
  // The source lookup below is needed just when the environment is neither switching by itself nor
  // already in the script domain.
  bool show = autoSwitch || IdeGetCurrentDomain() == ScriptDomain;
  if (!show) {
    const int32_t found = IdeFindBrowserBravelSourceLine(fileName, line);
    show = found == 1 || (found == 2 && autoSwitch);
  }
  if (show)
    IdeSetExecutionLine(fileName, line, noPrompt);
  return show;
}

void TDebugger::UpdateCallStack() {
  IdeStackFramesBeginUpdate();
  if (FState == TDebuggerState::Paused && !FCallFrames.isEmpty()) {
    // The first row has no names and carries the number of frames. Three frames give a row with 3,
    // then frames 2, 1 and 0, outermost first.
    IdeAddStackFrame("", static_cast<int32_t>(FCallFrames.size()), "");
    for (qsizetype i = FCallFrames.size() - 1; i >= 0; --i) {
      const QJsonObject frame = FCallFrames.at(i).toObject();
      IdeAddStackFrame(FrameFile(frame), FrameLine(frame), FrameFunction(frame));
    }
  } else {
    // The placeholder keeps the same shape: a count of 1, then one row.
    IdeAddStackFrame("", 1, "");
    IdeAddStackFrame("Unknown", 0, NoStackText);
  }
  IdeStackFramesEndUpdate();
}

} // namespace bravel::browserhost
