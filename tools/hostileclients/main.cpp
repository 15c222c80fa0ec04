// hostileclients: misbehaving clients against an application listening on a
// loopback port, with the probe's answer times; exit code 1 when a probe or
// a hostile request was not answered as it should be.
#include "tools/hostileclients/HostileClients.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace bravel::runtime::testing;

// Reads the arguments as name and value pairs into one options object, passes it to a single
// RunHostileClients call, then prints the report and folds its parts into one verdict. Options not
// named on the command line keep the defaults of THostileOptions. Idle connections and trickling
// bodies are printed without touching the verdict. Usage errors return 2 before the clients are
// started; after that the verdict alone chooses between 0 and 1.
int main(int argc, char **argv) {
  THostileOptions options;
  double maxProbeMs = 0; // 0: probe times are printed, not checked
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--port"))
      options.Port = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--idle"))
      options.Idle = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--pipeliners"))
      options.Pipeliners = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--probes"))
      options.Probes = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--max-probe-ms"))
      maxProbeMs = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--json-method"))
      options.JsonMethod = argv[i + 1];
    else if (!std::strcmp(argv[i], "--resource"))
      options.ResourceName = argv[i + 1];
    else if (!std::strcmp(argv[i], "--probe"))
      options.ProbeTarget = argv[i + 1];
    else if (!std::strcmp(argv[i], "--probe-text"))
      options.ProbeBody = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: hostileclients --port N [--idle N] [--pipeliners N] [--probes N] [--json-method NAME] "
                           "[--resource NAME] [--probe TARGET --probe-text TEXT] [--max-probe-ms MS]\n");
      return 2;
    }
  }
  // atoi gives 0 for text without a leading number, so "--port abc" ends here too.
  if (options.Port <= 0) {
    std::fprintf(stderr, "hostileclients: no --port\n");
    return 2;
  }
  THostileReport report = RunHostileClients(options);
  // Probe and half-closed totals must match exactly. The pipeliner total is compared only when
  // pipeliners were asked for, so "--pipeliners 0" cannot fail the run.
  bool good = report.Failure.empty() && report.ProbesAnswered == options.Probes &&
              report.HalfClosedAnswered == options.HalfClosed &&
              (options.Pipeliners == 0 || report.PipelinerAnswers == options.PipelineDepth);
  std::printf("idle connections: %d\n", report.IdleOpened);
  std::printf("probes answered: %d of %d; ms min %.2f median %.2f p99 %.2f max %.2f\n", report.ProbesAnswered,
              options.Probes, Percentile(report.ProbeMs, 0), Percentile(report.ProbeMs, 0.5),
              Percentile(report.ProbeMs, 0.99), Percentile(report.ProbeMs, 1));
  // The slowest probe decides: with a limit of 50, a maximum of 50.0 passes and 50.1 fails.
  if (maxProbeMs > 0 && Percentile(report.ProbeMs, 1) > maxProbeMs) {
    std::printf("a probe took longer than %.0f ms\n", maxProbeMs);
    good = false;
  }
  std::printf("half-closed requests answered: %d of %d\n", report.HalfClosedAnswered, options.HalfClosed);
  std::printf("answers a late-reading pipeliner got: %d of %d\n", report.PipelinerAnswers, options.PipelineDepth);
  for (const auto &length : report.Lengths) {
    std::printf("Content-Length %s: %s%s\n", length.Name.c_str(), length.StatusLine.c_str(),
                length.TooLargeText ? " (POST limit page)" : "");
    // The status line is compared whole, so a refusal with another reason phrase counts as not
    // refused unless the limit page came with it.
    bool refused = length.TooLargeText || length.StatusLine == "HTTP/1.1 400 Bad Request" ||
                   length.StatusLine == "HTTP/1.1 413 Request Entity Too Large";
    // Folding into the old value keeps an earlier miss while the loop still prints the remaining
    // lengths.
    good = good && refused;
  }
  std::printf("trickling bodies held open: %d of %d\n", report.TricklersOpened, options.TricklingBodies);
  for (const auto &request : report.Requests) {
    std::printf("%s: %s%s\n", request.Name.c_str(), request.StatusLine.c_str(), request.Right ? "" : " (WRONG)");
    good = good && request.Right;
  }
    if (!report.Failure.empty())
    std::printf("failure: %s\n", report.Failure.c_str());
  return good ? 0 : 1;
}
