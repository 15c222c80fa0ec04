// The panel that hosts a form inside another window.
#pragma once

#include <QStackedWidget>

namespace bravel::foundation::gui {

// Hosts forms: the current one fills the panel, others are embedded without
// being shown. The panel has no border and paints nothing of its own (the
// hosted form covers it; without one its parent shows through). The base
// of the document tabs' panel. Main thread.
class TBRFormPanel : public QStackedWidget {
public:
  // Placed at (100, 100), 400 by 700, until the owner's layout moves it.
  explicit TBRFormPanel(QWidget *owner = nullptr);

  QWidget *CurrentForm() const { return FCurrent; }
  // Makes the form current (embedding it first); nullptr shows none. The
  // window the panel itself lies in raises "Circular reference".
  void SetCurrentForm(QWidget *form);
  // Embeds a form without making it current; the same refusal.
  void Embed(QWidget *form);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void CheckNotAbove(const QWidget *form) const;
  QWidget *FCurrent = nullptr;
};

} // namespace bravel::foundation::gui
