// The component writer and reader.
#include "platform/component/ComponentReader.h"

#include "platform/component/BinaryStream.h"
#include "platform/component/Component.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <cassert>
#include <cmath>
#include <memory>

namespace bravel::component {

namespace {

// Writes a component tree to a binary stream and reads such a stream back into an existing root.
// An object is its class name, its name, a list of properties and a list of children, the children
// nested in the same form; sub-objects other than collections are flattened into dotted property
// names, which the reader walks back down. While reading, FRead gathers the components and FFixups
// the references between them. The references are set only after the whole tree is read, since a
// name may point to a component further on, and Loaded is called after that.
const TClassInfo &ClassOf(const TPersistent &instance) {
  const TClassInfo *cls = instance.ClassInfo();
  assert(cls && "streamed objects belong to registered classes");
  return *cls;
}

// The name by which root's tree refers to a component: the names from root
// down, joined by ".".
std::string ReferenceName(const TComponent &root, const TComponent *target) {
  // The root is named by its own name, but that name is left out of the path to anything below it.
  // For an Edit in a Panel owned by the root, the loop makes "Edit", then "Panel.Edit", and stops
  // at the root. ResolveFixups follows the same form.
  if (target == &root)
    return root.Name();
  std::string path;
  for (const TComponent *c = target; c && c != &root; c = c->Owner())
    path = path.empty() ? c->Name() : c->Name() + "." + path;
  return path;
}

// The filer handed to DefineProperties when writing. It puts the prefix of the enclosing
// sub-objects before each name, so that a value defined by a sub-object gets the same kind of
// dotted name as its published properties.
class TWriterFiler : public TFiler {
public:
  TWriterFiler(TBinaryWriter &writer, std::string prefix) : FWriter(writer), FPrefix(std::move(prefix)) {}
  void DefineProperty(const std::string &name, const std::function<void(TBinaryReader &)> &,
                      const std::function<void(TBinaryWriter &)> &write, bool hasData) override {
    // The check comes before the name is written, because a name without a value would put the
    // reader out of step with the stream.
    if (!hasData || !write)
      return;
    FWriter.WriteShortString(FPrefix + name);
    write(FWriter);
  }
  void DefineBinaryProperty(const std::string &name, const std::function<void(rtl::TStream &)> &,
                            const std::function<void(rtl::TStream &)> &write, bool hasData) override {
    if (!hasData || !write)
      return;
    // The data is gathered in memory first, as WriteBinary takes all the bytes at once.
    rtl::TMemoryStream data;
    write(data);
    FWriter.WriteShortString(FPrefix + name);
    FWriter.WriteBinary(data.Bytes());
  }

private:
  TBinaryWriter &FWriter;
  std::string FPrefix;
};

class TComponentWriter {
public:
  TComponentWriter(TBinaryWriter &writer, TComponent &root) : FWriter(writer), FRoot(root) {}

  // A child is written by the same method between the two list ends, so each object has exactly
  // two: one closes its properties, the other its children. An object without children still
  // writes both, and ReadBody counts on that.
  void WriteObject(TComponent &component) {
    FWriter.WriteShortString(ClassOf(component).Name());
    FWriter.WriteShortString(component.Name());
    WriteProperties(component, "");
    FWriter.WriteListEnd();
    component.GetChildren([this](TComponent &child) { WriteObject(child); });
    FWriter.WriteListEnd();
  }

  // Published properties come first, in the order Properties gives, then those the instance
  // defines itself. No list end is written here: a sub-object's properties are part of the list
  // its parent is still writing, so the caller closes it.
  void WriteProperties(TPersistent &instance, const std::string &prefix) {
    for (const TPropertyInfo *property : ClassOf(instance).Properties())
      if (!property->Stored || property->Stored(instance))
        WriteProperty(instance, *property, prefix);
    TWriterFiler filer(FWriter, prefix);
    instance.DefineProperties(filer);
  }

  // Two items give vaCollection, then twice vaList, properties and list end, then a final list
  // end. An empty collection is just vaCollection and the list end, and still empties the
  // collection it is read into. Names inside an item start afresh with no prefix.
  void WriteCollection(TCollection &collection) {
    FWriter.WriteKind(TValueKind::vaCollection);
    for (int i = 0; i < collection.Count(); ++i) {
      FWriter.WriteKind(TValueKind::vaList);
      WriteProperties(*collection.Items(i), "");
      FWriter.WriteListEnd();
    }
    FWriter.WriteListEnd();
  }

private:
  void Name(const TPropertyInfo &property, const std::string &prefix) {
    FWriter.WriteShortString(prefix + property.Name);
  }

