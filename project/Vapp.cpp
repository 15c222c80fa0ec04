// The application object, its registration and the project editor.
#include "project/Vapp.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "foundation/BRClasses.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectServices.h"

namespace bravel::project {

// Implements the application object, describes its properties to the class registry and loads it
// for the project editor. LoadVapp reads the stream into a temporary object and then copies
// property by property into the one the editor owns, so a new property has to be registered and
// also copied there. The background effect is made through the class registry and attaches itself
// by AdoptEffect; Effect() answers nullptr once its component is gone. Project may be nullptr, as
// in objects the registry makes. A new object starts with the running program's release as
// RequiredIDE.
TVapp::TVapp(TBRProject *project) : Project(project) {
  FRequiredIDE = foundation::BravelVersionInfo::ProgramRelease();
}

void TVapp::SetName(const std::string &newName) {
  std::string name = newName;
  if (foundation::ValidateComponentName(this, name))
    TComponent::SetName(name);
  // Runs whether or not the name was accepted, and only while the title is empty, so a later
  // rename leaves the title alone.
  if (FTitle.empty())
    FTitle = name;
}

foundation::TBackgroundEffect *TVapp::GetEffect(bool create) {
  if (!Effect() && create)
    if (const component::TClassInfo *effect =
            component::TClassRegistry::Instance().FindClass(foundation::BackgroundEffectClassName))
      effect->Create(this);
  return Effect();
}

void TVapp::AdoptEffect(foundation::TBackgroundEffect &effect) {
  // Adopting the effect already held must not free it, or the two lines below would store a
  // deleted object.
  if (Effect() != &effect)
    FreeEffect();
  // The pointer and the reference to its component are set together, because Effect() hands out
  // the pointer only while the reference is alive.
  FEffect = &effect;
  FEffectLife = component::TComponentRef<component::TComponent>(&effect.EffectComponent());
}

void TVapp::FreeEffect() {
  if (foundation::TBackgroundEffect *effect = Effect())
    delete &effect->EffectComponent();
  // Both are reset together, so that neither refers to the deleted component.
  FEffect = nullptr;
  FEffectLife = {};
}

void TProjectEditor::RefreshEffect() {
  foundation::TBackgroundEffect *effect = FVapp->Effect();
  if (!effect)
    return;
  effect->Changed();
  // FreeEffect deletes the object, so a pointer to the effect obtained before this call has to be
  // fetched again with Effect().
  if (effect->IsEmpty())
    FVapp->FreeEffect();
}

void TVapp::GetChildren(const std::function<void(component::TComponent &)> &proc) const {
  // An empty effect is not offered to the writer; loading such a stream then finds none, and the
  // editor's object ends up without an effect.
  if (foundation::TBackgroundEffect *effect = Effect(); effect && !effect->IsEmpty())
    proc(effect->EffectComponent());
}

int TVapp::EffectBandHeight() const {
  const int64_t height = FBackground.ImageEffectHeight();
  // The sign only tells the side, so -120 gives a band of 120 and 0 gives 300. The minimum is
  // taken in 64 bits, before the narrowing to int.
  return height == 0 ? 300 : int(std::min<int64_t>(std::abs(height), std::numeric_limits<int>::max()));
}

const foundation::TEffectPixels *TVapp::RenderEffectBand(int width) {
  foundation::TBackgroundEffect *effect = Effect();
  if (!effect || effect->IsEmpty() || width <= 0)
    return nullptr;
  // The pixels belong to the effect; the caller does not free them.
  return &effect->RenderBand(width, EffectBandHeight(), FBackground.Color());
}

std::string TVapp::GetEffectImageName() const {
  const foundation::TBackgroundEffect *effect = Effect();
  if (!effect || effect->IsEmpty())
    return {};
  // With the theme "Blue" and the name path "X" the result is "Blue/System_Styles_X.png"; without
  // a project the theme part is "ProjectTheme".
  const std::string theme = Project ? Project->Theme.ThemeName() : std::string("ProjectTheme");
  return theme + "/System_Styles_" + effect->GetNamePath() + ".png";
}

std::string TVapp::GetBrowserCharSet() const { return Project ? Project->BrowserCharSet : std::string("utf-8"); }

// LoadVapp carries the background over with this, so a field missing here would be lost on
// loading.
void TBackground::Assign(const TBackground &source) {
  FColor = source.FColor;
  FCustomImage = source.FCustomImage;
  FRepeatStyle = source.FRepeatStyle;
  FXPosition = source.FXPosition;
  FYPosition = source.FYPosition;
  FTextureImage = source.FTextureImage;
  FTextureTransparency = source.FTextureTransparency;
  FGlareImage = source.FGlareImage;
  FGlareTransparency = source.FGlareTransparency;
  FImageEffectHeight = source.FImageEffectHeight;
}

void RegisterProjectClasses() {
  using namespace component;
  // Comes first because the base classes looked up below, TPersistent and TComponent, have to be
  // registered by then.
  RegisterComponentClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // TVapp stands for the whole set: once it is there, a repeated call registers nothing twice.
  if (registry.FindClass("TVapp"))
    return;
  // Registered without a factory, so the registry knows the type but has no function to make one.
  registry.Register<TUploadData>("TUploadData", registry.FindClass("TPersistent"), nullptr);
  registry.Register<THTTPResponse>("THTTPResponse", registry.FindClass("TPersistent"), nullptr);
  TClassInfo &background = registry.Register<TBackground>("TBackground", registry.FindClass("TPersistent"), nullptr);
  TPropertyInfo &color =
      AddProperty(background, "Color", TPropertyKind::pkInteger, &TBackground::Color, &TBackground::SetColor);
  // Has to equal the initial value of FColor: a colour left out of the stream as default is read
  // back as whatever a new object holds.
  color.HasDefault = true;
  color.Default = 0xFFFFFF;
  AddProperty(background, "CustomImage", TPropertyKind::pkString, &TBackground::CustomImage,
              &TBackground::SetCustomImage);
  AddProperty(background, "RepeatStyle", TPropertyKind::pkString, &TBackground::RepeatStyle,
              &TBackground::SetRepeatStyle);
  AddProperty(background, "XPosition", TPropertyKind::pkString, &TBackground::XPosition, &TBackground::SetXPosition);
  AddProperty(background, "YPosition", TPropertyKind::pkString, &TBackground::YPosition, &TBackground::SetYPosition);
  // Stored only when set, so that a background without them reads and
  // writes as before.
  const auto integer = [&background](const char *name, auto getter, auto setter, int64_t fallback) {
    // The same rule holds for the fallbacks passed in: 50, 50 and 0 match the initial values of
    // the fields in TBackground.
    TPropertyInfo &property = AddProperty(background, name, TPropertyKind::pkInteger, getter, setter);
    property.HasDefault = true;
    property.Default = fallback;
  };
  AddProperty(background, "TextureImage", TPropertyKind::pkString, &TBackground::TextureImage,
              &TBackground::SetTextureImage);
  integer("TextureTransparency", &TBackground::TextureTransparency, &TBackground::SetTextureTransparency, 50);
  AddProperty(background, "GlareImage", TPropertyKind::pkString, &TBackground::GlareImage, &TBackground::SetGlareImage);
  integer("GlareTransparency", &TBackground::GlareTransparency, &TBackground::SetGlareTransparency, 50);
  integer("ImageEffectHeight", &TBackground::ImageEffectHeight, &TBackground::SetImageEffectHeight, 0);

  // The factory ignores the owner and gives no project, which is why methods such as
  // GetBrowserCharSet test Project before using it.
  TClassInfo &vapp = registry.Register<TVapp>("TVapp", registry.FindClass("TComponent"),
                                              [](TComponent *) -> TPersistent * { return new TVapp(nullptr); });
// One word gives the property's name and both accessors: Title becomes "Title", TVapp::Title and
// TVapp::SetTitle. Renaming an accessor therefore also renames the property in stored streams.
#define BRAVEL_VAPP_PROPERTY(name, kind) AddProperty(vapp, #name, TPropertyKind::kind, &TVapp::name, &TVapp::Set##name);
  BRAVEL_VAPP_PROPERTY(Description, pkString)
  BRAVEL_VAPP_PROPERTY(Title, pkString)
  BRAVEL_VAPP_PROPERTY(RootDirectory, pkString)
  BRAVEL_VAPP_PROPERTY(BaseURL, pkString)
  BRAVEL_VAPP_PROPERTY(RequiredIDE, pkString)
  BRAVEL_VAPP_PROPERTY(OnStart, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnShutdown, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnPrintHTML, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnPrintHTMLHeader, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnPrintHTMLBodyStart, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnPrintHTMLBodyEnd, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnPrintLoadingMessage, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnBeginLoad, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnEndLoad, pkMethod)
  BRAVEL_VAPP_PROPERTY(OnBeforeUploadFinalize, pkMethod)
#undef BRAVEL_VAPP_PROPERTY
  AddObjectProperty(vapp, "Background", background, &TVapp::Background);
}

bool IsVappPropertyVisible(const TBRProject &project, const std::string &property) {
  for (const char *never : {"Name", "Tag", "Background"})
    if (rtl::SameText(property, never))
      return false;
  // Needs more than the two letters, so "On" by itself is no event.
  bool isEvent = property.size() > 2 && rtl::SameText(property.substr(0, 2), "On");
  // The kinds are tested in this order, so a package project gets the package rule even if it has
  // a server side. RequiredIDE stays visible here.
  if (project.IsPackageProject())
    return !(isEvent || rtl::SameText(property, "BaseURL") || rtl::SameText(property, "RootDirectory"));
  if (project.HasServerSide())
    return !rtl::SameText(property, "RequiredIDE");
  // Without a server side the handlers that run there are hidden; a name not listed, such as Title
  // or BaseURL, is shown.
  for (const char *server : {"OnStart", "OnShutdown", "OnPrintHTML", "OnPrintHTMLHeader", "OnPrintHTMLBodyStart",
                             "OnPrintHTMLBodyEnd", "OnPrintLoadingMessage", "OnBeginLoad", "OnEndLoad",
                             "OnBeforeUploadFinalize", "OnProcessFileUpload"})
    if (rtl::SameText(property, server))
      return false;
  return true;
}

TProjectEditor::TProjectEditor(TBRProject &project)
    : TProjectItemEditor(project), Project(project), FVapp(std::make_unique<TVapp>(&project)),
      FHistory(std::make_unique<TCodeNavigationHistory>()) {
  // For a program named "Shop" the name asked for is "@ShopVapp". The title is still empty at this
  // point, so SetName fills it too.
  FVapp->SetName("@" + project.GetProgramName() + "Vapp");
}

TProjectEditor::~TProjectEditor() = default;

void TProjectEditor::GetCompListForInspector(std::vector<component::TComponent *> &components,
                                             std::vector<component::TComponent *> &selected) {
  // Both lists are added to, not cleared, and the object remains the editor's.
  components.push_back(FVapp.get());
  selected.push_back(FVapp.get());
}

// Names compare without regard to case. The texts in the result are literals, so they outlive the
// vector. An event added to TVapp needs its parameters here too, or it comes back as unknown.
std::vector<TVappEventParameter> VappEventParameters(const std::string &eventName) {
  for (const char *notify : {"OnStart", "OnShutdown", "OnBeginLoad", "OnEndLoad"})
    if (rtl::SameText(eventName, notify))
      return {{false, "Sender", "TObject"}};
  for (const char *print : {"OnPrintHTML", "OnPrintHTMLHeader", "OnPrintHTMLBodyStart", "OnPrintHTMLBodyEnd",
                            "OnPrintLoadingMessage"})
    if (rtl::SameText(eventName, print))
      return {{false, "Response", "THTTPResponse"}, {true, "Print", "Boolean"}};
  if (rtl::SameText(eventName, "OnBeforeUploadFinalize"))
    return {{false, "UploadData", "TUploadData"}, {false, "Response", "THTTPResponse"}, {true, "DoProceed", "Boolean"}};
  return {};
}

bool TProjectEditor::CloseTab() {
  if (ProjectServices().IsDebugging()) {
    ProjectServices().ShowInformation(msg::DebugCloseRefused);
    return false;
  }
  // Any answer but yes keeps the tab open.
  return ProjectServices().Ask(msg::CloseProjectQuestion, false) == anYes;
}

bool TProjectEditor::QueryCloseSaveAction() {
  // A decision already made, to save or to discard, is not asked for again.
  if (CloseAction == caAsk) {
    TItemEditorFrame *code = FindFrame("Code");
    TItemEditorFrame *browserCode = FindFrame("BrowserCode");
    // Either frame may be missing, so each pointer is tested before its Modified flag.
    if ((code && code->Modified) || (browserCode && browserCode->Modified)) {
      std::string name = Project.HasServerSide() ? Project.GetProgramName() + "Vapp" : Project.GetName();
      int answer = ProjectServices().Ask(FormatMessage(msg::SaveChangesQuestion, {name}), true);
      // Anything but yes or no counts as cancel. CloseAction stays caAsk, so the next attempt asks
      // again.
      if (answer != anYes && answer != anNo) {
        ProjectServices().SendRobotEvent(reCloseRefused, &Project);
        return false;
      }
      // Only records the decision; nothing is saved here.
      CloseAction = answer == anYes ? caSave : caDiscard;
    }
  }
  // The project can still refuse after the question was answered, and the recorded decision then
  // stays in place.
  return Project.CanCloseAll();
}

void TProjectEditor::LoadVapp(rtl::TStream &stream) {
  // A copy takes the stream first, so that a damaged stream leaves the
  // object as it was.
  TVapp loaded(&Project);
  try {
    stream.SetPosition(0);
    foundation::TBRMemoryStream binary;
    foundation::XMLStreamToComponentStream(stream, binary);
    // The conversion has just written to this stream, so it is rewound before the component is
    // read from it.
    binary.SetPosition(0);
    component::ReadComponent(binary, loaded);
  } catch (const std::exception &) {
    // Nothing of FVapp has been touched so far; the assignments below start only after the whole
    // stream was read.
    return;
  }
  FVapp->SetDescription(loaded.Description());
  FVapp->SetTitle(loaded.Title());
  FVapp->SetRootDirectory(loaded.RootDirectory());
  FVapp->SetBaseURL(loaded.BaseURL());
  // A stream without this property gives the running program's release, which the constructor put
  // into loaded.
  FVapp->SetRequiredIDE(loaded.RequiredIDE());
  FVapp->SetOnStart(loaded.OnStart());
  FVapp->SetOnShutdown(loaded.OnShutdown());
  FVapp->SetOnPrintHTML(loaded.OnPrintHTML());
  FVapp->SetOnPrintHTMLHeader(loaded.OnPrintHTMLHeader());
  FVapp->SetOnPrintHTMLBodyStart(loaded.OnPrintHTMLBodyStart());
  FVapp->SetOnPrintHTMLBodyEnd(loaded.OnPrintHTMLBodyEnd());
  FVapp->SetOnPrintLoadingMessage(loaded.OnPrintLoadingMessage());
  FVapp->SetOnBeginLoad(loaded.OnBeginLoad());
  FVapp->SetOnEndLoad(loaded.OnEndLoad());
  FVapp->SetOnBeforeUploadFinalize(loaded.OnBeforeUploadFinalize());
  FVapp->Background()->Assign(*loaded.Background());
  // The content is copied into an effect of the editor's own object, since the loaded one goes
  // away with loaded at the end. A stream without an effect also removes the one held before.
  if (foundation::TBackgroundEffect *effect = loaded.Effect())
    FVapp->GetEffect(true)->AssignEffect(*effect);
  else
    FVapp->FreeEffect();
  // Comes after the title was copied, because SetName fills an empty title with the name. A stream
  // without a name leaves the present name.
  std::string stored = loaded.Name();
  if (stored.empty())
    return;
  FVapp->SetName("@" + stored);
  // "DefaultVapp" has 11 characters, so "DefaultVapp1" is replaced by the stored name as well,
  // while "Default" or a title of the user's own stays.
  if (rtl::SameText(FVapp->Title().substr(0, 11), "DefaultVapp"))
    FVapp->SetTitle(stored);
}

} // namespace bravel::project
