// The splash window and its fade threads.
#include "shell/Splash.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "foundation/Folders.h"
#include "shell/Messages.h"

namespace bravel::shell {

namespace {

// Shows the splash window and fades it in and out. The fade threads only store alpha values in the
// window; PushBitmap, run on the main thread by a timer or by WaitForFades, turns the latest one
// into window opacity. CreateSplashScreen and CloseSplashScreen manage the single window in
// GSplash, and closing fades out and waits before deleting. The threads hold a reference to the
// window, so they must be joined before it goes away.
std::atomic<int64_t> GStepDelayMs{20};
TSplashScreen *GSplash = nullptr;

} // namespace

// Fading in yields 8, 16 and so on to 240, then 255; fading out yields 247 down to 15, then 0. The
// end value is appended because 30 steps of 8 stop short of it.
std::vector<int> FadeAlphas(int direction) {
  std::vector<int> alphas;
  for (int step = 1; step <= 30; ++step)
    alphas.push_back(direction == 0 ? step * 8 : 255 - step * 8);
  alphas.push_back(direction == 0 ? 255 : 0);
  return alphas;
}

// A running fade reads the delay at each step, so a change reaches it too; 0 makes it run without
// sleeping.
void SetFadeStepDelay(std::chrono::milliseconds delay) { GStepDelayMs.store(delay.count()); }

QImage DrawSplashPicture() {
  // A rounded card: a deep blue to teal gradient, a mark of three stacked
  // bars (tables, pages, code) and the product's name above the build line.
  QImage image(434, 320, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and the corners outside the card must stay clear.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 434, 320);
  background.setColorAt(0, QColor(16, 38, 84));
  background.setColorAt(1, QColor(18, 120, 132));
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  QPainterPath card;
  card.addRoundedRect(QRectF(0.5, 0.5, 433, 319), 18, 18);
  painter.drawPath(card);
  // The circle drawn next reaches beyond the top and right edges, so it is clipped to the card.
  painter.setClipPath(card);
  painter.setBrush(QColor(255, 255, 255, 28));
  painter.drawEllipse(QPointF(360, 60), 150, 150);
  const QColor bars[] = {QColor(255, 196, 61), QColor(94, 214, 190), QColor(240, 244, 250)};
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(bars[i]);
    // Each bar starts 10 pixels further right and is 10 narrower, so all three end at x = 96.
    painter.drawRoundedRect(QRectF(40 + i * 10, 52 + i * 26, 56 - i * 10, 18), 5, 5);
  }
  QFont title("DejaVu Sans");
  title.setPixelSize(46);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(116, 60, 310, 60), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(messages::ProductName));
  QFont subtitle("DejaVu Sans");
  subtitle.setPixelSize(15);
  painter.setFont(subtitle);
  painter.setPen(QColor(214, 232, 240));
  painter.drawText(QRect(118, 122, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Database web applications"));
  painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
  painter.drawLine(QPointF(116, 168), QPointF(400, 168));
  return image;
}

QImage MakeSplashBitmap() {
  QImage image(QString::fromStdString(foundation::ButtonsFolder() + "splash_wq.png"));
  if (image.isNull()) {
    // No picture installed: the environment's own.
    image = DrawSplashPicture();
  } else {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  QPainter painter(&image);
  QFont font("Verdana");
  font.setPointSize(8);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(0xFFFFEA00));
  const QString text =
      QString::fromStdString(std::string(messages::BuildPrefix) + foundation::BravelVersionInfo::ProgramVersion());
  // The position is the text's top-left corner.
  painter.drawText(QRect(116, 184, image.width() - 116, 40), Qt::AlignLeft | Qt::AlignTop, text);
  return image;
}

TSplashScreen::TSplashScreen() : FBitmap(MakeSplashBitmap()) {
  setObjectName("SplashScreen");
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(FBitmap.size());
  if (QScreen *screen = QApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  // Set before show(), so the window does not flash at full opacity before the fade-in begins.
  if (QGuiApplication::platformName() != "offscreen")
    setWindowOpacity(0.0);
  // The fade-in's steps reach the screen while the main thread turns its loop.
  auto *timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] { PushBitmap(); });
  timer->start(20);
  show();
  StartFade(0);
}

TSplashScreen::~TSplashScreen() {
  // All fades are told to stop before the first join, so they wind down together rather than one
  // after another.
  for (auto &fade : FFades)
    fade->Stop();
  for (auto &fade : FFades)
    fade->Join();
}

void TSplashScreen::PushBitmap() {
  // Platforms without window opacity (offscreen runs) show the image as is.
  if (QGuiApplication::platformName() != "offscreen")
    setWindowOpacity(FAlpha.load() / 255.0);
  repaint();
}

void TSplashScreen::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // Source mode replaces the pixels, alpha included, so repeated repaints do not blend over each
  // other.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, FBitmap);
}

void TSplashScreen::StartFade(int direction) {
  // A fade-out ends the earlier fades first, as otherwise two threads would be storing opposing
  // alpha values.
  if (direction == 1)
    for (auto &fade : FFades)
      fade->Stop();
  FFades.push_back(std::make_unique<TFadeThread>(*this, direction));
}

void TSplashScreen::WaitForFades() {
  for (;;) {
    // Sampled before the push: a fade sets its finished flag after its last alpha, so once none is
    // running the push below shows the final value.
    const bool running = std::any_of(FFades.begin(), FFades.end(), [](const auto &f) { return !f->Finished(); });
    PushBitmap();
    if (!running)
      break;
    // This loop holds up the main thread's timer, hence its own pushes; the minimum of 1 ms keeps
    // a zero delay from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(1, GStepDelayMs.load())));
  }
  for (auto &fade : FFades)
    fade->Join();
}

TFadeThread::TFadeThread(TSplashScreen &splash, int direction) {
  FThread = std::thread([this, &splash, direction] {
    for (int alpha : FadeAlphas(direction)) {
      if (FStop.load())
        break;
      splash.SetAlpha(alpha);
      if (const int64_t delay = GStepDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    // Set after a stop as well as after a full run, since WaitForFades loops until each fade
    // reports it.
    FFinished.store(true);
  });
}

TFadeThread::~TFadeThread() { Join(); }

void TFadeThread::Join() {
  // A joined thread is no longer joinable, so WaitForFades and both destructors can each call
  // this.
  if (FThread.joinable())
    FThread.join();
}

void CreateSplashScreen() {
  if (GSplash) // the about command over a splash still shown: that one stays
    return;
  GSplash = new TSplashScreen;
}

void CloseSplashScreen() {
  TSplashScreen *splash = GSplash;
  if (!splash)
    return;
  splash->StartFade(1);
  // Cleared before the wait, so SplashScreen() already returns nullptr during the fade-out.
  GSplash = nullptr;
  splash->WaitForFades();
  delete splash;
}

TSplashScreen *SplashScreen() { return GSplash; }

} // namespace bravel::shell