  // Each branch decides whether to leave the value out before it writes the name, so that no name
  // stands without a value. HasDefault counts for ordinals only: zero numbers and amounts, empty
  // texts and null references are left out whatever it says.
  void WriteProperty(TPersistent &instance, const TPropertyInfo &property, const std::string &prefix) {
    const TValue value = property.Get(instance);
    switch (property.Kind) {
    case TPropertyKind::pkInteger:
    case TPropertyKind::pkInt64:
    case TPropertyKind::pkBoolean:
    case TPropertyKind::pkEnum:
    case TPropertyKind::pkSet: {
      const int64_t ordinal = std::get<int64_t>(value);
      if (property.HasDefault && ordinal == property.Default)
        return;
      Name(property, prefix);
      if (property.Kind == TPropertyKind::pkBoolean) {
        FWriter.WriteKind(ordinal ? TValueKind::vaTrue : TValueKind::vaFalse);
      } else if (property.Kind == TPropertyKind::pkEnum) {
        // An enumeration is stored by name, so the ordinal must have one in Values; the assert is
        // the only check before the indexing.
        assert(property.Enum && ordinal >= 0 && size_t(ordinal) < property.Enum->Values.size());
        FWriter.WriteIdent(property.Enum->Values[size_t(ordinal)]);
      } else if (property.Kind == TPropertyKind::pkSet) {
        FWriter.WriteKind(TValueKind::vaSet);
        // With ordinals 0 and 2 in the set the value is 5: bits 0 and 2 write Values[0] and
        // Values[2], and the empty string after the loop ends the list. The bound of 64 keeps the
        // shift within the width of the value.
        for (size_t bit = 0; bit < property.Enum->Values.size() && bit < 64; ++bit)
          if (uint64_t(ordinal) >> bit & 1)
            FWriter.WriteShortString(property.Enum->Values[bit]);
        FWriter.WriteShortString({});
      } else {
        FWriter.WriteInteger(ordinal);
      }
      return;
    }
    case TPropertyKind::pkCurrency: {
      // The amount stays an integer throughout: 12.5 is held as 125000 and written as that, so no
      // rounding takes place.
      const int64_t scaled = std::get<int64_t>(value);
      if (scaled == 0)
        return;
      Name(property, prefix);
      FWriter.WriteCurrency(scaled);
      return;
    }
    case TPropertyKind::pkFloat:
    case TPropertyKind::pkSingle:
    case TPropertyKind::pkDateTime: {
      const long double number = std::get<long double>(value);
      if (number == 0)
        return;
      Name(property, prefix);
      if (property.Kind == TPropertyKind::pkFloat)
        FWriter.WriteExtended(number);
      else if (property.Kind == TPropertyKind::pkSingle)
        FWriter.WriteSingle(float(number));
      else
        FWriter.WriteDate(double(number));
      return;
    }
    case TPropertyKind::pkString:
    case TPropertyKind::pkWideString:
    case TPropertyKind::pkMethod: {
      const std::string &text = std::get<std::string>(value);
      if (text.empty())
        return;
      Name(property, prefix);
      if (property.Kind == TPropertyKind::pkString)
        FWriter.WriteString(text);
      else if (property.Kind == TPropertyKind::pkWideString)
        FWriter.WriteWideString(text);
      else {
        // A handler is written as an identifier, not as a text, because ReadIdent reads it back
        // and refuses the text kinds.
        FWriter.WriteKind(TValueKind::vaIdent);
        FWriter.WriteShortString(text);
      }
      return;
    }
    case TPropertyKind::pkComponent: {
      auto *target = dynamic_cast<TComponent *>(std::get<TPersistent *>(value));
      if (!target)
        return;
      Name(property, prefix);
      FWriter.WriteKind(TValueKind::vaIdent);
      FWriter.WriteShortString(ReferenceName(FRoot, target));
      return;
    }
    case TPropertyKind::pkClass: {
      TPersistent *object = std::get<TPersistent *>(value);
      if (!object)
        return;
      // A collection holds a varying number of items, which dotted names could not tell apart, so
      // it is written as one value under its own name.
      if (auto *collection = dynamic_cast<TCollection *>(object)) {
        Name(property, prefix);
        WriteCollection(*collection);
        return;
      }
      // The sub-object writes no entry of its own. A Size inside a Font becomes "Font.Size", and a
      // deeper object adds its name and another dot.
      WriteProperties(*object, prefix + property.Name + ".");
      return;
    }
    }
  }

