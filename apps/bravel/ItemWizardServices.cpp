// The new-item wizards' services on the program's designers.
#include "apps/bravel/ItemWizardServices.h"

#include "apps/bravel/CodeViews.h"

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "dbdesign/FieldDefinitionFrame.h"
#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/TableDesignFrame.h"
#include "dbdesign/gui/DataSourceDialog.h"
#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "controls/NavigationBar.h"
#include "controls/NavigationButtons.h"
#include "controls/LengthUnits.h"
#include "designers/DocumentBands.h"
#include "designers/WebDocument.h"
#include "designers/WebDocumentItem.h"
#include "designers/WebForm.h"
#include "designers/WebMethod.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/DesignerFrame.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"

#include <QRect>
#include "editor/CodeDesigner.h"
#include "project/ItemEditor.h"
#include "project/ItemWizards.h"
#include "project/ProjectItem.h"
#include "shell/ItemEditorForm.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ProjectMainFrame.h"

namespace bravel::app {

namespace {

// The wizard's fields typed into the table designer's grid as a user types
// them: names, types and descriptions, then each field's settings through
// the property panel's field, then the key in table order.
void FillTable(project::TBRProjectItem &item, project::TNewTableData &data) {
  // Without an editor, or when its "Table" frame is missing or of another type, the wizard's
  // fields are dropped quietly and the new item stays as it is.
  if (!item.Editor)
    return;
  auto *frame = dynamic_cast<dbdesign::TTableDesignFrame *>(item.Editor->FindFrame("Table"));
  if (!frame)
    return;
  dbdesign::TTableGrid &grid = frame->Grid();
  database::TDatabase *database = frame->Database();
  // May stay null when the frame has no database. Type names then come out empty, and the currency
  // case further down never applies.
  database::TDBDataTypeManager *types = database ? database->GetDataTypeManager() : nullptr;
  // Finds the name that the grid shows for a type. The first definition with the field's type code
  // wins; domains are passed over because they can share the code of the type they are built on.
  // No match gives an empty text.
  auto displayName = [types](const database::TDBFieldDefinition &field) {
    if (types)
      for (const auto &definition : types->Types())
        if (!definition->IsDomain() && definition->Code == field.DataType->Code)
          return types->GetDefinitionDisplayName(*definition);
    return std::string();
  };
  const auto &fields = data.Definition->Fields;
  // The cell editor leaves the first row before it is written.
  grid.MoveCurrentCellTo(1, int(fields.size()) + 1, false);
  // Fields count from 0 and grid rows from 1. With three fields the current cell is parked on row
  // 4, and rows 1 to 3 are written: name in column 1, type in column 2, description in column 3.
  for (size_t i = 0; i < fields.size(); ++i) {
    const int row = int(i) + 1;
    grid.SetTextAt(1, row, fields[i]->Name);
    grid.SetTextAt(2, row, displayName(*fields[i]));
    grid.SetTextAt(3, row, fields[i]->Options->Description);
  }
  // Key fields are only gathered in the second pass and marked in a third, when each row has its
  // settings.
  std::vector<database::TDBFieldDefinition *> keys;
  for (size_t i = 0; i < fields.size(); ++i) {
    const int row = int(i) + 1;
    // The settings go into the grid's own definition of the row, not into the wizard's. A row
    // without a definition is skipped, and its key flag with it.
    database::TDBFieldDefinition *target = grid.GetFieldDef(row);
    if (!target)
      continue;
    grid.MoveCurrentCellTo(1, row, false);
    const database::TDBFieldOptions &from = *fields[i]->Options;
    database::TDBFieldOptions &to = *target->Options;
    to.SubType = from.SubType;
    to.DefaultValue = from.DefaultValue;
    to.Nullable = from.Nullable;
    to.Size = from.Size;
    // A currency's size is its precision.
    if (displayName(*target) == "Currency")
      to.Precision = from.Size;
    to.Path = from.Path;
    to.Scale = from.Scale;
    to.Start = from.Start;
    to.Increment = from.Increment;
    // Comes after the copying, so that the panel receives the finished settings of the row that
    // was just made current.
    grid.WriteToPanel(target);
    if (from.PrimaryKey)
      keys.push_back(target);
  }
  // The row is looked up from the definition, as rows without one may have been skipped and list
  // positions don't match row numbers. The flag is false for the first key and true for each later
  // one: a key of two fields passes false, then true.
  for (size_t i = 0; i < keys.size(); ++i) {
    grid.MoveCurrentCellTo(1, grid.GetFieldDefRow(keys[i]), false);
    grid.SetPrimaryKeyField(keys[i], i > 0);
  }
  grid.MoveCurrentCellTo(1, 1, false);
  frame->SetModified(true);
}

void SetWebMethodParameters(project::TBRProjectItem &item, const foundation::TWebParameterList &parameters) {
  // An item that is not a web method, or one whose designer frame is not there, leaves without any
  // change.
  auto *method = dynamic_cast<designers::TBRWebMethod *>(&item);
  designers::TWebMethodDesignerFrame *frame = method ? method->DesignerFrame() : nullptr;
  if (!frame)
    return;
  // Clearing first makes this a replacement: a second call with the same parameters gives the same
  // list, not a doubled one.
  frame->Parameters.Clear();
  frame->Parameters.AddParametersOfKind(parameters, foundation::TWebParameterKinds(0x07));
  frame->SetModified(true);
  // Called last, so that whoever listens finds the complete parameter list. The callback is
  // optional.
  if (frame->OnLoaded)
    frame->OnLoaded();
}

void ShowCodeAt(project::TBRProjectItem &item, bool serverSide, const std::string &method) {
  if (!item.Editor)
    return;
  const char *frameName = serverSide ? "Code" : "BrowserCode";
  // Tested before anything is shown, because the frame is fetched by the same name again below and
  // its result is used without a check.
  if (!item.Editor->FindFrame(frameName))
    return;
  item.Editor->ShowFrame(frameName, false);
  // The item may have no editor form; the code designer is still reset and asked for the method
  // then.
  if (shell::TItemEditorForm *form = shell::EditorFormOf(item))
    form->FrameWidget(item.Editor->FrameByName(frameName));
  // A designer made while the new item was being filled may be of another
  // language than the one its code was written in.
  shell::ResetCodeDesigner(*item.Editor);
  // Fetched only after the reset. A designer taken before it could be the one that the reset
  // replaces.
  if (editor::TAbstractCodeDesignerInterface *code = shell::CodeDesignerOf(*item.Editor))
    code->ShowMethod(method);
}

// The statement read into the designer; source i's box at left 30 +
// 150 i, top 30.
void LoadQueryDesign(project::TBRProjectItem &item, const std::vector<std::string> &sources) {
  auto *frame = item.Editor ? dynamic_cast<dbdesign::TQueryDesignFrame *>(item.Editor->FindFrame("Query")) : nullptr;
  if (!frame)
    return;
  // The boxes come from the record's statement, so they can be positioned only after it has been
  // read.
  frame->LoadFromRecord();
  // Matches each box to a source by name without regard to case; a box that matches none keeps the
  // place it has.
  for (const auto &box : frame->Diagram().Tables)
    for (size_t i = 0; i < sources.size(); ++i)
      if (rtl::SameText(box->SourceName, sources[i])) {
        // Source 0 is put at left 30, source 1 at 180 and source 2 at 330, so the boxes stand in
        // the order of the wizard's list.
        box->Bounds.Left = 30 + 150 * int(i);
        box->Bounds.Top = 30;
        box->Placed = true;
        break;
      }
  if (frame->OnChanged)
    frame->OnChanged();
}

// The table and query editors' data frame is "DataView" (its caption is
// "Data"); the item is saved first, so that its rows can be read.
void OpenInDataView(project::TBRProjectItem &item) {
  // The tests run from left to right: nothing is saved for an editor without the data frame, and a
  // failed save leaves the current frame showing.
  if (!item.Editor || !item.Editor->FindFrame("DataView") || !item.Save())
    return;
  item.Editor->ShowFrame("DataView", false);
}


// The new document's designer as the generated layout sees it: controls
// made by the form designer in the bands of the document's band set.
class TDesignerBuilder : public project::TDocumentBuilder {
public:
  // Holds the frame by reference, so the frame must outlive the builder.
  TDesignerBuilder(designers::gui::TDesignedFormDesignerFrame &frame) : FFrame(frame) {}

