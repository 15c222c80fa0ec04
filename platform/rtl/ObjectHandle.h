// TObjectHandle: an object of a layer above, held by a layer below that only
// keeps it, compares it and hands it back.
#pragma once

#include <cstddef>
#include <type_traits>

namespace bravel::rtl {

// Knows the type it was made with: As answers the object only for that type
// (const and volatile aside), so the layer above gets back what it put in
// without a cast, and a handle made of another type reads nullptr.
// Compares by object and type.
class TObjectHandle {
public:
  TObjectHandle() = default;
  TObjectHandle(std::nullptr_t) {}
  template <typename T>
  TObjectHandle(T *object)
      : FObject(object ? const_cast<void *>(static_cast<const volatile void *>(object)) : nullptr),
        FType(object ? &TypeTag<std::remove_cv_t<T>> : nullptr) {}

  template <typename T> T *As() const {
    return FType == &TypeTag<std::remove_cv_t<T>> ? static_cast<T *>(FObject) : nullptr;
  }
  explicit operator bool() const { return FObject != nullptr; }
  bool operator==(const TObjectHandle &other) const = default;

private:
  template <typename T> static inline const char TypeTag = 0;
  void *FObject = nullptr;
  const void *FType = nullptr;
};

} // namespace bravel::rtl