  TBinaryWriter &FWriter;
  TComponent &FRoot;
};

// A reference read by name and waiting for its target. Instance is the object whose property gets
// set, which may be a sub-object; Owner is the component being read at that point, or nullptr
// inside a collection item. Instance and Property must stay valid until ResolveFixups has run.
struct TFixup {
  TComponent *Owner;
  TPersistent *Instance;
  const TPropertyInfo *Property;
  std::string Name;
};

// The filer handed to DefineProperties when reading. The object offers all the properties it
// defines, and only the first whose name matches is read; the others are passed over. When Handled
// stays false nothing has been taken from the stream, so another filer can still try the same
// value. It keeps only a view of the name, so the string must outlive it.
class TReaderFiler : public TFiler {
public:
  TReaderFiler(TBinaryReader &reader, std::string_view name) : FReader(reader), FName(name) {}
  bool Handled() const { return FHandled; }
  void DefineProperty(const std::string &name, const std::function<void(TBinaryReader &)> &read,
                      const std::function<void(TBinaryWriter &)> &, bool) override {
    if (FHandled || !read || !rtl::SameText(name, FName))
      return;
    read(FReader);
    FHandled = true;
  }
  void DefineBinaryProperty(const std::string &name, const std::function<void(rtl::TStream &)> &read,
                            const std::function<void(rtl::TStream &)> &, bool) override {
    if (FHandled || !read || !rtl::SameText(name, FName))
      return;
    if (FReader.ReadKindByte() != uint8_t(TValueKind::vaBinary))
      throw rtl::EReadError(msg::InvalidPropertyValue);
    rtl::TStringStream data(FReader.ReadLongString());
    read(data);
    FHandled = true;
  }

private:
  TBinaryReader &FReader;
  std::string_view FName;
  bool FHandled = false;
};

class TComponentReader {
public:
  TComponentReader(TBinaryReader &reader, TComponent &root) : FReader(reader), FRoot(root) {}

  // The root goes into FRead ahead of its children, so Loaded runs in the order of reading, a
  // parent before the children read into it. An empty name in the stream leaves the root's name as
  // it was. ResolveFixups runs before the first Loaded, which can therefore already use the
  // references.
  void ReadRoot() {
    uint8_t flags;
    int64_t position;
    FReader.ReadPrefix(flags, position);
    FReader.ReadShortString(); // the class: the root is read into as it is
    const std::string name = FReader.ReadShortString();
    FRoot.SetLoading(true);
    FRead.push_back(&FRoot);
    if (!name.empty())
      FRoot.SetName(name);
    ReadBody(FRoot);
    ResolveFixups();
    // A component's Loaded may free components read after it (a widget
    // replaces its parts by its design's): those are passed over.
    std::vector<TComponentRef<TComponent>> read;
    // All weak references are made before the first Loaded runs, while every pointer in FRead is
    // still good; making them one by one in the calling loop would touch components already freed.
    read.reserve(FRead.size());
    for (TComponent *component : FRead)
      read.emplace_back(component);
    for (const TComponentRef<TComponent> &component : read)
      if (TComponent *live = component.Get())
        live->Loaded();
  }

  void ReadCollectionItems(TCollection &collection) {
    if (FReader.ReadKindByte() != uint8_t(TValueKind::vaCollection))
      throw rtl::EReadError(msg::InvalidPropertyValue);
    // The items read replace those present rather than adding to them. The kind has been checked
    // by now, so a value of another kind leaves the collection untouched.
    collection.Clear();
    while (!FReader.EndOfList()) {
      // The kind is only peeked at, because ReadInteger reads its own kind byte and the check
      // below needs vaList still in place.
      if (FReader.PeekKindByte() != uint8_t(TValueKind::vaList))
        FReader.ReadInteger(); // the item's order, which only inherited forms use
      if (FReader.ReadKindByte() != uint8_t(TValueKind::vaList))
        throw rtl::EReadError(msg::InvalidPropertyValue);
      TCollectionItem *item = collection.Add();
      while (!FReader.EndOfList())
        ReadProperty(*item, FReader.ReadShortString(), nullptr);
      FReader.ReadListEnd();
    }
    FReader.ReadListEnd();
  }

