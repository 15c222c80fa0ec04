// The wizards' window and page base on Qt Widgets.
#include "project/gui/WizardForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ServiceRegistry.h"
#include "foundation/gui/MessageDialogs.h"

namespace bravel::project::gui {

// Builds the fixed-size dialog a wizard runs in and moves the wizard's pages in and out of it. The
// buttons and the Advanced box forward to the TWizard, while the window is driven through the
// TWizardWindow overrides, which set the title, swap page widgets and adjust the buttons. Each way
// of closing ends in done(), where the wizard's CloseQuery can refuse. A page's widget starts
// without a parent and belongs to FramePanel only while attached, so the page tracks it with a
// QPointer. WizardFormsStep registers the factory that makes these windows.
TWizardPage::TWizardPage(TWizard &wizard) : TWizardFrame(wizard), FWidget(new QWidget) {}

// The QPointer turns null when Qt deletes the widget first, as when the window goes with the page
// still attached. Deleting null does nothing, so the widget is freed once in either order.
TWizardPage::~TWizardPage() { delete FWidget.data(); }

namespace {

// The wizards' fixed picture: a deep blue fading towards the bottom.
QPixmap WizardPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter painter(&picture);
  // Both ends have x = 0, so the colour changes only from top to bottom.
  QLinearGradient fill(0, 0, 0, height);
  fill.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
  fill.setColorAt(1, QColor(0x7A, 0xA4, 0xD8));
  painter.fillRect(picture.rect(), fill);
  painter.setPen(QColor(0xFF, 0xFF, 0xFF, 0xC0));
  QFont font = painter.font();
  font.setPointSize(16);
  font.setBold(true);
  painter.setFont(font);
  // With a height of 326 the text is centred in the band from y = 266 to 306, 20 pixels above the
  // bottom edge.
  painter.drawText(QRect(0, height - 60, width, 40), Qt::AlignCenter, QStringLiteral("Bravel"));
  return picture;
}

} // namespace

TWizardForm::TWizardForm(QWidget *parent, TWizard &wizard) : QDialog(parent), FWizard(wizard) {
  setObjectName(QStringLiteral("WizardForm"));
  setWindowTitle(QStringLiteral("Wizard"));
  // Of the 542 pixels the picture takes 182, leaving 360 for the right column and 344 for a page
  // inside its 8-pixel side margins. The picture is drawn 326 high to match, so a change of size
  // here has to be made there too.
  setFixedSize(542, 326);
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  WizardImage = new QLabel(this);
  WizardImage->setObjectName(QStringLiteral("WizardImage"));
  WizardImage->setFixedWidth(182);
  WizardImage->setPixmap(WizardPicture(182, 326));
  outer->addWidget(WizardImage);

  auto *right = new QVBoxLayout;
  right->setContentsMargins(8, 0, 8, 0);
  FrameTitleLabel = new QLabel(QStringLiteral("xxxx"), this);
  FrameTitleLabel->setObjectName(QStringLiteral("FrameTitleLabel"));
  FrameTitleLabel->setFixedHeight(38);
  FrameTitleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont bold = FrameTitleLabel->font();
  bold.setBold(true);
  // A QFont has its size in points or in pixels, and the getter of the unit not in use returns -1.
  // Enlarging only the unit in use keeps the font's own scale: 9 points become 11, 13 pixels
  // become 16.
  if (bold.pointSize() > 0)
    bold.setPointSize(bold.pointSize() + 2);
  else if (bold.pixelSize() > 0)
    bold.setPixelSize(bold.pixelSize() + 3);
  FrameTitleLabel->setFont(bold);
  right->addWidget(FrameTitleLabel);
  FramePanel = new QWidget(this);
  FramePanel->setObjectName(QStringLiteral("FramePanel"));
  FFrameLayout = new QVBoxLayout(FramePanel);
  FFrameLayout->setContentsMargins(0, 0, 0, 0);
  // The stretch of 1 hands the page area the height left over by the fixed title and the button
  // row.
  right->addWidget(FramePanel, 1);

  auto *bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 8, 0, 8);
  AdvancedOptionsCheckBox = new QCheckBox(QStringLiteral("Advanced"), this);
  AdvancedOptionsCheckBox->setObjectName(QStringLiteral("AdvancedOptionsCheckBox"));
  // Ticked before the toggled signal is connected below, so the wizard gets no
  // AdvancedOptionsChanged call while its window is still being built.
  AdvancedOptionsCheckBox->setChecked(true);
  AdvancedOptionsCheckBox->setVisible(false);
  bottom->addWidget(AdvancedOptionsCheckBox);
  bottom->addStretch(1);
  PreviousButton = new QPushButton(QStringLiteral("< &Prev"), this);
  PreviousButton->setObjectName(QStringLiteral("PreviousButton"));
  NextButton = new QPushButton(QStringLiteral("&Next >"), this);
  NextButton->setObjectName(QStringLiteral("NextButton"));
  FinishButton = new QPushButton(QStringLiteral("&Finish"), this);
  FinishButton->setObjectName(QStringLiteral("FinishButton"));
  FinishButton->setVisible(false);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  for (QPushButton *button : {PreviousButton, NextButton, FinishButton, CancelButton}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. With this off, Enter presses a button only when it has focus or is made the
    // default, as ShowFinishButton does with Finish.
    button->setAutoDefault(false);
    bottom->addWidget(button);
  }
  right->addLayout(bottom);
  outer->addLayout(right, 1);

  connect(NextButton, &QPushButton::clicked, this, [this] { FWizard.NextPage(); });
  connect(PreviousButton, &QPushButton::clicked, this, [this] { FWizard.PreviousPage(); });
  // The wizard's finishing work runs before accept(), and accept() then asks CloseQuery(true)
  // through done(). A refusal there leaves the window open after FinishButtonClicked has already
  // run.
  connect(FinishButton, &QPushButton::clicked, this, [this] {
    FWizard.FinishButtonClicked();
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    FWizard.CancelButtonClicked();
    reject();
  });
  connect(AdvancedOptionsCheckBox, &QCheckBox::toggled, this,
          [this](bool ticked) { FWizard.AdvancedOptionsChanged(ticked); });
}

