// The JavaScript debugger of the built-in browser: a DevTools-protocol
// client of the engine's debugging endpoint that reports positions, stack,
// state changes and script errors to the environment.
#pragma once

#include "browserhost/IdeCallbacks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWebSocket;
class QNetworkAccessManager;

namespace bravel::browserhost {

// Debugger states as the environment sees them.
enum class TDebuggerState : uint8_t { Idle = 1, Started = 2, Running = 3, Paused = 4, PausedUnmapped = 5 };

// Script file of a URL: the run of name characters before its first ".js",
// with "%20" read as a blank; empty when there is no ".js".
std::string ScriptFileOfURL(const std::string &url);
// The DevTools URL pattern that matches a script by its whole file name.
std::string ScriptURLPattern(const std::string &fileName);
// Copies text with its zero into a buffer of size bytes, cut at a UTF-8
// character boundary when it does not fit.
void CopyResult(const std::string &text, char *buffer, size_t size);

// One per process (Instance), main thread only. The pause does not block:
// the engine holds the paused page in its own process, the environment's
// commands arrive through the exports and go out as protocol commands.
class TDebugger : public QObject {
public:
  static TDebugger &Instance();
  static bool Exists();
  static void Release();

  TDebuggerState State() const { return FState; }
  void SetState(TDebuggerState state);

  // Idle → started: reads the environment's breakpoints.
  void Start();
  void Resume();
  void StepOver();
  void TraceInto();
  void RunUntilReturn();
  // False when the engine refuses the breakpoint; a breakpoint is kept
  // for scripts that load later either way.
  bool AddBreakPoint(const TBreakPoint &breakPoint, uint32_t handle);
  void RemoveBreakPoint(const TBreakPoint &breakPoint);
  // The expression's value in the paused frame ("name~~value" lines follow
  // for objects); waits at most timeOutMs for the engine.
  std::string Evaluate(const std::string &expression, int timeOutMs);
  // Marks a script error's position (0-based line) in the environment, by
  // the script's file name alone: nothing outside the environment's own
  // sources is ever opened.
  void ShowErrorLocation(const std::string &url, int32_t line);

  // Connects to the page whose address is pageUrl on the engine's
  // endpoint; then is called once connected and set up, or when that
  // failed or took longer than timeOutMs.
  void Attach(const QString &pageUrl, int timeOutMs, std::function<void()> then);
  bool Attached() const;
  void Detach();

  // The engine's side replaced, so that a host can script it: send takes
  // every protocol message in place of the endpoint's socket, Receive
  // hands in one the engine wrote. The clock answers milliseconds of a
  // steady clock (trace-into's time limit). An empty function restores the
  // default.
  using TSend = std::function<void(const QString &message)>;
  using TClock = std::function<int64_t()>;
  void SetTransport(TSend send);
  void Receive(const QString &message) { OnMessage(message); }
  void SetClock(TClock clock);

private:
  TDebugger();
  ~TDebugger() override;

  using TReply = std::function<void(const QJsonObject &result, const QJsonObject &error)>;
  void Send(const QString &method, const QJsonObject &params, TReply reply = {});
  void OnMessage(const QString &text);
  void OnPaused(const QJsonObject &params);
  void OnConnected();
  void SendBreakPoint(size_t index);
  void Step(const char *method);
  bool ShowLocation(const std::string &fileName, int32_t line, bool noPrompt);
  void UpdateCallStack();
  bool IsStepWithinLine(const QJsonObject &frame);
  bool IgnoredScriptError(const std::string &message) const;
  // The script file of a paused frame.
  std::string FrameFile(const QJsonObject &frame) const;

  struct TLiveBreakPoint {
    TBreakPoint BreakPoint;
    uint32_t Handle = 0;
    QString Id; // the engine's breakpoint id once set
  };

  TDebuggerState FState = TDebuggerState::Idle;
  std::vector<TLiveBreakPoint> FBreakPoints;
  QJsonArray FCallFrames; // of the current pause
  std::map<QString, std::string> FScripts; // script id to URL, of the page's documents
  QWebSocket *FSocket = nullptr;
  QNetworkAccessManager *FNetwork = nullptr;
  bool FReady = false;
  int FNextId = 1;
  std::map<int, TReply> FReplies;
  std::function<void()> FAttached;
  TSend FTransport;
  TClock FClock;
  // Trace-into by environment source line.
  int32_t FStepBudget = 0;
  uint8_t FStepDomain = 0;
  std::string FStepSource;
  int32_t FStepLine = 0;
  int64_t FStepStartMs = 0;
};

} // namespace bravel::browserhost