  void ReadObjectProperties(TPersistent &instance) {
    while (!FReader.EndOfList())
      ReadProperty(instance, FReader.ReadShortString(), nullptr);
    FReader.ReadListEnd();
  }

private:
  // Mirrors WriteObject: properties up to the first list end, children up to the second. The class
  // and name have been read by the caller, which also decides whether the component is new or
  // already there.
  void ReadBody(TComponent &component) {
    while (!FReader.EndOfList())
      ReadProperty(component, FReader.ReadShortString(), &component);
    FReader.ReadListEnd();
    while (!FReader.EndOfList())
      ReadChild(component);
    FReader.ReadListEnd();
  }

  void ReadChild(TComponent &parent) {
    const TNestingGuard guard(FDepth);
    uint8_t flags;
    int64_t position;
    FReader.ReadPrefix(flags, position);
    const std::string className = FReader.ReadShortString();
    const std::string name = FReader.ReadShortString();
    const TClassInfo *cls = TClassRegistry::Instance().FindClass(className);
    if (!cls)
      throw rtl::EReadError(rtl::Format(msg::ClassNotFound, className.c_str()));
    TComponent *existing = parent.FindComponent(name);
    // A component the parent already owns under this name and with exactly this class is filled in
    // rather than made again. With another class a new one is made beside it. An empty name finds
    // nothing, so a nameless child is always created.
    if (existing && existing->ClassInfo() == cls) {
      existing->SetLoading(true);
      FRead.push_back(existing);
      ReadBody(*existing);
      return;
    }
    // The child is made with the parent as its owner, and this pointer holds it as well until its
    // body is read. If anything throws before the release, deleting it here also takes it out of
    // the parent's list, so it is freed only once.
    std::unique_ptr<TPersistent> made(cls->Create(&parent));
    auto *child = dynamic_cast<TComponent *>(made.get());
    if (!child)
      throw rtl::EReadError(rtl::Format(msg::ClassNotFound, className.c_str()));
    child->SetLoading(true);
    if (!name.empty())
      child->SetName(name);
    FRead.push_back(child);
    try {
      ReadBody(*child);
    } catch (...) {
      // The half-read child and what it created go; nothing else keeps them.
      std::erase_if(FRead, [child](TComponent *c) {
        for (TComponent *o = c; o; o = o->Owner())
          if (o == child)
            return true;
        return false;
      });
      std::erase_if(FFixups, [child](const TFixup &f) {
        for (TComponent *o = f.Owner; o; o = o->Owner())
          if (o == child)
            return true;
        return false;
      });
      throw;
    }
    // From here on the parent alone keeps the child.
    made.release();
  }

  // Puts the component's name and the property path in front of the message. The owner is nullptr
  // for properties of collection items and of objects read on their own, which leaves the name
  // empty.
  [[noreturn]] void Fail(const TComponent *owner, const std::string &path, const std::string &message) {
    throw rtl::EReadError(rtl::Format(msg::ReadingError, owner ? owner->Name().c_str() : "", ".", path.c_str(),
                                      message.c_str()));
  }

  void ReadProperty(TPersistent &instance, const std::string &path, TComponent *owner) {
    // A dotted name the objects do not take (a sub-object the class no
    // longer has) may still be one the instance defines under the whole
    // name.
    const auto unknown = [&] {
      // The value is still unread at this point, so the instance can take it under the full path.
      // A name without a dot has had its only chance already and fails at once.
      if (path.find('.') != std::string::npos) {
        TReaderFiler whole(FReader, path);
        instance.DefineProperties(whole);
        if (whole.Handled())
          return;
      }
      Fail(owner, path, rtl::Format(msg::UnknownProperty, path.c_str()));
    };
    TPersistent *target = &instance;
    size_t start = 0;
    // For "Font.Size" the first pass finds the dot at 4, looks up "Font" and moves target to that
    // object; start becomes 5, no further dot is found, and "Size" is left as the name to set.
    // Every step but the last must be a pkClass property holding an object.
    for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
      const TClassInfo *cls = target->ClassInfo();
      const TPropertyInfo *property = cls ? cls->FindProperty(std::string_view(path).substr(start, dot - start)) : nullptr;
      if (!property || property->Kind != TPropertyKind::pkClass || !std::get<TPersistent *>(property->Get(*target)))
        return unknown();
      target = std::get<TPersistent *>(property->Get(*target));
    }
    const std::string name = path.substr(start);
    const TClassInfo *cls = target->ClassInfo();
    if (const TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr) {
      ReadValue(*target, *property, owner);
      return;
    }
    TReaderFiler filer(FReader, name);
    target->DefineProperties(filer);
    if (!filer.Handled())
      unknown();
  }

