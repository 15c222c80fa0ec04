/*
 * Turns the look of a project's designed controls into image bundles on disk and style sets for
 * the script generator. A build calls the registered writer, which first has a main-thread action
 * save the open project's designs and read them back as private copies. Every control copy that
 * allows image effects is then put through its display states, and each state that draws something
 * gives an item with its values and images. Back on the run's thread, every document's bundle is
 * set up and generated, and only then turned into a style set, because the image positions come
 * from the generated bundle. Colours and sizes travel between the two halves as decimal texts.
 */
#include "apps/bravel/StyleDataBuild.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <vector>

#include "compiler/build/BuildTasks.h"
#include "compiler/build/StyleDataStep.h"
#include "compiler/codegen/CatalogGenerator.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "controls/Container.h"
#include "controls/ControlFont.h"
#include "controls/ControlImageEffect.h"
#include "controls/ControlStyle.h"
#include "controls/Cursors.h"
#include "controls/LengthUnits.h"
#include "designers/DesignedForm.h"
#include "designers/WebForm.h"
#include "foundation/BRClasses.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/MainThread.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "themes/effects/ImageFiles.h"
#include "themes/effects/EffectImages.h"
#include "themes/effects/ImageBundle.h"

namespace bravel::app {

namespace fs = std::filesystem;
using themes::effects::TControlStyleData;
using themes::effects::TControlStyleDataItem;

namespace {

// Marks a colour that is not set. Both colour conversions must test for it before swapping bytes:
// the swap drops the top byte, so 0x1FFFFFFF would come out as 0xFFFFFF, plain white.
constexpr int NoColor = 0x1FFFFFFF;

// A colour in memory (red in the low byte) as the decimal text of its RGB
// value, red in the high byte; "no colour" as it is.
std::string RgbText(int color) {
  if (color == NoColor)
    return std::to_string(color);
  // Unsigned, so that the shift and masks work on plain bits. For example 0x00FF8000 (red 0, green
  // 0x80, blue 0xFF) becomes 0x0080FF and is returned as "33023".
  const uint32_t c = uint32_t(color);
  return std::to_string(int(((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu)));
}

// The part of a style name ("Button.Default") after its class; the name
// itself without a class.
std::string StyleOfName(const std::string &styleName) {
  // The first dot divides the name, so a later one stays in the style: "Button.Default" gives
  // "Default" and "A.B.C" gives "B.C".
  const size_t dot = styleName.find('.');
  return dot == std::string::npos ? styleName : styleName.substr(dot + 1);
}

// Copies the control's values as they stand in its current display state, so the caller must set
// that state first. Numbers are stored as decimal text, which StyleSetOf parses back with
// NumberOf.
void FillFromControl(TControlStyleDataItem &item, controls::TBRControl &control) {
  item.Color = RgbText(control.Color());
  item.BorderColor = RgbText(control.BorderColor());
  item.BorderStyle = controls::BorderStyleName(control.BorderStyle());
  item.BorderSides = controls::BorderSidesToString(control.BorderSides(), false);
  item.BorderWidth = std::to_string(controls::UnitsToPixels(control.BorderWidth()));
  const controls::TBRFont &font = *control.Font();
  item.FontName = font.Name();
  item.FontSize = std::to_string(font.Size());
  item.FontStyle = controls::FontStylesToString(font.Style(), true);
  item.FontColor = RgbText(font.Color());
  item.Cursor = CssCursorName(control.Cursor());
}

// The images of one control in the state it shows now; false when its
// effect draws nothing in it.
bool AddControlState(controls::TBRControl &control, const std::string &state, const std::string &theme,
                     TControlStyleData &data) {
  // An effect the control already has is refreshed for the state just set; a control without one
  // gets the chance to obtain it through the update. The effect is therefore fetched again below.
  if (control.ImageEffect())
    control.RefreshImageEffect();
  else
    control.UpdateImageEffect(false);
  controls::TBRControlImageEffect *effect = control.ImageEffect();
  // Leaving before FindItem means that a state which draws nothing adds no item to the data.
  if (!effect || effect->IsEmpty())
    return false;
  effect->FollowControl();
  const controls::TWebControlThemedProperties *themed = control.FindThemedProperties();
  const std::string style = themed ? StyleOfName(themed->GetStyleName()) : std::string();
  const std::string controlClass = control.ClassInfo() ? control.ClassInfo()->Name() : std::string("WebControl");
  // Class, style and state together form the key, so controls that agree in all three ask for the
  // same item. The result is used without a test: with true passed, the lookup has to yield an
  // item.
  TControlStyleDataItem *item = data.FindItem(controlClass, style, true, state);
  item->Theme = theme;
  FillFromControl(*item, control);
  std::string imageName = effect->BackgroundImage();
  // Image names are passed on with backslashes, so "images/button.png" becomes
  // "images\button.png".
  std::replace(imageName.begin(), imageName.end(), '/', '\\');
  effect->BeginBundleRendering();
  // Ends the bundle rendering on every way out of the function, also when generating the images
  // throws.
  rtl::TScopeExit leave([effect] { effect->EndBundleRendering(); });
  themes::effects::GenerateStateImages(*effect, data.Bundle(), *item, imageName, state);
  return true;
}

// A stored design (XML or binary component stream) read into a private
// root; nullptr for an empty design.
std::unique_ptr<controls::TBRWinContainer> ReadDesign(const std::string &bytes) {
  if (bytes.empty())
    return nullptr;
  std::string binary = bytes;
  // A leading '<' is what tells an XML design from a binary one. XML is converted first, because
  // the component reader below is given the binary form in both cases.
  if (bytes.front() == '<') {
    rtl::TStringStream xml(bytes);
    rtl::TMemoryStream out;
    foundation::XMLStreamToComponentStream(xml, out);
    binary.assign(out.Bytes());
  }
  auto root = std::make_unique<controls::TBRWinContainer>();
  // The document's own settings on the root are not the controls'.
  root->OnDefineProperties = designers::SkipDesignRootProperties;
  rtl::TStringStream stream(binary);
  component::ReadComponent(stream, *root);
  return root;
}

// Tells whether two names mean the same file. An empty name matches nothing. Equal texts match
// without touching the disk, so the file need not exist; differing texts are compared by the file
// system, and an error there counts as not the same instead of throwing.
bool SameFile(const std::string &a, const std::string &b) {
  std::error_code error;
  return !a.empty() && !b.empty() && (a == b || fs::equivalent(a, b, error));
}

// The style data of the open project's designed documents, made on the
// main thread, which owns the designs and the themes. A document whose
// design cannot be read is named in Failures and left out.
class TCollectStyleData final : public foundation::TMainThreadAction {
public:
  // The target is kept by reference and must outlive the action; WriteStyleData runs the action
  // while its own target parameter is still valid.
  TCollectStyleData(const compiler::build::TBuildTarget &target, std::string theme)
      : FTarget(target), FTheme(std::move(theme)) {}
  std::vector<std::unique_ptr<TControlStyleData>> Documents;
  std::vector<std::string> Failures;
  // Keeps this value when Execute finds no matching project.
  bool IE6Support = true;

  void Execute() override {
    project::TProjectManager *manager = project::ProjectManager();
    project::TBRProject *project = manager ? manager->Project : nullptr;
    // Another project, or none, may be open while the target is built. Documents then stays empty,
    // and the build gets no bundles and no style sets from here.
    if (!project || !SameFile(project->FileName, FTarget.ProjectFile))
      return;
    IE6Support = project->IE6Support;
    std::vector<project::TBRProjectItem *> items;
    project->CollectItems(items);
    for (project::TBRProjectItem *item : items) {
      if (item->Kind != project::ikForm && item->Kind != project::ikReport && item->Kind != project::ikPage)
        continue;
      // An item of the right kind can still lack a designed form or its data; it is passed over
      // without being reported as a failure.
      auto *designed = dynamic_cast<designers::TBRDesignedForm *>(item);
      if (!designed || !item->Data)
        continue;
      auto data = std::make_unique<TControlStyleData>(item->GetName(), nullptr);
      try {
        foundation::TBRMemoryStream stream;
        // The design is saved and read back so that the states are switched on a copy and not on
        // the form the user may have open.
        designed->SaveSourceToStream(&stream, designers::DesignStream);
        if (std::unique_ptr<controls::TBRWinContainer> root = ReadDesign(std::string(stream.Bytes())))
          CollectDesignStyleData(*root, FTheme, *data);
      } catch (const std::exception &failure) {
        // The message names the document and the reason. What was collected for it so far is
        // dropped with its data, so no half-filled document reaches the writer.
        Failures.push_back(item->GetName() + ": " + failure.what());
        continue;
      }
      // A document without images still goes to the writer: its stale
      // index file is removed.
      Documents.push_back(std::move(data));
    }
  }

private:
  const compiler::build::TBuildTarget &FTarget;
  std::string FTheme;
};

// Reads the leading decimal number of a text: "12" gives 12 and "12px" also gives 12. Empty text,
// text that starts with no number and a number too large for 32 bits all give 0, since the value
// is then left as it was initialised.
int32_t NumberOf(const std::string &text) {
  int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A colour in memory (red in the low byte) as an RGB value, red in the
// high byte; "no colour" as it is.
int32_t RgbValue(int32_t color) {
  // Same rule as in RgbText, for colours that are wanted as numbers: 0x000000FF, pure red in
  // memory, becomes 0xFF0000.
  if (color == NoColor)
    return color;
  const uint32_t c = uint32_t(color);
  return int32_t(((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu));
}

// A text as an attribute value of a description: quoted as the reader
// takes a string ('...'), the XML characters escaped.
std::string QuotedAttribute(const std::string &text) {
  std::string quoted = "'";
  for (const char c : text)
    switch (c) {
    // The double quote is among the escaped characters because the result is placed inside a
    // double-quoted attribute. The text a<b comes out as 'a&lt;b'.
    case '&':
      quoted += "&amp;";
      break;
    case '<':
      quoted += "&lt;";
      break;
    case '>':
      quoted += "&gt;";
      break;
    case '"':
      quoted += "&quot;";
      break;
    default:
      quoted += c;
    }
  return quoted + "'";
}

// The document's image bundle as the run time's form renderer reads it: an
// object description of its bundle (its document and images, each with
// its place in the sheet).
std::string BundleDescription(TControlStyleData &data) {
  const runtime::TImageBundleRecord record = data.Bundle().Record();
  // A document without images has an empty description, not a description of an empty collection.
  if (record.Images.empty())
    return std::string();
  std::string text = "<brn:object xmlns:brn=\"http://www.bravel.dev/palvo\" brn:class=\"TImageBundle\" Document=\"" +
                     QuotedAttribute(data.Name()) + "\">\n  <Images brn:type=\"collection\">\n";
  // Numbers and flags get the XML quotes from these helpers but no inner single quotes, which mark
  // strings for the reader. The texts below bring only the single quotes, so their XML quotes are
  // written out in the literals.
  const auto number = [](int32_t value) { return "\"" + std::to_string(value) + "\""; };
  const auto flag = [](bool value) { return std::string(value ? "\"True\"" : "\"False\""); };
  for (const runtime::TImageBundleEntry &image : record.Images) {
    text += "    <item ImageName=\"" + QuotedAttribute(image.ImageName) + "\" RuntimeState=\"" +
            QuotedAttribute(image.RuntimeState) + "\" SliceName=\"" + QuotedAttribute(image.SliceName) +
            "\" FileName=\"" + QuotedAttribute(image.FileName) + "\" BundleFileName=\"" +
            QuotedAttribute(image.BundleFileName) + "\" Theme=\"" + QuotedAttribute(image.Theme) +
            "\" BackgroundPosition=\"" + QuotedAttribute(image.BackgroundPosition) +
            "\" ImageRepeat=" + number(image.ImageRepeat & 0xFF) + " OffsetLeft=" + number(image.OffsetLeft) +
            " OffsetTop=" + number(image.OffsetTop) + " OffsetRight=" + number(image.OffsetRight) +
            " OffsetBottom=" + number(image.OffsetBottom) + " Width=" + number(image.Width) +
            " Height=" + number(image.Height) + " BackColor=" + number(image.BackColor) +
            " BundleOffsetX=" + number(image.BundleOffsetX) + " BundleOffsetY=" + number(image.BundleOffsetY) +
            " BorderWidth=" + number(image.BorderWidth) + " UseBackground=" + flag(image.UseBackground) +
            " UseText=" + flag(image.UseText) + " />\n";
  }
  return text + "  </Images>\n</brn:object>\n";
}

} // namespace

// Call it after the data's Generate: the bundle names, positions and offsets copied here belong to
// the finished bundle. Items and images keep their order.
compiler::codegen::TJsStyleSet StyleSetOf(TControlStyleData &data) {
  compiler::codegen::TJsStyleSet set;
  set.Name = data.Name();
  set.BundleText = BundleDescription(data);
  for (const auto &item : data.Items()) {
    compiler::codegen::TJsStyleItem &out = set.Items.emplace_back();
    out.Name = item->Name;
    // The default state has an empty name. It gets the suffix "Default", while RuntimeState stays
    // empty, so the two fields differ for that state alone.
    out.StateSuffix = item->RuntimeState.empty() ? std::string("Default") : item->RuntimeState;
    out.RuntimeState = item->RuntimeState;
    out.Theme = item->Theme;
    // The item's colours were already turned into RGB order by RgbText, so parsing is enough here.
    // An image's BackColor is still in memory order and goes through RgbValue below.
    out.Color = NumberOf(item->Color);
    out.BorderColor = NumberOf(item->BorderColor);
    out.BorderStyle = item->BorderStyle;
    out.BorderSides = item->BorderSides;
    out.BorderWidth = NumberOf(item->BorderWidth);
    out.FontName = item->FontName;
    out.FontHeight = NumberOf(item->FontSize);
    out.FontStyle = item->FontStyle;
    out.FontColor = NumberOf(item->FontColor);
    out.Cursor = item->Cursor;
    for (const auto &image : item->Images) {
      compiler::codegen::TJsStyleImage &picture = out.Images.emplace_back();
      picture.Image = image->ImageName;
      picture.Slice = image->SliceName;
      picture.Source = image->FileName;
      picture.Bundle = image->BundleFileName;
      picture.Position = image->ComputeBackgroundPosition();
      // Only the low byte of ImageRepeat selects the mode; BundleDescription masks it in the same
      // way, so both outputs agree.
      picture.Repeat = themes::effects::RepeatModeText(image->ImageRepeat & 0xFF);
      picture.Color = RgbValue(image->BackColor);
      picture.Left = image->OffsetLeft;
      picture.Top = image->OffsetTop;
      picture.Right = image->OffsetRight;
      picture.Bottom = image->OffsetBottom;
      picture.Width = image->Width;
      picture.Height = image->Height;
      picture.OffsetX = image->BundleOffsetX;
      picture.OffsetY = image->BundleOffsetY;
      picture.UseBackground = image->UseBackground;
      picture.UseText = image->UseText;
      picture.HasImage = image->HasImage;
    }
  }
  return set;
}

namespace {

// Collects on the main thread and writes on the calling one. A document that could not be read
// gives a message and the build goes on with the others.
void WriteStyleData(compiler::build::TCompilationRun &run, const compiler::build::TBuildTarget &target,
                    std::vector<std::string> &files, std::vector<compiler::codegen::TJsStyleSet> &sets) {
  const std::string theme = target.Catalog ? target.Catalog->ThemeName : std::string();
  TCollectStyleData collect(target, theme);
  // The results are read right after this call, so it has to return only once Execute is done.
  foundation::RunInMainThread(collect);
  for (const std::string &failure : collect.Failures)
    run.DisplayMessage("Cannot read the control styles of " + failure);
  // Server-side builds and the others keep their bundles in different folders below the project
  // folder.
  const std::string resourceFolder = target.ProjectFolder + (target.ServerSide ? "/Resources" : "/Pub");
  for (const auto &data : collect.Documents) {
    // Asked before each document, so that a cancelled run does not have to go through the
    // remaining bundles.
    run.CheckTerminated();
    // Setup hands over the file list and the folders Generate works with, and StyleSetOf needs the
    // generated positions, so these three steps keep their order.
    data->Setup(data->Name(), &files, collect.IE6Support, resourceFolder, target.BuildFolder);
    data->Generate();
    sets.push_back(StyleSetOf(*data));
  }
}

} // namespace

void CollectDesignStyleData(controls::TBRWinContainer &root, const std::string &theme, TControlStyleData &data) {
  // The controls are gathered before any state is switched, so the loop over the components runs
  // on an untouched design.
  std::vector<controls::TBRControl *> controls;
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *control = dynamic_cast<controls::TBRControl *>(root.Components(i)))
      if (control->AllowImageEffects())
        controls.push_back(control);
  for (controls::TBRControl *control : controls) {
    const std::string shown = control->DisplayState();
    // The empty name stands for the default state and comes first. Empty names among the control's
    // own states are skipped, so {"", "Hover"} gives the default state once and then "Hover".
    std::vector<std::string> states{std::string()};
    for (const std::string &state : control->GetRuntimeStates())
      if (!state.empty())
        states.push_back(state);
    for (const std::string &state : states) {
      control->SetDisplayState(state);
      AddControlState(*control, state, theme, data);
    }
    // Gives the control back the state it showed before the loop.
    control->SetDisplayState(shown);
  }
}

std::string CssCursorName(int cursor) {
  switch (cursor) {
  case controls::crNone:
    return "none";
  case controls::crCross:
    return "crosshair";
  case controls::crIBeam:
    return "text";
  // CSS names one direction where the control's cursor shows two, so one end stands for both: the
  // NESW cursor becomes "ne-resize". The splitter cursors share the names of the matching size
  // cursors.
  case controls::crSizeNESW:
    return "ne-resize";
  case controls::crSizeNS:
  case controls::crVSplit:
    return "n-resize";
  case controls::crSizeNWSE:
    return "nw-resize";
  case controls::crSizeWE:
  case controls::crHSplit:
    return "e-resize";
  case controls::crHourGlass:
  case controls::crSQLWait:
    return "wait";
  case controls::crNo:
  case controls::crNoDrop:
    return "not-allowed";
  case controls::crAppStart:
    return "progress";
  case controls::crHelp:
    return "help";
  case controls::crHandPoint:
    return "pointer";
  case controls::crSizeAll:
    return "move";
  default:
    return "default";
  }
}

namespace {

class TDocumentStyleData final : public compiler::build::TStyleDataWriter {
public:
  void WriteStyleData(compiler::build::TCompilationRun &run, const compiler::build::TBuildTarget &target,
                      std::vector<std::string> &files, std::vector<compiler::codegen::TJsStyleSet> &sets) override {
    // The qualifier is needed: inside the class the plain name means this method, which would then
    // call itself without end.
    app::WriteStyleData(run, target, files, sets);
  }
};

// Registered by address, so it has static storage and outlives the registration.
TDocumentStyleData GStyleData;

} // namespace

foundation::TStartupStep StyleDataWriterStep() {
  return {"StyleDataWriter", [] { foundation::RegisterService<compiler::build::TStyleDataWriter>(&GStyleData); },
          [] { foundation::UnregisterService<compiler::build::TStyleDataWriter>(&GStyleData); }, {}};
}

} // namespace bravel::app
