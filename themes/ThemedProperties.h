// Themed property lists: the name-value lists in which controls and theme
// styles keep their visual values, literals or theme references, with the
// font and icon parts of a style list, their copy operations and their
// stream form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component/Persistent.h"

namespace bravel::component {
class TBinaryReader;
class TBinaryWriter;
} // namespace bravel::component

namespace bravel::themes {

class TDesignTheme;
class TStyleItem;

// One "name=value" line of a list.
struct TThemedLine {
  std::string Name;
  std::string Value;
  std::string Text() const { return Name + "=" + Value; }
};

// A list of visual values. Names compare ignoring ASCII case; values are
// literals or theme references, resolved through the theme manager on
// reading. A list may be a part (font, icon) of a parent list. Owned by its
// owner (a control, a style item); main thread only.
class TThemedProperties : public component::TPersistent {
public:
  TThemedProperties(component::TPersistent *owner, TThemedProperties *parent = nullptr);
  ~TThemedProperties() override;

  component::TPersistent *GetOwner() const { return FOwner; }
  TThemedProperties *Parent() const { return FParent; }
  // Empty for a top list; the part's name for a part.
  virtual std::string GetNamePath() const { return {}; }

  // The value resolved to a literal; empty when the line is missing.
  virtual std::string GetValue(std::string_view name) const;
  // A theme-section value becomes a reference; the line is replaced or
  // appended; Changed follows unless this list is updating.
  virtual void SetValue(std::string_view name, std::string_view value);
  virtual std::string GetName(int index) const;
  virtual int Count() const;
  virtual TThemedProperties *GetPart(int index) const;
  virtual int PartCount() const;
  virtual bool ApplyStyleToParts(const std::string &styleName, const std::string &state);
  // Notification of a changed value; an empty name: several changed.
  virtual void Changed(const std::string &name);
  virtual bool DoApplyStyle(const std::string &styleName, const std::string &state);
  virtual std::string GetState() const;
  // The value with its last reference kept; "a.b" addresses part a's b.
  virtual void GetValueRef(std::string_view name, const std::string &state, std::string &value, bool followStates,
                           const TThemedProperties *askingList) const;
  virtual std::string GetResolvedValue(std::string_view name, const std::string &state) const;
  virtual TStyleItem *FindStateItem(const std::string &state) const;
  virtual TStyleItem *GetStyleItemOf(std::string_view name, TDesignTheme *theme, const std::string &state) const;
  virtual bool IsApplyingStyle() const;
  virtual bool AcceptValue(const std::string &name, const std::string &value) const;
  virtual bool ApplyStyle(const std::string &styleName, const std::string &state);
  virtual bool HasThemeStyle(const std::string &styleName) const;
  virtual bool CanSetValue(const std::string &name) const;
  virtual bool HasContent() const;
  virtual std::string GetStyleName() const;
  virtual void RenameStyleReferences(const std::string &oldName, const std::string &newName);
  virtual TThemedProperties *FindPart(std::string_view name) const;
  virtual bool HasEffects(const std::string &state) const;

  // A themed source: AssignValues (source, its state, as stored). Other
  // sources ask the source's AssignTo.
  virtual void Assign(const component::TPersistent &source);
  // Raises EConvertError "Cannot assign a %s to a %s".
  virtual void AssignTo(component::TPersistent &destination) const;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // This list or one of its parents is updating.
  bool IsUpdating() const;
  bool HasValue(std::string_view name) const { return IndexOfName(name) >= 0; }
  void Clear() { FLines.clear(); }
  // The stored line text of a name (without resolving); empty when missing.
  std::string RawValue(std::string_view name) const;
  const std::vector<TThemedLine> &Lines() const { return FLines; }
  int IndexOfName(std::string_view name) const;

  std::string ReadThemedValue(std::string_view name) const;
  bool ApplyStyleGuarded(const std::string &styleName, const std::string &state);
  // Name, value, name, value, ...
  void SetValuesFromPairs(const std::vector<std::string> &pairs);
  // "name=value" lines taken as they are.
  void AssignLines(const std::vector<std::string> &lines);
  static void SetPathValue(TThemedProperties &list, std::string_view path, std::string_view value);
  std::string GetStylePath() const;

