// The stored form of an effect's transformations: an ordered collection of
// transformations, each a transform name with its named parameters. The
// drawing side (transform classes, renderers, layers) builds on this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "platform/component/Persistent.h"

namespace bravel::themes {

// A parameter value: nothing, an integer, a Boolean or a text (a theme
// reference is a text beginning with "#Theme#").
struct TParamValue {
  enum class TKind : uint8_t { Empty, Integer, Boolean, Text };
  TKind Kind = TKind::Empty;
  int64_t Integer = 0;
  std::string Text;

  static TParamValue OfInteger(int64_t v) { return {TKind::Integer, v, {}}; }
  static TParamValue OfBoolean(bool v) { return {TKind::Boolean, v ? 1 : 0, {}}; }
  static TParamValue OfText(std::string v) { return {TKind::Text, 0, std::move(v)}; }
  bool IsEmpty() const { return Kind == TKind::Empty || (Kind == TKind::Text && Text.empty()); }
  std::string AsText() const;
  friend bool operator==(const TParamValue &, const TParamValue &) = default;
};

class TTransformationParameters;

// One named parameter of a transformation.
class TTransformationParameter : public component::TCollectionItem {
public:
  const std::string &ParamName() const { return FName; }
  void SetParamName(const std::string &name);
  const TParamValue &ParamValue() const { return FValue; }
  void SetParamValue(const TParamValue &value);
  // The value is streamed in its own kind (integer, Boolean or text).
  void DefineProperties(component::TFiler &filer) override;

private:
  void Changed();
  std::string FName;
  TParamValue FValue;
};

class TGraphicTransformation;

class TTransformationParameters : public component::TCollection {
public:
  explicit TTransformationParameters(TGraphicTransformation *owner = nullptr);
  TGraphicTransformation *Owner() const { return FOwner; }
  TTransformationParameter *Param(int index) const;
  TTransformationParameter *AddParam(const std::string &name, const TParamValue &value);
  // Reading past the end first appends empty parameters up to the index.
  const TParamValue &Value(int index);
  void SetValue(int index, const TParamValue &value);
  void Assign(const TTransformationParameters &source);

private:
  TGraphicTransformation *FOwner;
};

class TGraphicTransformations;

// One transformation: the transform name and its parameters. Unknown names
// are kept as they are, so files made with other transform sets load and
// save unchanged.
class TGraphicTransformation : public component::TCollectionItem {
public:
  TGraphicTransformation();
  const std::string &Transform() const { return FTransform; }
  // A different name (compared with case) clears the parameters.
  void SetTransform(const std::string &name);
  TTransformationParameters *Parameters() const { return FParameters.get(); }
  void Assign(const TGraphicTransformation &source);
  void Changed();

private:
  std::string FTransform;
  std::unique_ptr<TTransformationParameters> FParameters;
};

// The ordered transformations of an effect or of a style item.
class TGraphicTransformations : public component::TCollection {
public:
  TGraphicTransformations();
  TGraphicTransformation *Item(int index) const;
  // The first item of that name (ignoring case); made when asked.
  TGraphicTransformation *FindTransformation(const std::string &name, bool create);
  bool HasItems() const { return Count() > 0; }
  void Assign(const TGraphicTransformations &source);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Changed() const { return FChanged; }
  void ClearChanged() { FChanged = false; }
  // Called with the collection after a change outside an update.
  std::function<void(TGraphicTransformations &)> OnChange;
  void NotifyChanged();
  // Streams with the same bytes.
  bool IsEqual(const TGraphicTransformations &other) const;
  // The image effect (or style item) that owns the list; not owned.
  component::TPersistent *Owner() const { return FOwner; }
  void SetOwner(component::TPersistent *owner) { FOwner = owner; }

private:
  component::TPersistent *FOwner = nullptr;
  int FUpdateCount = 0;
  bool FChanged = false;
};

// Fills a transformation's parameters with the defaults of its transform
// name (nothing for an unknown name). The effects library registers it
// (foundation/ServiceRegistry.h) when the program registers its transforms
// at start-up; without it a new name starts with no parameters.
class TTransformDefaultsProvider {
public:
  virtual ~TTransformDefaultsProvider() = default;
  virtual void FillDefaults(const std::string &name, TTransformationParameters &parameters) = 0;
};

} // namespace bravel::themes
