// TBravelRichEdit: the rich edit the form designer lays over a text control
// while its caption is edited in place, with per-character formatting
// commands, hyperlinks and the stored rich text format.
#pragma once

#include "controls/RichTextFormat.h"

#include <QDialog>
#include <QTextEdit>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bravel::controls::gui {

class TRichTextHyperLinkDialog;

// Main thread only. The designer owns the editor for one in-place edit.
class TBravelRichEdit : public QTextEdit {
public:
  TBravelRichEdit(QWidget *parent, bool transparent);
  ~TBravelRichEdit() override;

  // True while a formatting command runs: the designer does not end the
  // edit meanwhile.
  bool Formatting() const { return FFormatting; }
  bool Editing() const { return FEditing; }
  void SetEditing(bool value) { FEditing = value; }
  bool Transparent() const { return FTransparent; }
  THyperLinks &HyperLinks() { return FHyperLinks; }
  TRichTextHyperLinkDialog *Dialog() const { return FDialog; }
  void SetDialog(TRichTextHyperLinkDialog *dialog) { FDialog = dialog; }

  // The editor's own font (points, colour; clWindowText is the automatic
  // colour) and paragraph alignment (0 left, 1 right, 2 centre): what the
  // stored format leaves out.
  TRichCharFormat EditorFont() const;
  void SetEditorFont(const TRichCharFormat &font);
  int Alignment() const { return FAlignment; }
  void SetAlignment(int value) { FAlignment = value; }

  // Line breaks as CR LF; a trailing one is dropped when the text is
  // longer than it.
  std::u16string GetPlainText() const;
  void SetPlainText(std::u16string_view text);
  void ResetMargins();

  // The formatting commands of the designer's ribbon: each applies to the
  // selection, then gives the focus back to the editor.
  void SetSelFontName(const std::string &name);
  void SetSelFontSize(int points);
  void SetSelColor(TColor color);
  void SetSelBold(bool on) { ApplyFontStyle(rsBold, on); }
  void SetSelItalic(bool on) { ApplyFontStyle(rsItalic, on); }
  void SetSelUnderline(bool on) { ApplyFontStyle(rsUnderline, on); }
  void SetSelStrikeOut(bool on) { ApplyFontStyle(rsStrikeOut, on); }
  // Adds or removes one style on every selected character alone, so that
  // their other styles stay; without a selection, on the typing format.
  void ApplyFontStyle(uint8_t style, bool on);

  void GetSelectionCharFormat(int &size, TColor &color, std::string &faceName, uint8_t &style) const;
  void GetParagraphFormat(int &offset, int &rightIndent, int &numbering, int &alignment, int &startIndent) const;
  bool IsLinkSelected() const;
  // The selection becomes a link (underlined, blue); its record, made when
  // missing.
  TBravelRichTextHyperLink *MakeHyperlink();
  TBravelRichTextHyperLink *FindHyperlink(std::string_view text) const;
  void ClearHyperlinks() { FHyperLinks.clear(); }

  std::string GetRichTextFormat() const;
  void SetRichTextFormat(std::string_view format);

  // A click on a link: its record is edited in the hyperlink dialog; a link
  // without a record says "Cannot find hyperlink info!".
  void HyperlinkClicked(int start, int end, const std::string &text);

  // Hooks of the designer.
  std::function<void(TBravelRichEdit &, int &key, bool &handled, Qt::KeyboardModifiers)> OnEditorKeyDown;
  std::function<void(TBravelRichEdit &, QWidget *focusTo)> OnEditorExit;
  // How the editor shows an information message and the hyperlink dialog
  // (tests replace them; the defaults are modal).
  static std::function<void(const std::string &)> ShowInformation;
  static std::function<bool(TRichTextHyperLinkDialog &)> RunDialog;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  class TContent;
  // Runs a formatting command: Formatting is set for its duration.
  void Format(const std::function<void()> &command);
  bool FFormatting = false;
  bool FEditing = false;
  bool FTransparent;
  THyperLinks FHyperLinks;
  TRichTextHyperLinkDialog *FDialog = nullptr;
  TRichCharFormat FFont;
  int FAlignment = 0;
};

// The dialog of one hyperlink: its URL and the window it opens in.
class TRichTextHyperLinkDialog : public QDialog {
public:
  TRichTextHyperLinkDialog(TBravelRichEdit &editor, TBravelRichTextHyperLink &link);
  ~TRichTextHyperLinkDialog() override;
  void LoadFromLink();
  void SaveToLink();
  QLabel *Label1, *Label2;
  QLineEdit *URLEdit;
  QRadioButton *NewBWinRadioButton, *CurrentBWinRadioButton;
  QPushButton *Button1, *Button2;

private:
  TBravelRichEdit &FEditor;
  TBravelRichTextHyperLink &FLink;
};

// Edits the record in the dialog; the record changes only when the dialog
// closes with OK.
void ShowHyperlinkDialog(TBravelRichEdit &editor, TBravelRichTextHyperLink &link);

} // namespace bravel::controls::gui
