// The stored form of transformations.
#include "themes/GraphicTransforms.h"

#include "foundation/ServiceRegistry.h"
#include "themes/ControlStyles.h"

#include "platform/component/BinaryStream.h"
#include "platform/component/Messages.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::themes {

namespace {

// Registration runs here as well as at start-up, so a list can be built before start-up has
// reached it; it therefore has to tolerate repeated calls. The looked-up pointer is dereferenced
// untested, so the name must be one that RegisterStyleClasses registers.
const component::TClassInfo &RegisteredClass(const char *name) {
  RegisterStyleClasses();
  return *component::TClassRegistry::Instance().FindClass(name);
}


} // namespace


// Kind alone decides the form: an Integer field of 1 gives "True" for a Boolean but "1" for an
// integer. An empty value and an empty text both give an empty string.
std::string TParamValue::AsText() const {
  switch (Kind) {
  case TKind::Empty:
    return {};
  case TKind::Integer:
    return rtl::IntToStr(Integer);
  case TKind::Boolean:
    return Integer ? "True" : "False";
  case TKind::Text:
    return Text;
  }
  return {};
}

// The notice climbs from the parameter to its list, to the owning transformation and on to that
// transformation's collection. A parameter outside a list, or in a list without an owner, changes
// silently.
void TTransformationParameter::Changed() {
  if (auto *parameters = dynamic_cast<TTransformationParameters *>(Collection()))
    if (parameters->Owner())
      parameters->Owner()->Changed();
}

void TTransformationParameter::SetParamName(const std::string &name) {
  if (name == FName)
    return;
  FName = name;
  Changed();
}

void TTransformationParameter::SetParamValue(const TParamValue &value) {
  // Equality includes the kind, so replacing integer 1 with Boolean true counts as a change.
  if (value == FValue)
    return;
  FValue = value;
  Changed();
}

// Reading stores straight into FValue, so loading a value raises no change notice.
void TTransformationParameter::DefineProperties(component::TFiler &filer) {
  filer.DefineProperty(
      "ParamValue",
      [this](component::TBinaryReader &reader) {
        using component::TValueKind;
        // The kind byte is only peeked at: the integer branch leaves it for ReadInteger, while the
        // other branches consume it before reading their content.
        switch (TValueKind(reader.PeekKindByte())) {
        case TValueKind::vaFalse:
        case TValueKind::vaTrue:
          FValue = TParamValue::OfBoolean(reader.ReadKindByte() == uint8_t(TValueKind::vaTrue));
          return;
        case TValueKind::vaInt8:
        case TValueKind::vaInt16:
        case TValueKind::vaInt32:
        case TValueKind::vaInt64:
          FValue = TParamValue::OfInteger(reader.ReadInteger());
          return;
        case TValueKind::vaString:
          reader.ReadKindByte();
          FValue = TParamValue::OfText(reader.ReadShortString());
          return;
        case TValueKind::vaLString:
        case TValueKind::vaUTF8String:
          reader.ReadKindByte();
          FValue = TParamValue::OfText(reader.ReadLongString());
          return;
        case TValueKind::vaWString:
          reader.ReadKindByte();
          FValue = TParamValue::OfText(reader.ReadWideString());
          return;
        case TValueKind::vaNull:
          reader.ReadKindByte();
          FValue = {};
          return;
        default:
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        }
      },
      [this](component::TBinaryWriter &writer) {
        switch (FValue.Kind) {
        // The condition passed as the last argument keeps an empty value from being stored at all.
        // An empty text has kind Text and is still written.
        case TParamValue::TKind::Empty:
          return;
        case TParamValue::TKind::Integer:
          writer.WriteInteger(FValue.Integer);
          return;
        case TParamValue::TKind::Boolean:
          // The kind byte is the whole value here; no data follows it.
          writer.WriteKind(FValue.Integer ? component::TValueKind::vaTrue : component::TValueKind::vaFalse);
          return;
        case TParamValue::TKind::Text:
          writer.WriteString(FValue.Text);
          return;
        }
      },
      FValue.Kind != TParamValue::TKind::Empty);
}

TTransformationParameters::TTransformationParameters(TGraphicTransformation *owner)
    : TCollection(RegisteredClass("TTransformationParameter")), FOwner(owner) {}

TTransformationParameter *TTransformationParameters::Param(int index) const {
  return static_cast<TTransformationParameter *>(Items(index));
}

// Name and value are set separately, so outside an update a listener can be called between them
// and see the name with no value yet.
TTransformationParameter *TTransformationParameters::AddParam(const std::string &name, const TParamValue &value) {
  auto *param = static_cast<TTransformationParameter *>(Add());
  param->SetParamName(name);
  param->SetParamValue(value);
  return param;
}

