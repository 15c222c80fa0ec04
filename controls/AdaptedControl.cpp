// Adapted controls and their emitter.
#include "controls/AdaptedControl.h"

#include "controls/ControlAdapters.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/WebControlFactory.h"
#include "foundation/SystemNames.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::controls {

using namespace component;

namespace {

// The published class bears the run-time class name and adds nothing.
class AdaptedControl : public TAdaptedControl {
public:
  using TAdaptedControl::TAdaptedControl;
};

// The kind byte is consumed first and decides which read fits the bytes after it. A kind that is
// not one of the four string kinds throws EReadError, so a number or nested list inside a string
// list stops the read.
std::string ReadStringValue(TBinaryReader &reader) {
  switch (TValueKind(reader.ReadKindByte())) {
  case TValueKind::vaString:
    return reader.ReadShortString();
  case TValueKind::vaLString:
  case TValueKind::vaUTF8String:
    return reader.ReadLongString();
  case TValueKind::vaWString:
    return reader.ReadWideString();
  default:
    throw rtl::EReadError(component::msg::InvalidPropertyValue);
  }
}

std::string Trimmed(std::string_view text) { return rtl::Trim(std::string(text)); }

} // namespace

TAdaptedControl::TAdaptedControl(TComponent *owner) : TWebControl(owner) { SetBounds(0, 0, 105, 105); }

// An equal name returns before the lookup, so assigning the same adapter again keeps edited
// configuration lines. A different name discards them, because ResolveAdapter ends in
// RebuildConfiguration.
void TAdaptedControl::SetAdapterName(const std::string &value) {
  if (value == FAdapterName)
    return;
  // Stored before the call below, since ResolveAdapter looks up whatever FAdapterName holds.
  FAdapterName = value;
  ResolveAdapter();
}

// The adapter stays as it is. Only the definition inside it changes, and GetControlDefinition
// finds that by the new name during the rebuild.
void TAdaptedControl::SetAdaptedControlName(const std::string &value) {
  if (value == FAdaptedControlName)
    return;
  FAdaptedControlName = value;
  RebuildConfiguration();
}

std::string TAdaptedControl::ConfigurationText() const {
  std::string text;
  for (const std::string &line : FConfiguration)
    text += line + "\r\n";
  return text;
}

// The result may be null for an unknown name, in which case the rebuild leaves the configuration
// empty. FAdapter is a plain pointer that this class does not delete.
void TAdaptedControl::ResolveAdapter() {
  FAdapter = ControlAdapterManager().FindAdapter(FAdapterName);
  RebuildConfiguration();
}

// Clearing comes before the lookup, so a control without a definition ends with no lines instead
// of those of the previous one. A property Width of type Integer with default 10 becomes
// "Width:Integer=10".
void TAdaptedControl::RebuildConfiguration() {
  FConfiguration.clear();
  if (const TControlDefinition *definition = GetControlDefinition())
    for (const auto &property : definition->Properties)
      FConfiguration.push_back(property->Name + ":" + property->Type + "=" + property->DefaultValue);
}

// Looked up on each call and not cached, so the answer follows FAdapter and FAdaptedControlName as
// soon as either changes.
TControlDefinition *TAdaptedControl::GetControlDefinition() const {
  return FAdapter ? FAdapter->FindControlDefinition(FAdaptedControlName) : nullptr;
}

// A definition with an empty ClassName counts as none here and falls through to the reflected
// class name. The literal is used only when there is no class info either.
std::string TAdaptedControl::CodeClassName() const {
  const TControlDefinition *definition = GetControlDefinition();
  if (definition && !definition->ClassName.empty())
    return definition->ClassName;
  const TClassInfo *cls = ClassInfo();
  return cls ? cls->Name() : std::string("TAdaptedControl");
}

std::string TAdaptedControl::GetModuleName() const {
  if (const TControlDefinition *definition = GetControlDefinition())
    return definition->ModuleName;
  return ModuleName();
}

// ResolveAdapter must not be called here: it would rebuild the configuration and replace the lines
// just read with defaults. The lookup is repeated only if none succeeded when the name was set.
void TAdaptedControl::Loaded() {
  TWebControl::Loaded();
  // The lines read from the stream stay; only the adapter is looked up.
  if (!FAdapter)
    FAdapter = ControlAdapterManager().FindAdapter(FAdapterName);
}