  // Translates the layout's band into the band set's record. Null means that this kind of document
  // has no such band: the edit band exists only for forms, the page header and footer only for
  // documents that are not forms.
  designers::TDocumentBand *Record(project::TLayoutBand band) {
    designers::TDocumentBandSet *bands = FFrame.Bands();
    if (!bands)
      return nullptr;
    switch (band) {
    case project::lbDetail:
      return &bands->DetailBand;
    case project::lbEditable:
      return bands->IsForm() ? &bands->EditBand : nullptr;
    case project::lbDocumentHeader:
      return &bands->DocumentHeaderBand;
    case project::lbDocumentFooter:
      return &bands->DocumentFooterBand;
    case project::lbPageHeader:
      return bands->IsForm() ? nullptr : &bands->PageHeaderBand;
    case project::lbPageFooter:
      return bands->IsForm() ? nullptr : &bands->PageFooterBand;
    }
    return nullptr;
  }
  // Null when the record is missing and also when the record has no control. The methods that take
  // a band rely on this single test to skip absent bands.
  controls::TWebBand *Band(project::TLayoutBand band) {
    designers::TDocumentBand *record = Record(band);
    return record ? record->Band : nullptr;
  }
  // Undoes the conversion made when CreateControl returns its handle. There is no null test, so
  // callers must check the handle before they pass it on.
  static controls::TBRControl *C(TControl control) { return static_cast<controls::TBRControl *>(control); }
  // Looks the property up through the control's registered class; an unregistered class counts as
  // having no properties.
  static const component::TPropertyInfo *Property(controls::TBRControl &control, const std::string &name) {
    const component::TClassInfo *info = component::TClassRegistry::Instance().ClassOf(control);
    return info ? info->FindProperty(name) : nullptr;
  }

