// The splash window shown while the environment starts, with its fade in and
// out on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QImage>
#include <QWidget>

namespace bravel::shell {

class TFadeThread;

// A borderless, stay-on-top window centred on the screen, showing one 32-bit
// image with per-pixel alpha under a constant alpha the fade threads change.
// Main thread; the fade threads only set the constant alpha.
class TSplashScreen : public QWidget {
public:
  TSplashScreen();
  ~TSplashScreen() override;

  const QImage &Bitmap() const { return FBitmap; }
  int Alpha() const { return FAlpha.load(); }
  void SetAlpha(int alpha) { FAlpha.store(alpha); }
  // Pushes the bitmap to the screen again under the current constant alpha.
  void PushBitmap();

  // Starts a fade; a fade-out ends a running fade-in first.
  void StartFade(int direction);
  // Waits until every fade thread has ended, pushing each step meanwhile.
  void WaitForFades();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage FBitmap;
  std::atomic<int> FAlpha{0};
  std::vector<std::unique_ptr<TFadeThread>> FFades;
};

// 0 = fade in, 1 = fade out.
class TFadeThread {
public:
  TFadeThread(TSplashScreen &splash, int direction);
  ~TFadeThread();
  bool Finished() const { return FFinished.load(); }
  void Stop() { FStop.store(true); }
  void Join();

private:
  std::atomic<bool> FFinished{false}, FStop{false};
  std::thread FThread;
};

// The constant alphas a fade takes, in order: fade in 8, 16 ... 240, 255;
// fade out 247, 239 ... 15, 0.
std::vector<int> FadeAlphas(int direction);
// The pause between two steps (20 ms; tests set 0).
void SetFadeStepDelay(std::chrono::milliseconds delay);

// The splash image: "splash_wq.png" from the buttons folder (the drawn
// picture of 434 x 320 when it is missing) with the build text.
QImage MakeSplashBitmap();
// The splash picture drawn when no "splash_wq.png" is installed.
QImage DrawSplashPicture();

void CreateSplashScreen();
// Fades the splash out, waits for the fade and frees it; nothing without one.
void CloseSplashScreen();
TSplashScreen *SplashScreen();

} // namespace bravel::shell