void TWizardForm::SetFrameTitle(const std::string &title) {
  FrameTitleLabel->setText(QString::fromStdString(title));
  // The new page and title are placed at once, not at the next event.
  layout()->activate();
}

void TWizardForm::AttachFrame(TWizardFrame &frame) {
  // Frames of another class, and pages whose widget Qt has already deleted, are passed over
  // without an error.
  auto *page = dynamic_cast<TWizardPage *>(&frame);
  if (!page || !page->Widget())
    return;
  page->Widget()->setParent(FramePanel);
  FFrameLayout->addWidget(page->Widget());
  // setParent() hides a widget, so without this call the page would stay invisible in the panel.
  page->Widget()->show();
}

void TWizardForm::DetachFrame(TWizardFrame &frame) {
  auto *page = dynamic_cast<TWizardPage *>(&frame);
  if (!page || !page->Widget())
    return;
  FFrameLayout->removeWidget(page->Widget());
  page->Widget()->hide();
  // Without a parent the widget belongs to its page alone again: destroying the window no longer
  // deletes it, and it can be attached once more.
  page->Widget()->setParent(nullptr);
}

void TWizardForm::SetPreviousEnabled(bool enabled) { PreviousButton->setEnabled(enabled); }
void TWizardForm::SetNextEnabled(bool enabled) { NextButton->setEnabled(enabled); }

// Finish and Next share one place, so exactly one of them is shown. Finish is the default button
// only while it stands there.
void TWizardForm::ShowFinishButton(bool value) {
  FinishButton->setVisible(value);
  NextButton->setVisible(!value);
  FinishButton->setDefault(value);
  // Focus moves only in a window already on screen and to a button that can take it.
  if (value && isVisible() && FinishButton->isEnabled())
    FinishButton->setFocus();
}

void TWizardForm::SetAdvancedVisible(bool visible) { AdvancedOptionsCheckBox->setVisible(visible); }

void TWizardForm::SetControlsEnabled(bool enabled) {
  // findChildren() searches all depths, so this reaches the attached page's controls and Cancel as
  // well. Enabling is just as broad: a Previous or Next button disabled earlier comes back
  // enabled.
  for (QWidget *control : findChildren<QWidget *>())
    control->setEnabled(enabled);
}

bool TWizardForm::ShowModal() { return exec() == QDialog::Accepted; }

// accept() and reject() both end here, and so do Esc and the title bar's close button through
// reject(). Returning without QDialog::done() keeps the window open and exec() running.
void TWizardForm::done(int result) {
  if (!FWizard.CloseQuery(result == QDialog::Accepted))
    return;
  QDialog::done(result);
}

std::unique_ptr<TWizardWindow> TWizardForms::MakeWizardWindow(TWizard &wizard) {
  // The unique_ptr owns the window although it also has a Qt parent. Destroying it first takes it
  // off the main window's list of children, so it is not deleted twice.
  return std::make_unique<TWizardForm>(foundation::gui::MainForm(), wizard);
}

foundation::TStartupStep WizardFormsStep() {
  // Static because the registry is given its address, and the same address is needed again to
  // unregister it.
  static TWizardForms forms;
  return {"WizardForms", [] { foundation::RegisterService<TWizardWindowFactory>(&forms); },
          [] { foundation::UnregisterService<TWizardWindowFactory>(&forms); }, {}};
}

} // namespace bravel::project::gui
