/*
 * Shows the current colour scheme in a scrolling swatch view inside a document tab, with buttons
 * that save and load its palette. The constructor enters the form in GDocument and the destructor
 * takes it out, so ColorSchemeDocument() builds a new form only while none exists. A colour
 * changed in the view is announced to the program through the Changed callback, while the buttons
 * work directly on the view's scheme.
 */
#include "shell/ColorSchemeDocument.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "foundation/gui/ColorSchemes.h"
#include "project/ProjectManager.h"
#include "foundation/gui/MessageDialogs.h"
#include "themes/gui/ColorSchemeView.h"

namespace bravel::shell {

namespace fg = foundation::gui;

namespace {

TColorSchemeForm *GDocument = nullptr;

// Four columns of 29 slots from (50, 50), 375 pixels apart.
constexpr int ViewWidth = 50 + 4 * 375, ViewHeight = 50 + 29 * 23 + 10;

} // namespace

TColorSchemeForm::TColorSchemeForm(QWidget *parent) : TDocumentForm(parent) {
  GDocument = this;
  setObjectName("ColorSchemeForm");
  setWindowTitle(QStringLiteral("Color Scheme"));
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The swatches fill the tab when it is larger than they need.
  scroll->setWidgetResizable(true);
  // Dereferences the current scheme, so one must exist; ColorSchemeDocument() checks this before
  // it creates the form.
  FView = new themes::gui::TColorSchemeView(*fg::ColorSchemeManager().CurrentScheme());
  FView->setObjectName("ColorSchemeView");
  FView->setMinimumSize(ViewWidth, ViewHeight);
  // Every form hears of the change (the robots do not).
  FView->Changed = [] { fg::NotifyColorSchemeChanged(false); };
  scroll->setWidget(FView);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  // The buttons are children of the view, not of the form, so they scroll with the swatches. They
  // end at y 33, above the first slot at 50.
  FSave = new QPushButton(QStringLiteral("Save"), FView);
  FSave->setObjectName("SaveButton");
  FSave->setGeometry(10, 8, 75, 25);
  FLoad = new QPushButton(QStringLiteral("Load"), FView);
  FLoad->setObjectName("LoadButton");
  FLoad->setGeometry(95, 8, 75, 25);
  connect(FSave, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  connect(FLoad, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
}

TColorSchemeForm::~TColorSchemeForm() {
  if (GDocument == this)
    GDocument = nullptr;
}

std::string TColorSchemeForm::GetRibbonContext() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager && manager->Project ? "Project" : "NOPROJECT";
}

void TColorSchemeForm::SaveButtonClick() { FView->Scheme().SavePalette(); }

void TColorSchemeForm::LoadButtonClick() {
  FView->Scheme().LoadPalette();
  FView->update();
}

TColorSchemeForm *ColorSchemeDocument() {
  if (!GDocument && fg::ColorSchemeManager().CurrentScheme()) {
    // The constructor has set GDocument by the time it is returned below. Without document tabs
    // the form is still made, but not embedded.
    auto *form = new TColorSchemeForm(fg::MainForm());
    if (TDocumentTabs *tabs = TDocumentTabs::Instance())
      tabs->Panel()->Embed(form);
  }
  return GDocument;
}

bool IsColorSchemeDocumentOpen() { return GDocument != nullptr; }

void ToggleColorSchemeDocument() {
  if (TColorSchemeForm *form = ColorSchemeDocument())
    form->Toggle();
}

} // namespace bravel::shell