  bool HasBand(project::TLayoutBand band) override { return Band(band) != nullptr; }
  TControl CreateControl(project::TLayoutBand band, const std::string &className, const std::string &name) override {
    controls::TWebBand *parent = Band(band);
    if (!parent)
      return nullptr;
    // Created with an empty rectangle; position and size come later through SetBounds or
    // AutoSizeControl.
    controls::TBRControl *control = FFrame.Designer().CreateComponent(className, parent, QRect(0, 0, 0, 0));
    if (!control)
      return nullptr;
    // The item's code declared the designer's name: it follows the new one.
    const std::string designerName = control->Name();
    // The final name can differ from the one asked for, since it is first turned into a valid
    // system name and then made unique.
    const std::string wanted = controls::MakeUniqueName(*control, foundation::MakeSystemName(name));
    control->SetName(wanted);
    // Needs both names, which is why the designer's name was copied before SetName replaced it.
    if (project::TProjectItemEditor *editor = FFrame.Item().Editor.get())
      ControlNameChanged(*editor, *control, designerName, wanted);
    return control;
  }
  void SetBounds(TControl control, int left, int top, int width, int height) override {
    C(control)->SetBounds(left, top, width, height);
  }
  void GetBounds(TControl control, int &left, int &top, int &width, int &height) override {
    controls::TBRControl &c = *C(control);
    left = c.Left(), top = c.Top(), width = c.Width(), height = c.Height();
  }
  void AutoSizeControl(TControl control) override {
    controls::TBRControl &c = *C(control);
    int width = c.Width(), height = c.Height();
    // The measurement starts from the current size and writes its answer into the same two
    // variables; the control's left and top are kept.
    c.MeasureAutoSize(true, true, width, height);
    c.SetBounds(c.Left(), c.Top(), width, height);
  }
  bool HasProperty(TControl control, const std::string &name) override {
    const component::TPropertyInfo *property = Property(*C(control), name);
    // A property that can't be set counts as absent, which agrees with SetProperty ignoring it.
    return property && property->Set;
  }
  void SetProperty(TControl control, const std::string &name, const std::string &value) override {
    controls::TBRControl &c = *C(control);
    // The caption bypasses the class registry, so it is set whatever HasProperty answers for that
    // name.
    if (name == "Caption") {
      c.SetCaption(value);
      return;
    }
    const component::TPropertyInfo *property = Property(c, name);
    if (!property || !property->Set)
      return;
    // Only booleans and strings are converted; other kinds are left untouched without a message.
    // For a boolean just the exact text "True" gives 1, so "true" gives 0.
    switch (property->Kind) {
    case component::TPropertyKind::pkBoolean:
      property->Set(c, int64_t(value == "True" ? 1 : 0));
      break;
    case component::TPropertyKind::pkString:
    case component::TPropertyKind::pkWideString:
      property->Set(c, value);
      break;
    default:
      break;
    }
  }
  bool IsLabel(TControl control) override {
    const component::TClassInfo *info = component::TClassRegistry::Instance().ClassOf(*C(control));
    // Compares the registered class name exactly, so a class derived from the label under another
    // name is not taken for one.
    return info && info->Name() == "TextLabel";
  }
  void SetColumnLook(TControl control) override {
    controls::TBRControl &c = *C(control);
    c.Padding()->SetLeft(4);
    c.Padding()->SetRight(2);
    c.SetBorderStyle(controls::THTMLBorderStyle::bsSingle);
    c.SetBorderSides(4);
    c.SetBorderWidth(1);
    // The colour is stored as a reference to a theme colour rather than as a fixed value.
    c.ThemedProperties().SetValue("BorderColor", "#Theme#Colors.Color4");
  }
  void ApplyStyle(TControl control, const std::string &style) override { C(control)->ApplyStyleRecursive(style, false); }
  void SetBorderSides(TControl control, int sides) override {
    C(control)->SetBorderSides(controls::THTMLBorderSides(sides));
  }
  void SetFontStyle(TControl control, bool bold, bool italic) override {
    // Builds the style from bits: bold is 1, italic is 2, both are 3. With neither the style
    // becomes 0, which removes an earlier one. A control without a font is skipped.
    if (controls::TBRFont *font = C(control)->GetFont())
      font->SetStyle(controls::TFontStyles((bold ? 1 : 0) | (italic ? 2 : 0)));
  }
  void SetBandHeight(project::TLayoutBand band, int height) override {
    // Through the control's own bounds, in pixels (the band answers its
    // height in micrometres).
    if (controls::TWebBand *b = Band(band)) {
      controls::TBRControl &control = *b;
      control.SetBounds(control.Left(), control.Top(), control.Width(), height);
    }
  }
  int BandHeight(project::TLayoutBand band) override {
    controls::TWebBand *b = Band(band);
    // The cast selects the control's own Height, in pixels, to match SetBandHeight. An absent band
    // counts as 0 high.
    return b ? static_cast<controls::TBRControl &>(*b).Height() : 0;
  }
  // The bands keep their absolute layout: the columns are placed where the
  // flow would put them, and a flowing band would drop the heights given.
  void SetBandLayout(project::TLayoutBand, int) override {}
  void SetNavigationBar(project::TLayoutBand band, const std::string &description) override {
    if (controls::TWebBand *b = Band(band))
      b->SetNavigationBar(description);
  }
  // Only remembered here; FillDocument applies it once the controls and captions are made.
  void SetContentWidth(int width) override { FContentWidth = width; }

