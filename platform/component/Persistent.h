// TPersistent, the root of every streamable object, the filer through which
// an object adds properties of its own writing, and collections.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/ClassRegistry.h"

namespace bravel::rtl {
class TStream;
}

namespace bravel::component {

class TBinaryReader;
class TBinaryWriter;

// Properties an object writes and reads itself (DefineProperties): a value
// through the stream's primitives, or binary data through a stream.
class TFiler {
public:
  virtual ~TFiler() = default;
  // read gets the reader at the value's kind byte; write writes one value
  // (kind byte included). Nothing is written unless hasData.
  virtual void DefineProperty(const std::string &name, const std::function<void(TBinaryReader &)> &read,
                              const std::function<void(TBinaryWriter &)> &write, bool hasData) = 0;
  // read gets a stream over the data; write writes the data to a stream.
  virtual void DefineBinaryProperty(const std::string &name, const std::function<void(rtl::TStream &)> &read,
                                    const std::function<void(rtl::TStream &)> &write, bool hasData) = 0;
};

// A streamable object: its class in the registry, its own defined
// properties, and the value store of classes declared at run time.
class TPersistent {
public:
  TPersistent() = default;
  TPersistent(const TPersistent &) = delete;
  TPersistent &operator=(const TPersistent &) = delete;
  virtual ~TPersistent() = default;

  const TClassInfo *ClassInfo() const { return TClassRegistry::Instance().ClassOf(*this); }
  const TClassInfo *RuntimeClass() const { return FRuntimeClass; }
  void SetRuntimeClass(const TClassInfo *cls) { FRuntimeClass = cls; }

  virtual void DefineProperties(TFiler &) {}

  // Values of properties declared at run time, by property name.
  TValue StoredValue(const std::string &name, const TValue &defaultValue) const;
  void SetStoredValue(const std::string &name, TValue value) { FStoredValues[name] = std::move(value); }

private:
  const TClassInfo *FRuntimeClass = nullptr;
  std::map<std::string, TValue> FStoredValues;
};

class TCollection;

// One item of a collection; the collection owns it.
class TCollectionItem : public TPersistent {
public:
  TCollection *Collection() const { return FCollection; }
  int Index() const;

private:
  friend class TCollection;
  TCollection *FCollection = nullptr;
};

// An ordered list of items of one registered item class, owned by the object
// that publishes it.
class TCollection : public TPersistent {
public:
  explicit TCollection(const TClassInfo &itemClass) : FItemClass(itemClass) {}

  const TClassInfo &ItemClass() const { return FItemClass; }
  int Count() const { return int(FItems.size()); }
  TCollectionItem *Items(int index) const { return FItems[size_t(index)].get(); }
  TCollectionItem *Add();
  void Clear() { FItems.clear(); }
  void Delete(int index) { FItems.erase(FItems.begin() + index); }

private:
  const TClassInfo &FItemClass;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

} // namespace bravel::component
