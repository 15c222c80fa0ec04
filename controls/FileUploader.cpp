/*
 * Builds a composite control from three part classes and keeps the parts in one row. The
 * constructor finds those classes by name in the class registry, so RegisterFileUploaderClasses
 * has to run before the first instance is made. ArrangeParts works from the right edge leftwards
 * with a running edge: the submit button if it is shown, then the select button, and the edit
 * takes what remains. The registration has three stages: classes with their properties and events,
 * then their nodes in the control factory, then the properties hidden from the developer.
 */
#include "controls/FileUploader.h"

#include "controls/ColorTexts.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TComponent;
using component::TPropertyKind;

namespace {

// These live at namespace scope so that the addresses passed to the factory stay valid until the
// program ends.
const TDFMObjectClass UploaderObject = DFMObjectClass<TFileUploaderObject>("TFileUploaderObject");
const TDFMObjectClass EditObject = DFMObjectClass<TFileInplaceEditObject>("TFileInplaceEditObject");
const TDFMObjectClass ButtonObject = DFMObjectClass<TFileInplaceButtonObject>("TFileInplaceButtonObject");

constexpr const char *UploadEvents[] = {"OnKeyDown", "OnKeyUp", "OnUploadComplete", "OnChange"};

} // namespace

FileEdit::FileEdit(TComponent *owner) : TWebEdit(owner) { SetReadOnly(true); }
// The caption is only a starting value: Caption is not among the properties hidden for the buttons
// at registration.
FileSelectButton::FileSelectButton(TComponent *owner) : TPartButton(owner) { SetCaption("Browse..."); }
FileSubmitButton::FileSubmitButton(TComponent *owner) : TPartButton(owner) { SetCaption("Submit"); }

TWebFileUploader::TWebFileUploader(TComponent *owner) : TCompositeControl(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  CreatePart(*registry.FindClass("FileEdit"), &FEdit, "FileEdit");
  CreatePart(*registry.FindClass("FileSelectButton"), &FSelect, "FileSelect");
  CreatePart(*registry.FindClass("FileSubmitButton"), &FSubmit, "Submit");
  FShowSubmitButton = true;
  SetBounds(TBRControl::Left(), TBRControl::Top(), 324, 24);
}

