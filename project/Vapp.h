// The designable application object of a project and the project editor
// that holds it, with the code navigation history.
#pragma once

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "foundation/BackgroundEffect.h"
#include "platform/component/Component.h"
#include "platform/component/Persistent.h"
#include "project/ItemEditor.h"
#include "project/ProjectTheme.h"

namespace bravel::project {

class TBRProject;

// The application's page background as the application object keeps it.
class TBackground : public component::TPersistent {
public:
  int64_t Color() const { return FColor; }
  void SetColor(int64_t color) { FColor = color; }
  const std::string &CustomImage() const { return FCustomImage; }
  void SetCustomImage(const std::string &image) { FCustomImage = image; }
  const std::string &RepeatStyle() const { return FRepeatStyle; }
  void SetRepeatStyle(const std::string &style) { FRepeatStyle = style; }
  const std::string &XPosition() const { return FXPosition; }
  void SetXPosition(const std::string &x) { FXPosition = x; }
  const std::string &YPosition() const { return FYPosition; }
  void SetYPosition(const std::string &y) { FYPosition = y; }
  // The texture and glare pictures by name (from the system's texture and
  // glare folders), each drawn with a transparency of 0 to 100.
  const std::string &TextureImage() const { return FTextureImage; }
  void SetTextureImage(const std::string &name) { FTextureImage = name; }
  int64_t TextureTransparency() const { return FTextureTransparency; }
  void SetTextureTransparency(int64_t percent) { FTextureTransparency = percent; }
  const std::string &GlareImage() const { return FGlareImage; }
  void SetGlareImage(const std::string &name) { FGlareImage = name; }
  int64_t GlareTransparency() const { return FGlareTransparency; }
  void SetGlareTransparency(int64_t percent) { FGlareTransparency = percent; }
  // The height of the image-effect band in pixels: from the top when
  // positive, from the bottom when negative.
  int64_t ImageEffectHeight() const { return FImageEffectHeight; }
  void SetImageEffectHeight(int64_t height) { FImageEffectHeight = height; }
  void Assign(const TBackground &source);

private:
  int64_t FColor = 0xFFFFFF;
  std::string FCustomImage, FRepeatStyle, FXPosition, FYPosition;
  std::string FTextureImage, FGlareImage;
  int64_t FTextureTransparency = 50, FGlareTransparency = 50, FImageEffectHeight = 0;
};

// Parameter types of the application object's events: the designer shows
// and generates handlers with them; they carry nothing of their own.
class TUploadData : public component::TPersistent {};
class THTTPResponse : public component::TPersistent {};

// The component that stands for the whole application in the inspector.
// Owned by the project editor. Its background effect (a gradient over the
// background's colour) is the effects library's, made through the class
// registry (foundation::BackgroundEffectClassName). Main thread.
class TVapp : public component::TComponent, public foundation::TBackgroundEffectHolder {
public:
  explicit TVapp(TBRProject *project);