const TParamValue &TTransformationParameters::Value(int index) {
  // With one parameter present, asking for index 3 appends three nameless ones. The result refers
  // to the parameter's own value, so it follows later changes to it.
  while (Count() <= index)
    Add();
  return Param(index)->ParamValue();
}

void TTransformationParameters::SetValue(int index, const TParamValue &value) {
  while (Count() <= index)
    Add();
  Param(index)->SetParamValue(value);
}

void TTransformationParameters::Assign(const TTransformationParameters &source) {
  Clear();
  for (int i = 0; i < source.Count(); ++i)
    AddParam(source.Param(i)->ParamName(), source.Param(i)->ParamValue());
}

TGraphicTransformation::TGraphicTransformation() : FParameters(std::make_unique<TTransformationParameters>(this)) {}

void TGraphicTransformation::SetTransform(const std::string &name) {
  if (name == FTransform)
    return;
  // The parameter edits made by the defaults provider each raise a notice; the update folds them
  // into the single one sent by EndUpdate.
  auto *list = dynamic_cast<TGraphicTransformations *>(Collection());
  if (list)
    list->BeginUpdate();
  FTransform = name;
  // The defaults of the name; stored parameters replace them on reading.
  FParameters->Clear();
  // The provider is looked up on every change of name, so one registered later serves the names
  // set after that.
  if (TTransformDefaultsProvider *provider = foundation::FindService<TTransformDefaultsProvider>())
    provider->FillDefaults(name, *FParameters);
  if (list)
    list->EndUpdate();
}

void TGraphicTransformation::Assign(const TGraphicTransformation &source) {
  // The name has to come first: setting a new one clears the parameters and fills in defaults,
  // which the source's parameters then replace.
  SetTransform(source.FTransform);
  FParameters->Assign(*source.FParameters);
  // Needed when the names match and the source has no parameters, as SetTransform then returns
  // early and no parameter setter reports anything.
  Changed();
}

void TGraphicTransformation::Changed() {
  if (auto *list = dynamic_cast<TGraphicTransformations *>(Collection()))
    list->NotifyChanged();
}

TGraphicTransformations::TGraphicTransformations() : TCollection(RegisteredClass("TGraphicTransformation")) {}

TGraphicTransformation *TGraphicTransformations::Item(int index) const {
  return static_cast<TGraphicTransformation *>(Items(index));
}

TGraphicTransformation *TGraphicTransformations::FindTransformation(const std::string &name, bool create) {
  // Names match ignoring case here, although SetTransform treats a change of case as a new name.
  for (int i = 0; i < Count(); ++i)
    if (rtl::SameText(Item(i)->Transform(), name))
      return Item(i);
  if (!create)
    return nullptr;
  // The update nests with the one inside SetTransform: the count goes 1, 2, 1, 0, so the listener
  // runs once, with the item already named and filled.
  BeginUpdate();
  auto *item = static_cast<TGraphicTransformation *>(Add());
  item->SetTransform(name);
  EndUpdate();
  return item;
}

void TGraphicTransformations::Assign(const TGraphicTransformations &source) {
  // Clearing and copying reach the listener as one change, after the last item is complete. It is
  // notified even when both lists are empty.
  BeginUpdate();
  Clear();
  for (int i = 0; i < source.Count(); ++i)
    static_cast<TGraphicTransformation *>(Add())->Assign(*source.Item(i));
  EndUpdate();
}

// Leaving the outermost update always notifies, whether or not anything changed in between. The
// count never drops below zero.
void TGraphicTransformations::EndUpdate() {
  if (FUpdateCount > 0)
    --FUpdateCount;
  if (FUpdateCount == 0)
    NotifyChanged();
}

void TGraphicTransformations::NotifyChanged() {
  // A notice during an update is dropped, flag included; the outermost EndUpdate makes up for it.
  if (FUpdateCount > 0)
    return;
  // Set before the callback, so a listener sees Changed() as true and can clear it.
  FChanged = true;
  if (OnChange)
    OnChange(*this);
}

// Order counts, and names compare with case. Values compare with their kind, so integer 0 and
// Boolean false differ.
bool TGraphicTransformations::IsEqual(const TGraphicTransformations &other) const {
  if (Count() != other.Count())
    return false;
  for (int i = 0; i < Count(); ++i) {
    const TGraphicTransformation &a = *Item(i), &b = *other.Item(i);
    if (a.Transform() != b.Transform() || a.Parameters()->Count() != b.Parameters()->Count())
      return false;
    for (int p = 0; p < a.Parameters()->Count(); ++p)
      if (a.Parameters()->Param(p)->ParamName() != b.Parameters()->Param(p)->ParamName() ||
          !(a.Parameters()->Param(p)->ParamValue() == b.Parameters()->Param(p)->ParamValue()))
        return false;
  }
  return true;
}

} // namespace bravel::themes