  void CopyValuesTo(TThemedProperties &destination, const std::string &prefix, bool onlyEqual, bool onlyAdd) const;
  void AssignValues(const TThemedProperties &source, const std::string &state, bool resolve, bool followStates);
  void FlattenStyleReferences();
  void ResolveStatesFrom(const TThemedProperties &source, const std::string &state);
  void AssignOrResolveStates(const TThemedProperties &source);

  // The stream form: the style references' names as one text, the other
  // values as name and value pairs.
  void GetStreamSplit(std::vector<std::string> &pairs, std::string &styleText) const;
  void ReadStyleReferences(const std::string &text);
  void ReadValuePairs(const std::vector<std::string> &pairs);
  void ReadValueList(const std::vector<std::string> &pairs);
  void WriteValueList(std::vector<std::string> &pairs) const;
  // "SProps", "NSProps" and "Properties" with the prefix, for this list
  // alone (a style item adds its parts' under their name paths).
  void DefineListProperties(component::TFiler &filer, const std::string &prefix);
  void DefineProperties(component::TFiler &filer) override { DefineListProperties(filer, {}); }
  // Control-owned lists stream all their values as one list of strings.
  void DefineValueListProperty(component::TFiler &filer, const std::string &name);

  bool Assigning() const { return FAssigning; }
  void SetAssigning(bool assigning) { FAssigning = assigning; }

  // The list's own state name (a style item's run-time state).
  void SetStateName(std::string state) { FStateName = std::move(state); }

protected:
  // Replaces or appends a line without notification.
  void PutLine(std::string_view name, std::string_view value);

private:
  component::TPersistent *FOwner;
  TThemedProperties *FParent;
  std::vector<TThemedLine> FLines;
  int FUpdateCount = 0;
  std::string FStateName;
  bool FAssigning = false;
  int FApplyingCount = 0;
};

class TFontThemedProperties : public TThemedProperties {
public:
  using TThemedProperties::TThemedProperties;
  std::string GetNamePath() const override { return "Font"; }
};

class TIconThemedProperties : public TThemedProperties {
public:
  using TThemedProperties::TThemedProperties;
  std::string GetNamePath() const override { return "Icon"; }
  bool HasContent() const override { return Count() > 0; }
};

// A style list: the values of one run-time state with a font part and an
// icon part (both owned).
class TStyleThemedProperties : public TThemedProperties {
public:
  TStyleThemedProperties(component::TPersistent *owner, TThemedProperties *parent = nullptr);
  ~TStyleThemedProperties() override;
  // Two-step creation: the parts come from the virtual factories.
  void CreateParts();

  virtual TFontThemedProperties *CreateFontPart();
  virtual TIconThemedProperties *CreateIconPart();
  // The control class whose theme styles apply; empty here.
  virtual std::string GetControlClassName() const { return {}; }

  TFontThemedProperties *FontPart() const { return FFont; }
  TIconThemedProperties *IconPart() const { return FIcon; }

  void AssignTo(component::TPersistent &destination) const override;
  TThemedProperties *GetPart(int index) const override;
  int PartCount() const override { return 2; }
  bool DoApplyStyle(const std::string &styleName, const std::string &state) override;
  TStyleItem *FindStateItem(const std::string &state) const override;
  TStyleItem *GetStyleItemOf(std::string_view name, TDesignTheme *theme, const std::string &state) const override;
  bool HasThemeStyle(const std::string &styleName) const override;
  std::string GetStyleName() const override;
  void RenameStyleReferences(const std::string &oldName, const std::string &newName) override;
  bool HasEffects(const std::string &state) const override;

  // Copies this list into the destination as references: Algorithms of the
  // style copy (prefix "" takes the owning theme style's).
  void CopyAsReferencesTo(TThemedProperties &destination, const std::string &prefix, bool onlyEqual) const;

private:
  TFontThemedProperties *FFont = nullptr;
  TIconThemedProperties *FIcon = nullptr;
};

} // namespace bravel::themes
