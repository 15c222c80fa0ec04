// Serialisable objects and lists, the serializer with the text form of every
// value kind, the registry of serialisable classes and the small text
// helpers the serializers share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace bravel::rtl {
class TStrings;
}

namespace bravel::foundation {

class TSerializable;
class TSerializableList;
class TSerializer;

// Frees a serialisable object the way TSerializable::Free does.
struct TSerializableDeleter {
  void operator()(TSerializable *object) const;
};
template <class T> using TSerializablePtr = std::unique_ptr<T, TSerializableDeleter>;

// The class reference of a serialisable class: its name, its base and, for a
// class with a public default constructor, the way to make an object of it.
// One static instance per class, made by BRAVEL_SERIALIZABLE_CLASS.
class TSerializableClass {
public:
  using TFactory = TSerializable *(*)();

  TSerializableClass(const char *className, const TSerializableClass *parent, TFactory factory)
      : FClassName(className), FParent(parent), FFactory(factory) {}
  TSerializableClass(const TSerializableClass &) = delete;
  TSerializableClass &operator=(const TSerializableClass &) = delete;

  const char *ClassName() const { return FClassName; }
  const TSerializableClass *Parent() const { return FParent; }
  // True for this class and for every class that descends from ancestor.
  bool InheritsFrom(const TSerializableClass &ancestor) const;
  bool CanCreate() const { return FFactory != nullptr; }
  // A new object of the class with its Initialize run. The class must be
  // creatable (CanCreate).
  TSerializablePtr<TSerializable> Create() const;

private:
  const char *FClassName;
  const TSerializableClass *FParent;
  TFactory FFactory;
};

template <class T> TSerializableClass::TFactory SerializableFactory() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    return []() -> TSerializable * { return new T(); };
  else
    return nullptr;
}

// Put at the top of the body of every serialisable class, with its base:
// gives the class its class reference and its ClassType.
#define BRAVEL_SERIALIZABLE_CLASS(Name, Base)                                                    \
public:                                                                                          \
  static const ::bravel::foundation::TSerializableClass &StaticClass() {                         \
    static const ::bravel::foundation::TSerializableClass info(                                  \
        #Name, &Base::StaticClass(), ::bravel::foundation::SerializableFactory<Name>());        \
    return info;                                                                                 \
  }                                                                                              \
  const ::bravel::foundation::TSerializableClass &ClassType() const override {                  \
    return StaticClass();                                                                        \
  }                                                                                              \
                                                                                                 \
private:

// An object that writes and reads its own properties through a serializer.
//
// Objects that need Initialize are made with Create<T>(...) or through a
// class reference, and released with Free (or a TSerializablePtr), so that
// Initialize and Finalize run; a plain delete runs the destructors and the
// destroy notification only. One thread at a time.
class TSerializable {
public:
  using TDestroyNotify = std::function<void(TSerializable *object)>;

  TSerializable() = default;
  TSerializable(const TSerializable &) = delete;
  TSerializable &operator=(const TSerializable &) = delete;
  virtual ~TSerializable();

  static const TSerializableClass &StaticClass();
  virtual const TSerializableClass &ClassType() const { return StaticClass(); }

  // new T(args...), then Initialize.
  template <class T, class... TArgs> static TSerializablePtr<T> Create(TArgs &&...args) {
    TSerializablePtr<T> object(new T(std::forward<TArgs>(args)...));
    object->Initialize();
    return object;
  }
  // Finalize, the destroy notification, then delete. Null is allowed.
  static void Free(TSerializable *object);

  // Called with the object when it is freed, after Finalize.
  void SetOnDestroy(TDestroyNotify notify) { FOnDestroy = std::move(notify); }

  virtual void Initialize() {}
  virtual void Finalize() {}
  virtual void SaveTo(TSerializer &serializer);
  virtual void LoadFrom(TSerializer &serializer);
  // "XML" followed by the class name.
  virtual std::string TypeName() const;

private:
  void NotifyDestroy();

  TDestroyNotify FOnDestroy;
};

// An ordered list of serialisable objects, owning them or not.
class TSerializableList : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TSerializableList, TSerializable)

