// Stress run of the wait window's three parties, for ThreadSanitizer builds:
// the main thread shows and hides nested texts, workers set progress texts
// and poll the cancelled flag, and input arrives at the window thread.
// Usage: bravel_waitstress [rounds] [workers]
#include "foundation/gui/WaitWindow.h"

#include "foundation/MainThread.h"
#include "platform/windowing/Application.h"
#include "platform/windowing/WaitSurface.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Runs the main thread, the workers and injected input against one wait window at the same time,
// on Qt's offscreen platform. The workers loop until the main thread has finished its rounds and
// sets the stop flag. The closing line only reports counts and the exit code is 0, so a data race
// has to be reported by the sanitizer.
int main(int argc, char **argv) {
  using namespace bravel;
  // Text that is not a number gives 0 rounds.
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int workers = argc > 2 ? std::atoi(argv[2]) : 4;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  foundation::RecordMainThread();
  int qtArgc = 1;
  windowing::TApplication app(qtArgc, argv);
  auto probe = foundation::gui::WaitWindowImageProbe();
  foundation::gui::StartWaitWindow();

  std::atomic<bool> stop{false};
  std::atomic<long> polls{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      for (long i = 0; !stop.load(); ++i) {
        if (i % 3 == 0)
          foundation::gui::SetWaitWindowText("worker " + std::to_string(w) + " step " + std::to_string(i));
        // Counts the polls that found the flag set, not the cancellations.
        polls += foundation::gui::IsWaitWindowCancelled() ? 1 : 0;
        foundation::gui::ShowWaitWindow("ignored", true, true);
        if (i % 7 == 0)
          probe->Inject({windowing::TSurfaceEvent::TKind::KeyDown, windowing::VirtualKeyEscape, {}});
        if (i % 11 == 0)
          probe->Inject({windowing::TSurfaceEvent::TKind::LeftButtonDown, 0, {330, 10}});
      }
    });
  for (int r = 0; r < rounds; ++r) {
    // The two flags go through all four combinations within six rounds.
    const bool first = foundation::gui::ShowWaitWindow("round " + std::to_string(r), r % 2 == 0, r % 3 == 0);
    foundation::gui::ShowWaitWindow("nested", true, false);
    foundation::gui::HideWaitWindow(false, false);
    foundation::gui::WaitWindowSync();
    // Passes back what the outer show returned, after the nested hide.
    foundation::gui::HideWaitWindow(first, true);
  }
  stop = true;
  // Workers must be joined before the window is stopped, as they call into it until they end.
  for (std::thread &t : threads)
    t.join();
  foundation::gui::StopWaitWindow();
  std::printf("%d rounds, %d workers, %ld cancelled polls, shown %d times\n", rounds, workers, polls.load(),
              probe->State().ShowCount);
  return 0;
}
