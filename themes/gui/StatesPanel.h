// The control states view: the selected web control once for each of its
// run-time states, the style combo of the selection, and (in developer
// mode) the style debug view. The shell's "Style" panel holds it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace bravel::controls {
class TBRControl;
}

namespace bravel::themes::gui {

class TGalleryClock;
class TGalleryTimer;

// The height a state row gives its preview: with h = max(preview height,
// 20) and d the height the preview draws (its image effect included),
// d + 16 when h + 20 < d, else h + 36.
int StatePreviewHeight(int previewHeight, int drawnHeight);
// A row's header: the state, "Normal" for the default state.
std::string StateCaption(const std::string &state);
// The style combo's text for a style reference: "<None>" without a style;
// "? NAME" for a theme style the list lacks, "? NAME (Default)" for a
// reference that names no theme style exactly.
std::string StyleComboText(const std::string &reference, bool exact, const std::vector<std::string> &items);

// One state row: the state, the header and delete picture, the preview's
// picture and the copy of the control it shows.
struct TStateRow {
  std::string State;
  QLabel *Header = nullptr, *Delete = nullptr, *Preview = nullptr;
  std::unique_ptr<controls::TBRControl> Copy;
  int Top = 0;
  bool DeleteEnabled = false;
};

// Main thread. The panel follows the designers through
// SelectionChanged and ControlsChanged; a change burst rebuilds once, 50 ms
// after its first notice, an immediate change at once. The preview copies
// are the view's own: no design holds them.
class TControlStatesView : public QWidget {
public:
  TControlStatesView(TGalleryClock &clock, bool developerMode, QWidget *parent = nullptr);
  ~TControlStatesView() override;

  // The designer's selection: the style combo's targets; exactly one web
  // control becomes the edited control and the debug control.
  void SelectionChanged(const std::vector<controls::TBRControl *> &selection);
  void SetEditedControl(controls::TBRControl *control);
  // Modified controls (none: everything may have changed).
  void ControlsChanged(const std::vector<controls::TBRControl *> *list, bool immediate);
  // A control leaves the design.
  void ControlRemoved(const controls::TBRControl *control);
  // Theme and style events: rebuilt now unless a rebuild is running.
  void RefreshIfIdle();
  void ScheduleRebuild(bool immediate);
  void Rebuild();

  // The control whose states are shown; nullptr once it is gone (its design
  // closed or it was deleted before the panel heard of it).
  controls::TBRControl *EditedControl() const;
  const std::vector<std::unique_ptr<TStateRow>> &Rows() const { return FRows; }
  int RebuildCount() const { return FRebuildCount; }
  bool RebuildPending() const;
  // The rebuild timer's time-out, when it runs (the shell driver takes no
  // real time).
  void FireRebuildTimer();
  bool DeveloperView() const { return FDeveloperView; }
  QComboBox &StyleCombo() const { return *FStyleCombo; }
  QPushButton &SaveButton() const { return *FSaveButton; }
  QPushButton &DefineButton() const { return *FDefineButton; }
  QPlainTextEdit &DebugMemo() const { return *FMemoDebug; }
  QPlainTextEdit &DebugStyleMemo() const { return *FMemoDebugStyle; }
  QComboBox &DebugStyles() const { return *FComboDebugStyles; }

  // Deletes the style of a row's state from the edited control and its
  // children; the default row has none to delete.
  void DeleteState(int row);
  // "Define states" and "Remove all states".
  void DefineStates();
  // A state's preview clicked: the edited control shows that state in its
  // design (its DisplayState, one designer change), so that the ribbon's
  // changes go into that state's style; the row is marked. "Normal" shows
  // the control's own look again.
  void EditState(int row);
  // The row whose state the edited control shows; -1 for none.
  int EditedStateRow() const;
  void RemoveAllStates();
  // The style combo's choice: "<None>" or empty gives the targets the
  // theme's state styles they lack, a name applies that style. False for a
  // name the list lacks.
  bool ApplyStyleName(const std::string &name);
  // "Add"/"Update" (and Enter on a name the list lacks): the edited control
  // and its children saved as the theme style the combo names, through the
  // control style dialog; the control then takes the style. False when the
  // dialog was cancelled or nothing is edited.
  bool SaveStyle();
  // The debug view: the debug control's state style as text, written back
  // by Save; a theme style by key.
  void ShowDebugControl(controls::TBRControl *control);
  void SaveDebugControl();
  void ShowStyleDebug(const std::string &controlClass, const std::string &style, const std::string &state);
  void SaveDebugStyle();
  // "Delete style": the theme style of the debug key and, for a default
  // state style, the state styles of its class and style, after a question.
  void DeleteDebugStyle();

  // The "Remove all states" question (OK and Cancel) and the "Delete
  // style" question (Yes and No); a test replaces them.
  std::function<bool(const std::string &)> Confirm, AskYesNo;

private:
  void BuildStateRows();
  void UpdateStyleCombo(const std::vector<controls::TBRControl *> &selection);
  void UpdateSaveButtonCaption();
  void UpdateDeleteImages();
  void FillDebugStyles();
  void PlaceRows();
  bool ShowStates();
  bool ShowsPreviewOf(const controls::TBRControl *control) const;
  // Forgets the controls that left the design.
  void DropGone();

  controls::TBRControl *FEdited = nullptr, *FDebugControl = nullptr;
  std::vector<controls::TBRControl *> FStyleTargets;
  std::vector<std::unique_ptr<TStateRow>> FRows;
  std::unique_ptr<TGalleryTimer> FRebuildTimer;
  int FLockCount = 0, FRebuildCount = 0;
  bool FDeveloperView = false;
  QWidget *FPanelTop, *FPanelDefine, *FPanelDebug, *FPanelStyleDebug, *FContainer;
  QScrollArea *FScrollBox;
  QComboBox *FStyleCombo, *FComboDebugStyles;
  QPushButton *FSaveButton, *FDefineButton;
  QLabel *FRemoveLabel, *FDebugValue;
  QPlainTextEdit *FMemoDebug, *FMemoDebugStyle;
};

} // namespace bravel::themes::gui
