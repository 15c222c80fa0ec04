// The file uploader (run-time class FileUploader): a composite of a
// read-only edit showing the chosen file, a button opening the browser's
// file choice and an optional button sending the file. The developer
// styles the parts but does not move, size or rename them.
#pragma once

#include "controls/Button.h"
#include "controls/DFMObject.h"
#include "controls/TextControls.h"
#include "controls/WebControl.h"

namespace bravel::controls {

class FileEdit : public TWebEdit {
public:
  explicit FileEdit(component::TComponent *owner);
};
class FileSelectButton : public TPartButton {
public:
  explicit FileSelectButton(component::TComponent *owner);
};
class FileSubmitButton : public TPartButton {
public:
  explicit FileSubmitButton(component::TComponent *owner);
};

// Main thread.
class TWebFileUploader : public TCompositeControl {
public:
  explicit TWebFileUploader(component::TComponent *owner);
  bool ShowSubmitButton() const { return FShowSubmitButton; }
  // Arranges the parts again unless the control is loading.
  void SetShowSubmitButton(bool value);
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }
  void SetDefaultThemedValues() override;
  // A stored part marked design-time only is a run-time control again.
  void Loaded() override;
  TBRControl *EditPart() const { return LivePart(FEdit); }
  TBRControl *SelectPart() const { return LivePart(FSelect); }
  TBRControl *SubmitPart() const { return LivePart(FSubmit); }

protected:
  void ArrangeParts() override;

private:
  TBRControl *FEdit = nullptr;
  TBRControl *FSelect = nullptr;
  TBRControl *FSubmit = nullptr;
  bool FShowSubmitButton = true;
  std::string FDataField;
};
class FileUploader : public TWebFileUploader {
public:
  using TWebFileUploader::TWebFileUploader;
};

// The nodes: the composite's writes no setup line of its own; its parts'
// none either.
class TFileUploaderObject : public TDFMObject {};
class TFileInplaceEditObject : public TDFMObject {
public:
  bool IsCompositePart() const override { return true; }
};
class TFileInplaceButtonObject : public TPartButtonObject {};

// Registers the classes, their nodes and the hidden properties of the
// parts. Part of start-up.
void RegisterFileUploaderClasses();

} // namespace bravel::controls