public:
  // Item class TSerializable, not owning its items.
  TSerializableList();
  // itemClass may be null: AddNew then makes nothing.
  TSerializableList(const TSerializableClass *itemClass, bool ownsItems);
  ~TSerializableList() override;

  // Frees the items when the list owns them, then empties the list.
  virtual void Clear();
  // A new object of the item class (Initialize run), appended; null when
  // there is no item class or it cannot be created.
  virtual TSerializable *AddNew();
  // The place of the item in the list; null for an index out of range.
  virtual TSerializable **ItemAddress(int index);
  // Removes the item without freeing it.
  virtual void Delete(int index);
  // SaveTo / LoadFrom of the item at index, when there is one there; the name
  // is for descendants whose items save themselves under a name.
  virtual void SaveItem(std::string_view name, int index, TSerializer &serializer);
  virtual void LoadItem(std::string_view name, int index, TSerializer &serializer);

  int Count() const { return int(FItems.size()); }
  // EListError for an index out of range.
  TSerializable *Items(int index) const;
  int Add(TSerializable *item);
  // Frees the items whatever OwnsItems says, then empties the list.
  void ClearOwned();

  const TSerializableClass *ItemClass() const { return FItemClass; }
  bool OwnsItems() const { return FOwnsItems; }

private:
  const TSerializableClass *FItemClass;
  bool FOwnsItems;
  std::vector<TSerializable *> FItems;
};

// The kind handed to DateTimeToText and TextToDateTime.
enum class TDateTimeKind { dtkDateTime = 0, dtkDate = 1, dtkTime = 2 };

// The text that stands for an empty value: "NIL" between two bytes 255.
inline constexpr std::string_view SerialNil{"\xFF" "NIL\xFF", 5};

// The writer and reader of serialised values, one operation per value kind.
// In this class the text operations do nothing and the value operations
// turn values into texts and back, through ReadText and WriteText; the XML
// text writers and readers (XMLTextSerializer.h) and the XML element
// (XMLDocument.h, its value operations in XMLElementSerializer.cpp) say
// where the texts go. A value name may carry attribute text after its first
// blank; values are looked up by the part before the blank.
//
// Reading: an empty text leaves the variable as it was (the caller's
// default); a text that does not convert gives 0 (false). Conversions never
// raise. Numbers and dates use "." and fixed formats whatever the locale.
//
// A serializer is made for one save or load and used by one thread.
class TSerializer : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TSerializer, TSerializable)

public:
  TSerializer() = default;

  int IndentLevel() const { return FIndentLevel; }
  void SetIndentLevel(int level) { FIndentLevel = level; }
  // Set by the element writer while it writes the attributes of a typed
  // element, so that the attribute set writes its type attributes.
  bool TypeAttributes() const { return FTypeAttributes; }
  void SetTypeAttributes(bool on) { FTypeAttributes = on; }

  // Text operations.
  // Four blanks per indent level, up to MaxIndentLevel: deeper levels
  // indent no further, so that a deeply nested tree is written in a size
  // that grows with the tree, not with the square of its depth. The view
  // stays valid for the serializer's life.
  static constexpr int MaxIndentLevel = 64;
  virtual std::string_view Indent();
  virtual const std::string &CurrentToken();
  // Appends to the pending output line.
  virtual void Write(std::string_view text);
  // Puts out the pending line followed by text, as one line.
  virtual void WriteLine(std::string_view text);
  virtual const std::string &NextToken();
  virtual std::string ReadSourceLine();
  virtual std::string TokenText();
  // The current source line; true when the source is used up.
  virtual bool SourceLine(std::string &line);
  virtual void OutputLine(std::string_view line);
  virtual void OutputText(std::string_view text);
  virtual void Error(const std::string &message);
  // Puts out the pending line without a line break.
  virtual void Flush();

  // The NIL marker for 0, else the ISO text of the kind; and back (the NIL
  // marker and any failure give 0).
  virtual std::string DateTimeToText(TDateTimeKind kind, rtl::TDateTime value);
  virtual rtl::TDateTime TextToDateTime(std::string_view text, TDateTimeKind kind);

  // Value operations.
  virtual bool HasValue(std::string_view name);
  virtual std::string ReadText(std::string_view name);
  virtual void WriteText(std::string_view name, std::string_view text);
  virtual void ReadInteger(std::string_view name, int32_t &value);
  virtual void WriteInteger(std::string_view name, int32_t value);
  // Booleans are bytes: 0 false, 255 the empty value, anything else true.
  virtual void ReadBoolean(std::string_view name, uint8_t &value);
  virtual void WriteBoolean(std::string_view name, uint8_t value);
  virtual void ReadSingle(std::string_view name, float &value);
  virtual void WriteSingle(std::string_view name, float value);
  virtual void ReadDouble(std::string_view name, double &value);
  virtual void WriteDouble(std::string_view name, double value);
  virtual void ReadDateTime(std::string_view name, rtl::TDateTime &value);
  virtual void WriteDateTime(std::string_view name, rtl::TDateTime value);
  virtual void ReadDate(std::string_view name, rtl::TDateTime &value);
  virtual void WriteDate(std::string_view name, rtl::TDateTime value);
  virtual void ReadTime(std::string_view name, rtl::TDateTime &value);
  virtual void WriteTime(std::string_view name, rtl::TDateTime value);
  // The ordinal is a byte; names are the value names joined by "|".
  virtual void ReadEnumeration(std::string_view name, uint8_t &ordinal, std::string_view names);
  virtual void WriteEnumeration(std::string_view name, uint8_t ordinal, std::string_view names);
  virtual void ReadInt64(std::string_view name, int64_t &value);
  virtual void WriteInt64(std::string_view name, int64_t value);
  // Currency: a 64-bit count of ten-thousandths.
  virtual void ReadCurrency(std::string_view name, int64_t &value);
  virtual void WriteCurrency(std::string_view name, int64_t value);

  // Objects and lists; nothing here.
  virtual void ReadObject(std::string_view name, TSerializable &object);
  virtual void WriteObject(std::string_view name, TSerializable *object);
  virtual TSerializablePtr<TSerializable> ReadNewObject(std::string_view name,
                                                        const TSerializableClass &defaultClass);
  virtual void WriteTypedObject(std::string_view name, TSerializable *object);
  virtual void WriteList(std::string_view name, TSerializableList &list);
  virtual void ReadList(std::string_view name, TSerializableList &list);
  virtual void ReadSerializableList(std::string_view name, TSerializableList &list);
  virtual void WriteSerializableList(std::string_view name, TSerializableList &list);
  virtual void ReadTypedList(std::string_view name, TSerializableList &list);
  virtual void WriteTypedList(std::string_view name, TSerializableList &list);
  virtual void ReadStrings(std::string_view name, rtl::TStrings &strings);
  virtual void WriteStrings(std::string_view name, const rtl::TStrings &strings);
  virtual void WriteNestedStrings(std::string_view name, const rtl::TStrings &strings);
  virtual void ReadNestedStrings(std::string_view name, rtl::TStrings &strings);

