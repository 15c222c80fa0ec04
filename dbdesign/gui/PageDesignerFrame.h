// The "Page" view of a page item: the page's form shown through a sub-form
// that fills the page, the page's choices for the form's sections, and
// the chain of master pages.
#pragma once

#include "foundation/StartupStep.h"

#include <memory>
#include <string>
#include <vector>

#include "designers/gui/DesignerFrame.h"

class QObject;

namespace bravel::controls {
class TWebSubForm;
}
namespace bravel::designers {
class TBRWebPage;
}

namespace bravel::dbdesign::gui {

// Owned by the page's editor; main thread. The page's own design stream is
// neither shown nor written: the page stores its states.
class TPageDesignerFrame : public designers::gui::TDesignedFormDesignerFrame {
public:
  explicit TPageDesignerFrame(designers::TBRWebPage &page);
  ~TPageDesignerFrame() override;

  // The surface takes the form's content size (the page's stored size when
  // the form is missing) and shows the form with the page's choices.
  void LoadFromRecord() override;
  // Writes the page's states; the pages below it take the changed ones.
  bool SaveToRecord() override;
  // The page is as large as its form: its edges are not dragged.
  bool SurfaceResizable() const override { return false; }

  // The sub-form showing the page's form; nullptr once the design lost it
  // (the states then stay as they were).
  controls::TWebSubForm *PageForm() const;
  designers::TBRWebPage &Page() const { return FPage; }
  // The states as the sections now make them.
  std::string GetPageStateText() const;
  // The states the sections are rebuilt from: the page's own until the
  // first change, then the sections' latest.
  const std::string &CurrentStates() const { return FCurrentStates; }
  // A section changed its form or parameters.
  void SectionsChanged();
  // Marks the sections a master page decides.
  void RefreshMasterMarks();
  // The selected section shows no form any more (Delete on the design);
  // false when no section of the page's own choice is selected.
  bool ClearSelectedSection();
  void CollectSectionNames(std::vector<std::string> &names) const;
  // The form took another content size: the page follows.
  void SyncPageSize();
  // From the outermost master to this page: "Master > Page".
  std::string ChainText() const;

  // The open page frame whose design root is owner; nullptr when none.
  static TPageDesignerFrame *OfDocument(const component::TComponent &owner);
  // A press of the left button on the design window at point: a section
  // there is selected (the inspector then shows it), or with a double click
  // opens its form. True when a section took it (the form designer then
  // does not select it); a press elsewhere unselects the selected section.
  bool SectionPressed(int x, int y, bool doubleClick);

private:
  std::unique_ptr<QObject> FSectionClicks;
  designers::TBRWebPage &FPage;
  std::string FSavedStates, FCurrentStates;
};

// Pages that name their form open in the page designer frame (a page
// stored without one keeps the designed-form frame over its own design),
// and the sub-forms of a page take the page's choices. Start-up, after the
// designers are installed.
foundation::TStartupStep PageDesignerStep();

} // namespace bravel::dbdesign::gui
