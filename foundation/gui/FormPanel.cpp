// The panel that hosts a form inside another window.
#include "foundation/gui/FormPanel.h"

#include "foundation/gui/Messages.h"
#include "platform/rtl/Exception.h"

namespace bravel::foundation::gui {

TBRFormPanel::TBRFormPanel(QWidget *owner) : QStackedWidget(owner) {
  setFrameShape(QFrame::NoFrame);
  setLineWidth(0);
  setMidLineWidth(0);
  setAutoFillBackground(false);
  setGeometry(100, 100, 400, 700);
}

void TBRFormPanel::CheckNotAbove(const QWidget *form) const {
  // A form the panel lies in cannot be its content.
  for (const QWidget *up = this; up; up = up->parentWidget())
    if (up == form)
      throw rtl::Exception(msg::CircularReference);
}

void TBRFormPanel::Embed(QWidget *form) {
  if (!form)
    return;
  CheckNotAbove(form);
  if (indexOf(form) < 0)
    addWidget(form);
}

void TBRFormPanel::SetCurrentForm(QWidget *form) {
  if (!form) {
    FCurrent = nullptr;
    if (QWidget *shown = currentWidget())
      shown->hide();
    return;
  }
  Embed(form);
  FCurrent = form;
  setCurrentWidget(form);
  form->show();
}

void TBRFormPanel::paintEvent(QPaintEvent *) {}

} // namespace bravel::foundation::gui