  // Through the component name rules; an empty Title follows the name.
  void SetName(const std::string &newName) override;

#define BRAVEL_VAPP_TEXT(name)                                                                                    \
  const std::string &name() const { return F##name; }                                                              \
  void Set##name(const std::string &value) { F##name = value; }
  BRAVEL_VAPP_TEXT(Description)
  BRAVEL_VAPP_TEXT(Title)
  BRAVEL_VAPP_TEXT(RootDirectory)
  BRAVEL_VAPP_TEXT(BaseURL)
  BRAVEL_VAPP_TEXT(RequiredIDE)
  BRAVEL_VAPP_TEXT(OnStart)
  BRAVEL_VAPP_TEXT(OnShutdown)
  BRAVEL_VAPP_TEXT(OnPrintHTML)
  BRAVEL_VAPP_TEXT(OnPrintHTMLHeader)
  BRAVEL_VAPP_TEXT(OnPrintHTMLBodyStart)
  BRAVEL_VAPP_TEXT(OnPrintHTMLBodyEnd)
  BRAVEL_VAPP_TEXT(OnPrintLoadingMessage)
  BRAVEL_VAPP_TEXT(OnBeginLoad)
  BRAVEL_VAPP_TEXT(OnEndLoad)
  BRAVEL_VAPP_TEXT(OnBeforeUploadFinalize)
#undef BRAVEL_VAPP_TEXT
  TBackground *Background() const { return const_cast<TBackground *>(&FBackground); }
  bool SupportsImageEffects() const { return true; }
  std::string GetBrowserCharSet() const;
  // The background effect; made on first use when create is set, else
  // nullptr without one (and without the effect class registered).
  foundation::TBackgroundEffect *GetEffect(bool create);
  foundation::TBackgroundEffect *Effect() const { return FEffectLife.Get() ? FEffect : nullptr; }
  // Frees the effect (an empty one is not kept).
  void FreeEffect();
  // An effect made for this object, or read as its child, becomes its
  // effect; the one it held goes. It is one of the components this object
  // owns: a stream that fails while reading it frees it, and the object is
  // then without one.
  void AdoptEffect(foundation::TBackgroundEffect &effect) override;
  // The effect goes into the stream when it is not empty.
  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;
  // The background effect as the pages' band: EffectBandHeight high (up to
  // the effects' largest side; from the top, or from the bottom when
  // ImageEffectHeight is negative; 300 when it is 0), drawn width wide over
  // the background colour. nullptr without an effect or with an empty one.
  const foundation::TEffectPixels *RenderEffectBand(int width);
  int EffectBandHeight() const;
  bool EffectBandAtBottom() const { return FBackground.ImageEffectHeight() < 0; }
  // Empty without an effect or with an empty one; else the project theme's
  // name + "/System_Styles_" + the effect's name path + ".png".
  std::string GetEffectImageName() const;

  TBRProject *Project;

private:
  std::string FDescription, FTitle, FRootDirectory, FBaseURL, FRequiredIDE;
  std::string FOnStart, FOnShutdown, FOnPrintHTML, FOnPrintHTMLHeader, FOnPrintHTMLBodyStart, FOnPrintHTMLBodyEnd,
      FOnPrintLoadingMessage, FOnBeginLoad, FOnEndLoad, FOnBeforeUploadFinalize;
  TBackground FBackground;
  foundation::TBackgroundEffect *FEffect = nullptr;
  component::TComponentRef<component::TComponent> FEffectLife;
};

// Registers TVapp and TBackground with the reflection registry (start-up).
void RegisterProjectClasses();
// Whether the inspector shows a property of the application object of a
// project of that kind (hidden: Name, Tag, Background; by project kind).
bool IsVappPropertyVisible(const TBRProject &project, const std::string &property);

// A parameter of an application object's event type as its handler
// declares it.
struct TVappEventParameter {
  bool IsVar = false;
  const char *Name;
  const char *TypeName;
};
// The parameters of the handler of an application object's event: the
// notify events take the sender; the page writing events the response and
// a var flag; the upload event the upload, the response and a var flag.
// Empty for a name that is no event of the application object.
std::vector<TVappEventParameter> VappEventParameters(const std::string &eventName);

// The close decision of an editor.
enum TCloseAction : int { caSave = 0, caDiscard = 1, caAsk = 2 };

// The document of the project object: the application object, the code
// navigation history and the close decision. Owned by the project.
class TProjectEditor : public TProjectItemEditor {
public:
  explicit TProjectEditor(TBRProject &project);
  ~TProjectEditor() override;

  // The project's own tab: refused while debugging, else confirmed. False
  // when refused.
  bool CloseTab();
  // Asks to save modified project code; false when cancelled.
  bool QueryCloseSaveAction() override;
  // Loads the application object from its stream; a damaged stream leaves
  // it unchanged.
  void LoadVapp(rtl::TStream &stream);
  TVapp &DesignedComp() const { return *FVapp; }
  // After a change of the application's background effect: the effect is
  // updated, and dropped when it became empty.
  void RefreshEffect();
  // The application object, in both lists.
  void GetCompListForInspector(std::vector<component::TComponent *> &components,
                               std::vector<component::TComponent *> &selected) override;
  TCodeNavigationHistory &History() const { return *FHistory; }
  // The project's change notifications (0 changed, 1 item added, 2 item
  // removed, 3 renamed, 4 state changed) go to the project's view.
  void Command(int command, TBRProjectItem *item) override {
    if (OnCommand)
      OnCommand(command, item);
  }

  TBRProject &Project;
  int CloseAction = caAsk;
  std::function<void(int command, TBRProjectItem *item)> OnCommand;

private:
  std::unique_ptr<TVapp> FVapp;
  std::unique_ptr<TCodeNavigationHistory> FHistory;
};

} // namespace bravel::project