void TAdaptedControl::DefineProperties(TFiler &filer) {
  TWebControl::DefineProperties(filer);
  filer.DefineProperty(
      "Configuration",
      [this](TBinaryReader &reader) {
        if (reader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        // Lines are collected aside and moved in after the list end has been read, so a bad entry
        // that throws halfway leaves the old configuration untouched.
        std::vector<std::string> lines;
        while (!reader.EndOfList())
          lines.push_back(ReadStringValue(reader));
        reader.ReadListEnd();
        FConfiguration = std::move(lines);
      },
      [this](TBinaryWriter &writer) {
        writer.WriteKind(TValueKind::vaList);
        for (const std::string &line : FConfiguration)
          writer.WriteString(line);
        writer.WriteListEnd();
      },
      !FConfiguration.empty());
  filer.DefineProperty(
      "ConfigurationEvents",
      [this](TBinaryReader &reader) {
        if (reader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        // Entries are merged into the existing events by name; the list is not cleared first. For
        // "", "OnClick = DoClick", "" the two blank entries share one event with an empty name and
        // no handler, and OnClick gets the handler DoClick.
        while (!reader.EndOfList()) {
          const std::string entry = ReadStringValue(reader);
          // The split is at the first equals sign, so later ones belong to the handler text.
          // Without one the name is empty and the event's handler is left alone.
          const size_t equals = entry.find('=');
          const std::string name = equals == std::string::npos ? std::string() : rtl::Trim(entry.substr(0, equals));
          TConfigurationEvent &event = FindOrAddConfigurationEvent(name);
          if (equals != std::string::npos)
            event.GenericEvent = rtl::Trim(entry.substr(equals + 1));
        }
        reader.ReadListEnd();
      },
      [this](TBinaryWriter &writer) {
        writer.WriteKind(TValueKind::vaList);
        writer.WriteString("");
        // Events without a handler are skipped, which also drops the nameless event that reading
        // the blank entries creates.
        for (const TConfigurationEvent &event : FConfigurationEvents)
          if (!event.GenericEvent.empty())
            writer.WriteString(event.Name + "=" + event.GenericEvent);
        writer.WriteString("");
        writer.WriteListEnd();
      },
      !FConfigurationEvents.empty());
}

// The reference points into the vector, so use it before the next call that may add an event:
// push_back can move the elements.
TConfigurationEvent &TAdaptedControl::FindOrAddConfigurationEvent(const std::string &name) {
  for (TConfigurationEvent &event : FConfigurationEvents)
    if (rtl::SameText(event.Name, name))
      return event;
  FConfigurationEvents.push_back({name, {}});
  return FConfigurationEvents.back();
}

// ---- the emitter

TControlDefinition *TAdaptedControlObject::GetControlDefinition() const {
  // A node has no live control behind it, so both names come from its attributes and the adapter
  // is looked up on every call. A missing name, an unknown adapter or an unknown control gives
  // null.
  const std::string adapterName = GetAttributeValue("AdapterName");
  const std::string controlName = GetAttributeValue("AdaptedControlName");
  if (adapterName.empty() || controlName.empty())
    return nullptr;
  TControlAdapter *adapter = ControlAdapterManager().FindAdapter(adapterName);
  return adapter ? adapter->FindControlDefinition(controlName) : nullptr;
}

// Changes the node itself, but only while it still bears the generic class name. Once renamed to a
// specific class, a further call returns at the first test.
void TAdaptedControlObject::ApplyDefinitionClassName() {
  if (!rtl::SameText(ClassName(), "AdaptedControl"))
    return;
  const TControlDefinition *definition = GetControlDefinition();
  if (definition && !definition->ClassName.empty())
    SetClassName(definition->ClassName);
}

// Answers the same question as ApplyDefinitionClassName without altering the node. A node already
// renamed fails the test and gets its name from the base class.
std::string TAdaptedControlObject::CodeClassName() const {
  if (rtl::SameText(ClassName(), "AdaptedControl"))
    if (const TControlDefinition *definition = GetControlDefinition(); definition && !definition->ClassName.empty())
      return definition->ClassName;
  return TDFMObject::CodeClassName();
}

// With a definition, "Caption:String=It's" becomes "Caption:It''s": the type is dropped and the
// quote doubled. Without one the whole line is kept as "Caption:String=It''s", as is any line's
// type part.
std::string TAdaptedControlObject::BuildConfigurationText() const {
  // A control's own stream keeps the lines under "Configuration"; a
  // description written as a string list's stream names them
  // "Configuration.Strings".
  const TDFMAttribute *attribute = FindAttribute("CONFIGURATION.STRINGS");
  if (!attribute)
    attribute = FindAttribute("Configuration");
  if (!attribute || !attribute->IsStrings)
    return {};
  const TControlDefinition *definition = GetControlDefinition();
  std::string text;
  bool first = true;
  for (const std::string &stored : attribute->Lines) {
    // The property's name is read after the line's quotes go, or a quoted
    // design-only line would reach the page.
    std::string line = stored;
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (line.size() >= 2 && line.front() == '\'' && line.back() == '\'')
      line = line.substr(1, line.size() - 2);
    const size_t colon = line.find(':');
    if (definition && definition->IsDesignOnlyProperty(
                          Trimmed(std::string_view(line).substr(0, colon == std::string::npos ? 0 : colon))))
      continue;
    // The text goes into a Pascal literal: its quotes are doubled, with
    // or without the adapter's definition.
    std::string doubled;
    for (char c : line) {
      doubled += c;
      if (c == '\'')
        doubled += '\'';
    }
    if (!definition) {
      // The flag, not an empty text, decides on the separator, so a blank first line still counts
      // as an entry. It is cleared only when an entry is written, so skipped design-only lines
      // leave no stray backtick.
      text += (first ? "" : "`") + doubled;
      first = false;
      continue;
    }
    // Positions are searched again because doubling quotes may have shifted them. The value starts
    // after the first equals sign: "Url:String=a=b" gives "Url:a=b", and a line without one gives
    // an empty value.
    const size_t lineColon = doubled.find(':');
    const size_t eq = doubled.find('=');
    const std::string name = Trimmed(std::string_view(doubled).substr(0, lineColon == std::string::npos ? 0 : lineColon));
    const std::string value = eq == std::string::npos ? std::string() : Trimmed(std::string_view(doubled).substr(eq + 1));
    text += (first ? "" : "`") + name + ":" + value;
    first = false;
  }
  return text;
}

// Only the outer quotes are added here; BuildConfigurationText has already doubled the inner ones.
// An empty configuration produces no setup line at all.
void TAdaptedControlObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  const std::string configuration = BuildConfigurationText();
  if (configuration.empty())
    return;
  lines.push_back(SetupLine(indentation, {"'" + configuration + "'"}, "SetupAdaptedControlSpecificAttrs"));
}

// The common classes go first because the lookup of TWebControl below supplies the parent class.
void RegisterAdaptedControl() {
  RegisterWebControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *published = registry.FindClass("AdaptedControl")) {
    // The control registry may have been freed and made again since.
    if (!WebControlFactory().FindByClass(*published))
      WebControlFactory().RegisterControl(*published, &AdaptedControlObject, false, false, dkForms);
    return;
  }
  // Registered without a factory: this entry carries the properties and events, and the published
  // class below names it as parent and brings the factory.
  TClassInfo &base = registry.Register<TAdaptedControl>("TAdaptedControl", registry.FindClass("TWebControl"), nullptr);
  PublishBorderProperties(base);
  AddProperty(base, "DataField", TPropertyKind::pkString, &TAdaptedControl::DataField, &TAdaptedControl::SetDataField);
  AddProperty(base, "AdapterName", TPropertyKind::pkString, &TAdaptedControl::AdapterName,
              &TAdaptedControl::SetAdapterName);
  AddProperty(base, "AdaptedControlName", TPropertyKind::pkString, &TAdaptedControl::AdaptedControlName,
              &TAdaptedControl::SetAdaptedControlName);
  PublishEvents<TAdaptedControl>(base, DOMEvents);
  PublishEvents<TAdaptedControl>(base, PushEvents);
  PublishEvents<TAdaptedControl>(base, PrintEvents);
  AddProperty(base, "ConfigurationEvent", TPropertyKind::pkMethod, &TAdaptedControl::ConfigurationEvent,
              &TAdaptedControl::SetConfigurationEvent);
  TClassInfo &published = registry.Register<AdaptedControl>("AdaptedControl", &base, ControlFactory<AdaptedControl>());
  WebControlFactory().RegisterControl(published, &AdaptedControlObject, false, false, dkForms);
}

} // namespace bravel::controls