void TWebFileUploader::SetDefaultThemedValues() {
  // Its defaults take the border away without changing its size.
  const TRect bounds = BoundsRect();
  TCompositeControl::SetDefaultThemedValues();
  SetColor(int(clNone));
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  // Runs last, so that any size the inherited defaults or the border setters leave is replaced by
  // the one saved on entry. SetBounds takes a width and height, not edges: a rectangle from 10 to
  // 334 goes back as 324.
  SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

void TWebFileUploader::SetShowSubmitButton(bool value) {
  if (value == FShowSubmitButton)
    return;
  // The flag is stored during loading too; ArrangeParts reads it whenever it next runs.
  FShowSubmitButton = value;
  if (!Loading())
    ArrangePartsGuarded();
}

void TWebFileUploader::Loaded() {
  TCompositeControl::Loaded();
  // The inherited Loaded runs first, and the flag is cleared after it. An accessor may return
  // null, hence the test on each part.
  for (TBRControl *part : {EditPart(), SelectPart(), SubmitPart()})
    if (part)
      part->SetDesignTimeOnly(false);
}

void TWebFileUploader::ArrangeParts() {
  const int border = UnitsToPixels(BorderWidth());
  const TRect inner = DeflateByBorder(TRect{0, 0, TBRControl::Width(), TBRControl::Height()}, BorderStyle(),
                                      BorderSides(), border);
  const int height = inner.Bottom - inner.Top;
  // The left edge of the part placed last. Without a border, a control 324 wide with buttons 75
  // and 80 wide gets the submit button at 249, the select button at 169 and an edit 169 wide.
  int right = inner.Right;
  if (TBRControl *submit = SubmitPart()) {
    // Only a TWebControl has the run-time switch; the design-time one below is set for whatever
    // part is there.
    if (auto *web = dynamic_cast<TWebControl *>(submit))
      web->SetVisible(FShowSubmitButton);
    submit->SetIsDesignVisible(FShowSubmitButton);
    // A hidden submit button leaves the running edge alone, so the select button moves to the far
    // right.
    if (FShowSubmitButton) {
      submit->SetBounds(right - submit->TBRControl::Width(), inner.Top, submit->TBRControl::Width(), height);
      // Reads the edge back from the part, so that the next one follows the position it really
      // took.
      right = submit->TBRControl::Left();
    }
  }
  if (TBRControl *select = SelectPart()) {
    select->SetBounds(right - select->TBRControl::Width(), inner.Top, select->TBRControl::Width(), height);
    right = select->TBRControl::Left();
  }
  // The third argument is a width, although right is a coordinate. With a border of 2 and right at
  // 169, a bordered left side starts the edit at 2 and ends it at 169; without that side it starts
  // at 0 and ends at 167.
  if (TBRControl *edit = EditPart())
    // The edit reaches the select button less one border width: flush with
    // it when the left side has a border, short of it by the width when not.
    edit->SetBounds(inner.Left, inner.Top, right - border, height);
}

void RegisterFileUploaderClasses() {
  TClassRegistry &registry = TClassRegistry::Instance();
  // FileUploader is registered last in this block, so finding it means the whole block has run.
  // Parents come before the classes that derive from them, because each is looked up or passed on
  // as it is needed.
  if (!registry.FindClass("FileUploader")) {
    registry.Register<FileEdit>("FileEdit", registry.FindClass("TWebEdit"), ControlFactory<FileEdit>());
    registry.Register<FileSelectButton>("FileSelectButton", registry.FindClass("TPartButton"),
                                        ControlFactory<FileSelectButton>());
    registry.Register<FileSubmitButton>("FileSubmitButton", registry.FindClass("TPartButton"),
                                        ControlFactory<FileSubmitButton>());
    // Has no instance maker: it only carries the properties and events, and FileUploader below is
    // the class that gets created.
    TClassInfo &uploader =
        registry.Register<TWebFileUploader>("TWebFileUploader", registry.FindClass("TCompositeControl"), nullptr);
    AddProperty(uploader, "ShowSubmitButton", TPropertyKind::pkBoolean, &TWebFileUploader::ShowSubmitButton,
                &TWebFileUploader::SetShowSubmitButton);
    AddProperty(uploader, "DataField", TPropertyKind::pkString, &TWebFileUploader::DataField,
                &TWebFileUploader::SetDataField);
    PublishEvents<TWebFileUploader>(uploader, DOMEvents);
    PublishEvents<TWebFileUploader>(uploader, PushEvents);
    PublishEvents<TWebFileUploader>(uploader, PrintEvents);
    PublishEvents<TWebFileUploader>(uploader, UploadEvents);
    registry.Register<FileUploader>("FileUploader", &uploader, ControlFactory<FileUploader>());
  }
  TWebControlFactory &factory = WebControlFactory();
  const std::pair<const char *, const TDFMObjectClass *> entries[] = {{"FileUploader", &UploaderObject},
                                                                      {"FileEdit", &EditObject},
                                                                      {"FileSelectButton", &ButtonObject},
                                                                      {"FileSubmitButton", &ButtonObject}};
  // Skips classes that already have an entry, so a repeated call adds no second one. The flag
  // after the node is true for the composite alone.
  for (const auto &[name, node] : entries)
    if (const TClassInfo *cls = registry.FindClass(name); cls && !factory.FindByClass(*cls))
      factory.RegisterControl(*cls, node, std::string(name) == "FileUploader", false, dkForms);
  // ArrangeParts places the parts itself and reads neither of these.
  HideProperties("FileUploader", {"Layout", "Padding"});
  HideProperties("FileEdit", {"Left", "Top", "Width", "Height", "Enabled", "Visible", "Name", "DataField", "IsPassword",
                              "RichTextFormat", "HorizontalPlacement", "VerticalPlacement", "Opacity", "Multiline",
                              "Lines"});
  // Width is left out on purpose of this list, unlike the edit's: ArrangeParts keeps each button's
  // own width and sets the rest of its bounds.
  for (const char *button : {"FileSelectButton", "FileSubmitButton"})
    HideProperties(button, {"Left", "Top", "Height", "Visible", "Opacity", "Name", "Hyperlink"});
}

} // namespace bravel::controls