  // Accepts any numeric kind for any floating property, so a value stored as an integer or an
  // amount can still be read. A currency value of 125000 comes back as 12.5. The default case
  // leaves the kind byte in place, since ReadInteger reads it itself.
  long double ReadNumber() {
    switch (TValueKind(FReader.PeekKindByte())) {
    case TValueKind::vaExtended:
      FReader.ReadKindByte();
      return FReader.ReadExtended();
    case TValueKind::vaSingle:
      FReader.ReadKindByte();
      return FReader.ReadSingle();
    case TValueKind::vaDate:
      FReader.ReadKindByte();
      return FReader.ReadDouble();
    case TValueKind::vaCurrency:
      FReader.ReadKindByte();
      return static_cast<long double>(FReader.ReadInt64()) / 10000;
    default:
      return static_cast<long double>(FReader.ReadInteger());
    }
  }

  // All text kinds are taken for both string properties, so a property can change between String
  // and WideString and still read its older streams.
  std::string ReadText() {
    switch (TValueKind(FReader.ReadKindByte())) {
    case TValueKind::vaString:
      return FReader.ReadShortString();
    case TValueKind::vaLString:
    case TValueKind::vaUTF8String:
      return FReader.ReadLongString();
    case TValueKind::vaWString:
      return FReader.ReadWideString();
    default:
      throw rtl::EReadError(msg::InvalidPropertyValue);
    }
  }

  // True, False, nil and Null have kinds of their own with no text after them, so their names are
  // supplied here. That lets an enumeration with values of those names be read like any other.
  std::string ReadIdent() {
    switch (TValueKind(FReader.ReadKindByte())) {
    case TValueKind::vaIdent:
      return FReader.ReadShortString();
    case TValueKind::vaFalse:
      return "False";
    case TValueKind::vaTrue:
      return "True";
    case TValueKind::vaNil:
      return "nil";
    case TValueKind::vaNull:
      return "Null";
    default:
      throw rtl::EReadError(msg::InvalidPropertyValue);
    }
  }

  void ReadValue(TPersistent &instance, const TPropertyInfo &property, TComponent *owner) {
    // The property's own reader sees the value with its kind byte unread. When it answers false it
    // must have consumed nothing, as the switch then reads the same value from the start.
    if (property.Read && property.Read(instance, FReader))
      return;
    switch (property.Kind) {
    case TPropertyKind::pkInteger:
    case TPropertyKind::pkInt64:
      property.Set(instance, FReader.ReadInteger());
      return;
    case TPropertyKind::pkBoolean: {
      const uint8_t kind = FReader.PeekKindByte();
      if (kind == uint8_t(TValueKind::vaTrue) || kind == uint8_t(TValueKind::vaFalse)) {
        FReader.ReadKindByte();
        property.Set(instance, int64_t(kind == uint8_t(TValueKind::vaTrue)));
      } else {
        // A Boolean may also come as an integer, where anything but zero is true.
        property.Set(instance, int64_t(FReader.ReadInteger() != 0));
      }
      return;
    }
    case TPropertyKind::pkEnum: {
      const int ordinal = property.Enum->ValueOf(ReadIdent());
      if (ordinal < 0)
        throw rtl::EReadError(msg::InvalidPropertyValue);
      property.Set(instance, int64_t(ordinal));
      return;
    }
    case TPropertyKind::pkSet: {
      if (FReader.ReadKindByte() != uint8_t(TValueKind::vaSet))
        throw rtl::EReadError(msg::InvalidPropertyValue);
      uint64_t bits = 0;
      // The empty string written after the members ends the loop. Members with ordinals 0 and 2
      // give 1, then 1 | 4 = 5. An unknown name, or an ordinal with no bit in 64, is refused
      // before the shift, and the property is set only once the whole list is read.
      for (std::string member = FReader.ReadShortString(); !member.empty(); member = FReader.ReadShortString()) {
        const int ordinal = property.Enum->ValueOf(member);
        if (ordinal < 0 || ordinal >= 64)
          throw rtl::EReadError(msg::InvalidPropertyValue);
        bits |= uint64_t(1) << ordinal;
      }
      property.Set(instance, int64_t(bits));
      return;
    }
    case TPropertyKind::pkCurrency:
      if (FReader.PeekKindByte() == uint8_t(TValueKind::vaCurrency)) {
        FReader.ReadKindByte();
        property.Set(instance, FReader.ReadInt64());
      } else {
        // Other numeric kinds are scaled here and rounded, not cut off: 12.34 times 10000 may fall
        // just short of 123400, and a plain cast would then lose a unit.
        property.Set(instance, int64_t(std::llround(ReadNumber() * 10000)));
      }
      return;
    case TPropertyKind::pkFloat:
    case TPropertyKind::pkSingle:
    case TPropertyKind::pkDateTime:
      property.Set(instance, ReadNumber());
      return;
    case TPropertyKind::pkString:
    case TPropertyKind::pkWideString:
      property.Set(instance, ReadText());
      return;
    case TPropertyKind::pkMethod: {
      std::string handler = ReadIdent();
      // The writer leaves out an event without a handler, but a stream may hold nil for it; the
      // property then gets the empty text that stands for no handler.
      property.Set(instance, handler == "nil" ? std::string() : handler);
      return;
    }
    case TPropertyKind::pkComponent: {
      const std::string name = ReadIdent();
      // Nil needs no target and is set at once. Any other name has to wait, since the component it
      // names may not have been read yet.
      if (name == "nil")
        property.Set(instance, static_cast<TPersistent *>(nullptr));
      else
        FFixups.push_back({owner, &instance, &property, name});
      return;
    }
    case TPropertyKind::pkClass: {
      // Only a collection is read as one value. The properties of other sub-objects arrive under
      // dotted names, which ReadProperty resolves before it gets here.
      auto *collection = dynamic_cast<TCollection *>(std::get<TPersistent *>(property.Get(instance)));
      if (!collection)
        throw rtl::EReadError(msg::InvalidPropertyValue);
      ReadCollectionItems(*collection);
      return;
    }
    }
  }