  int ContentWidth() const { return FContentWidth; }

private:
  designers::gui::TDesignedFormDesignerFrame &FFrame;
  int FContentWidth = 0;
};

// The navigation bar as a full, visible description; an empty text stands
// for the default buttons.
std::string VisibleNavigationBar(const std::string &text) {
  // The default is written in the same "Buttons:...;" form as a stored description, so both take
  // the same path below.
  std::string description = text.empty() ? "Buttons:" + controls::TNavigationButtonSet::DefaultButtons() + ";" : text;
  // Trailing semicolons go, because the next step adds its own separator: "Buttons:A;" becomes
  // "Buttons:A;visible:True;" without an empty entry.
  while (!description.empty() && description.back() == ';')
    description.pop_back();
  controls::TNavigationBarBuilder builder(description + ";visible:True;");
  return builder.GetSettings();
}

// Finds the designer by its type rather than by a frame name; the first match wins, and null means
// there is no editor or no such frame.
designers::gui::TDesignedFormDesignerFrame *DocumentFrame(project::TBRProjectItem &item) {
  if (!item.Editor)
    return nullptr;
  for (int i = 0; i < item.Editor->FrameCount(); ++i)
    if (auto *frame = dynamic_cast<designers::gui::TDesignedFormDesignerFrame *>(&item.Editor->Frame(i)))
      return frame;
  return nullptr;
}

// Carries out the wizard's plan on the open designer. The order matters: bands are switched on and
// laid out before controls are generated, because the builder can't create a control in a band
// that is absent.
void FillDocument(project::TBRProjectItem &item, const project::TDocumentPlan &plan) {
  designers::gui::TDesignedFormDesignerFrame *frame = DocumentFrame(item);
  auto *document = dynamic_cast<designers::TBRWebDocument *>(&item);
  if (!frame || !document)
    return;
  const bool form = item.Kind == project::ikForm;
  // A form's view mode is a fact of its record.
  if (form && item.Data->CheckOut(true, true)) {
    // Written only between a successful check-out and its check-in; when the check-out is refused,
    // the record is not touched.
    item.Data->GetHeader()->WriteString("FastLookup", "ViewMode", std::to_string(plan.ViewMode));
    item.Data->CheckIn(false);
  }
  // The open form holds it too; the bands are laid out below.
  if (auto *webForm = form ? dynamic_cast<designers::TWebForm *>(document->GetDocument()) : nullptr;
      webForm && plan.ViewMode <= 2) {
    // Brackets the change as part of loading. The flag must be taken back, or the form would stay
    // in its loading state. Modes above 2 don't get here, which keeps them out of the enumeration
    // cast.
    webForm->SetLoading(true);
    webForm->SetViewMode(designers::TPageViewMode(plan.ViewMode));
    webForm->SetLoading(false);
  }
  // A plan with either dimension at zero or below keeps the surface's present size.
  if (plan.Width > 0 && plan.Height > 0)
    frame->Surface().SetContentSize(plan.Width, plan.Height);
  if (designers::TWebDocument *settings = document->GetDocument())
    settings->SetDataSource(plan.DataSource);
  // The bands: a form gets its band set first.
  if (form && !frame->Bands())
    frame->ToggleFormHeaderFooter();
  // Asked for again, since the toggle above may just have created the band set.
  if (designers::TDocumentBandSet *bands = frame->Bands()) {
    bands->ShowDocumentHeader = plan.DocumentHeader;
    bands->ShowDocumentFooter = plan.DocumentFooter;
    if (!bands->IsForm()) {
      bands->ShowPageHeader = plan.PageHeader;
      bands->ShowPageFooter = plan.PageFooter;
    } else if (plan.ViewMode == 2) {
      // View mode 2 is the editable list, which needs its edit band switched on before the layout.
      bands->EditableList = true;
      bands->ShowEditBand = true;
    }
    frame->RelayoutBands();
  }
  // One builder serves both the generated controls and the captions, so the content width it
  // remembers covers both.
  TDesignerBuilder builder(*frame);
  if (plan.Generate)
    project::GenerateDocumentControls(builder, plan.Controls, plan.Continuous, plan.Editable);
  if (designers::TDocumentBandSet *bands = frame->Bands(); bands && plan.ApplyGroups) {
    // Goes through all ten groups, so a group that the plan leaves empty clears the one in the
    // document. A header and footer need a data field: when they are asked for without one, the
    // result is false.
    for (int n = 0; n < 10; ++n) {
      designers::TDocumentGroup &group = *bands->Groups[size_t(n)];
      const project::TWizardGroup &wanted = plan.Groups[size_t(n)];
      group.SetDataField(wanted.DataField);
      group.SortStyle = wanted.Descending ? 1 : 0;
      group.ShowHeaderFooter = wanted.ShowHeaderFooter && !wanted.DataField.empty();
      group.KeepTogether = wanted.KeepTogether;
    }
    // The group settings decide which group bands are shown, so the bands are laid out again.
    frame->RelayoutBands();
  }
  for (const project::TDocumentCaption &caption : plan.Captions)
    project::AddBandCaption(builder, caption.Band, caption.WithNavigationBar,
                            caption.WithNavigationBar ? VisibleNavigationBar(caption.NavigationBar) : std::string(),
                            caption.Caption, caption.WithLabel);
  // The builder counts in pixels and the surface in units, hence the conversion. This replaces the
  // width set from the plan; the height is kept, and 0 means that no width was reported.
  if (builder.ContentWidth() > 0)
    frame->Surface().SetContentSize(controls::PixelsToUnits(builder.ContentWidth()), frame->Surface().ContentHeight());
  frame->RelayoutBands();
  frame->SetModified(true);
}
} // namespace

static void InstallItemWizardServices() {
  // The wizards call through this table of functions and so need no knowledge of the designers
  // themselves.
  project::TItemWizardServices services;
  services.FillTable = FillTable;
  services.SetWebMethodParameters = SetWebMethodParameters;
  services.ShowCodeAt = ShowCodeAt;
  services.OpenInDataView = OpenInDataView;
  services.LoadQueryDesign = LoadQueryDesign;
  services.FillDocument = FillDocument;
  // A new form or report is built and shown in the browser as the project
  // view's Preview does.
  services.OpenInBrowser = [](project::TBRProjectItem &item) {
    // An item that belongs to no project has nothing to be built with and is ignored.
    if (item.Project)
      shell::PreviewItem(*item.Project, item);
  };
  services.ChooseDataSource = [](const std::string &preselected, const std::string &connectorFilter,
                                 std::string &picked) {
    // True only when the dialog was accepted and a source was really picked; accepting it with
    // nothing chosen counts as a cancel.
    return dbdesign::gui::ShowDataSourceDialog(preselected, nullptr, false, picked, connectorFilter) &&
           !picked.empty();
  };
  project::SetItemWizardServices(std::move(services));
}

// Puts an empty table in place, so that no wizard reaches the functions above after shutdown.
static void UninstallItemWizardServices() { project::SetItemWizardServices({}); }

TStartupStep ItemWizardServicesStep() { return {"ItemWizardServices", InstallItemWizardServices, UninstallItemWizardServices, {}}; }

} // namespace bravel::app