private:
  int FIndentLevel = 0;
  bool FTypeAttributes = false;
};

// Registry of serialisable classes by type name. Registrations are made
// during start-up and read afterwards; lookups take the first match.
void RegisterSerializable(std::string_view typeName, const TSerializableClass &serializableClass);
// The class registered under typeName (exact case) when it is defaultClass or
// descends from it; otherwise defaultClass.
const TSerializableClass &FindSerializableClass(std::string_view typeName,
                                                const TSerializableClass &defaultClass);
// The type name registered for exactly the object's class; empty for null
// or an unregistered class.
std::string SerializableClassName(const TSerializable *object);

// Text helpers of the serializers.
// The part before the first c; text keeps the part after it (without c the
// whole text is given and text becomes empty).
std::string SplitAt(std::string &text, char c);
std::string_view TextBefore(std::string_view text, char c);
std::string SplitAtBlank(std::string &text);
std::string_view TextBeforeBlank(std::string_view text);
// True for "true" or "1" exactly.
bool TextToBoolean(std::string_view text);
std::string BooleanToText(bool value);
std::string Int64ToText(int64_t value);
// The leading number of the text: blanks, a sign, then hexadecimal digits
// after "$", "x" or "0x" (either case) or decimal digits, up to the first
// character that does not belong or where the value would overflow; 0 when
// there is no digit.
int64_t TextToInt64(std::string_view text);
std::string Blanks(int count);
// The type text cut at its first blank, then the part after its first ":".
std::string_view TypeLocalName(std::string_view typeText);
// The part before the first ":" (the whole text when none).
std::string_view TypePrefix(std::string_view typeText);
// The part after the first ":" when that is not empty, else the part before.
std::string_view NameAfterColon(std::string_view text);

// ISO texts: yyyy-mm-ddThh:nn:ss.zzzZ, yyyy-mm-dd and hh:nn:ss.zzzZ. The
// zero date-time and date give an empty text; the "Z" is a letter, no
// conversion to universal time. Reading gives 0 for an empty text or any
// failure.
std::string DateTimeToISOText(rtl::TDateTime value);
std::string DateToISOText(rtl::TDateTime value);
std::string TimeToISOText(rtl::TDateTime value);
rtl::TDateTime ISOTextToDateTime(std::string_view text);
rtl::TDateTime ISOTextToDate(std::string_view text);
rtl::TDateTime ISOTextToTime(std::string_view text);

} // namespace bravel::foundation