  // References are names from the root down; the root's own name names it.
  void ResolveFixups() {
    for (const TFixup &fixup : FFixups) {
      TComponent *target = nullptr;
      // The whole name is compared with the root's first, so a component directly below the root
      // that bears the root's name is not reached by it.
      if (rtl::SameText(fixup.Name, FRoot.Name())) {
        target = &FRoot;
      } else {
        target = &FRoot;
        size_t start = 0;
        while (target) {
          const size_t dot = fixup.Name.find('.', start);
          // For "Panel.Edit" the first pass takes "Panel" and sets start to 6; the second finds no
          // dot, so the length is huge and substr cuts it to the rest, "Edit". A part that is not
          // found makes target nullptr, which ends the loop and leads to the error below.
          target = target->FindComponent(std::string_view(fixup.Name).substr(start, dot - start));
          if (dot == std::string::npos)
            break;
          start = dot + 1;
        }
      }
      if (!target)
        throw rtl::EReadError(rtl::Format(msg::UnresolvedReference, fixup.Name.c_str()));
      fixup.Property->Set(*fixup.Instance, static_cast<TPersistent *>(target));
    }
  }

  TBinaryReader &FReader;
  TComponent &FRoot;
  // In order of reading, each parent before its children. A child whose reading fails is taken out
  // of this list and of FFixups before it is freed.
  std::vector<TComponent *> FRead;
  std::vector<TFixup> FFixups;
  int FDepth = 0;
};

} // namespace

void WriteComponent(rtl::TStream &stream, TComponent &root) {
  TBinaryWriter writer(stream);
  writer.WriteSignature();
  TComponentWriter(writer, root).WriteObject(root);
  writer.Flush();
}

// The root must exist already: its class in the stream is read past, not compared. When reading
// throws, the root keeps what was set so far, and neither the references nor Loaded have been
// dealt with unless the error came from those steps.
void ReadComponent(rtl::TStream &stream, TComponent &root) {
  TBinaryReader reader(stream);
  reader.ReadSignature();
  TComponentReader(reader, root).ReadRoot();
}

void ReadCollection(rtl::TStream &stream, TCollection &collection) {
  TBinaryReader reader(stream);
  reader.ReadSignature();
  // The reader needs a root, though reading a collection never touches it; an empty component
  // serves for the length of the call.
  TComponent none;
  TComponentReader(reader, none).ReadCollectionItems(collection);
}

// Writes on the caller's writer with neither signature nor list end. ReadObjectProperties reads up
// to a list end and consumes it, so the caller has to write one after the properties.
void WriteObjectProperties(TBinaryWriter &writer, TPersistent &instance) {
  TComponent none;
  TComponentWriter(writer, none).WriteProperties(instance, "");
}

void ReadObjectProperties(TBinaryReader &reader, TPersistent &instance) {
  TComponent none;
  TComponentReader(reader, none).ReadObjectProperties(instance);
}

} // namespace bravel::component
