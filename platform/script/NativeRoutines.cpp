#include "platform/script/NativeRoutines.h"

#include "platform/script/Messages.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <deque>

#include <dlfcn.h>
#include <ffi.h>
#include <link.h>

namespace bravel::script {

namespace {

// The one list of the types external routines take: Boolean and Byte go
// as uint8_t, Integer and Longint as int32_t.
constexpr struct {
  const char *Name;
  TNativeType Type;
} NativeTypes[] = {
    {"Integer", TNativeType::ntInteger}, {"Longint", TNativeType::ntInteger}, {"Word", TNativeType::ntWord},
    {"Byte", TNativeType::ntByte},       {"Boolean", TNativeType::ntBoolean}, {"Double", TNativeType::ntDouble},
    {"string", TNativeType::ntString},   {"WideString", TNativeType::ntWideString},
};

ffi_type *FfiType(TNativeType type) {
  switch (type) {
  case TNativeType::ntNone:
    return &ffi_type_void;
  case TNativeType::ntInteger:
    return &ffi_type_sint32;
  case TNativeType::ntWord:
    return &ffi_type_uint16;
  case TNativeType::ntByte:
  case TNativeType::ntBoolean:
    return &ffi_type_uint8;
  case TNativeType::ntDouble:
    return &ffi_type_double;
  case TNativeType::ntString:
  case TNativeType::ntWideString:
    return &ffi_type_pointer;
  }
  return &ffi_type_void;
}

double NumberOf(const TScriptValue &value) {
  if (const auto *number = std::get_if<double>(&value))
    return *number;
  if (const auto *flag = std::get_if<bool>(&value))
    return *flag ? 1 : 0;
  return 0;
}

// A script number as the integer the routine takes: truncated, and
// wrapped into the type's range as a Pascal conversion does.
int64_t IntegerOf(const TScriptValue &value) {
  const double number = NumberOf(value);
  if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
    return 0;
  return int64_t(std::trunc(number));
}

std::string TextOf(const TScriptValue &value) {
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  return {};
}

// One argument's storage, as libffi reads it through its address.
union TArgument {
  int32_t Integer;
  uint16_t Word;
  uint8_t Byte;
  double Real;
  const void *Pointer;
};

// What libffi writes a result into: integral results are widened to a
// whole register.
union TResult {
  ffi_arg Integer;
  double Real;
  const void *Pointer;
};

} // namespace

std::string FillInMessage(const char *text, std::initializer_list<std::string> values) {
  std::string result(text);
  size_t from = 0;
  for (const std::string &value : values) {
    const size_t at = result.find("%s", from);
    if (at == std::string::npos)
      break;
    result.replace(at, 2, value);
    from = at + value.size();
  }
  return result;
}

bool NativeTypeOf(std::string_view typeName, TNativeType &type) {
  for (const auto &known : NativeTypes)
    if (rtl::SameText(std::string(typeName), known.Name)) {
      type = known.Type;
      return true;
    }
  return false;
}

std::string NativeTypeNames() {
  std::string names;
  for (const auto &known : NativeTypes)
    names += (names.empty() ? "" : ", ") + std::string(known.Name);
  return names;
}

TNativeLibrary::~TNativeLibrary() {
  if (FHandle)
    dlclose(FHandle);
}

void *TNativeLibrary::Find(const std::string &routine) {
  if (FPath.empty())
    throw rtl::Exception(FillInMessage(msg::ExternalNoLibrary, {routine}));
  if (!FHandle) {
    // Only this file, by its full path: dlopen would look a bare name up
    // in the system's folders, and a relative one in the current folder.
    if (FPath.front() != '/')
      throw rtl::Exception(FillInMessage(msg::ExternalLibraryUnloadable, {routine, FPath, "not a full path"}));
    FHandle = dlopen(FPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
      const char *why = dlerror();
      throw rtl::Exception(FillInMessage(msg::ExternalLibraryUnloadable, {routine, FPath, why ? why : ""}));
    }
  }
  dlerror();
  void *address = dlsym(FHandle, routine.c_str());
  // dlsym also searches the libraries this one depends on: a routine
  // counts only when the library itself defines it.
  link_map *map = nullptr;
  Dl_info info{};
  if (!address || dlinfo(FHandle, RTLD_DI_LINKMAP, &map) != 0 || !map || dladdr(address, &info) == 0 ||
      !info.dli_fname || !map->l_name || std::strcmp(info.dli_fname, map->l_name) != 0)
    throw rtl::Exception(FillInMessage(msg::ExternalMissing, {routine, FPath}));
  return address;
}

TScriptValue CallNative(void *address, const TNativeRoutine &routine, const std::vector<TScriptValue> &arguments) {
  const size_t count = routine.Parameters.size();
  std::vector<ffi_type *> types(count);
  std::vector<TArgument> values(count);
  std::vector<void *> pointers(count);
  // The texts live until the call returns; a deque keeps their places.
  std::deque<std::string> texts;
  std::deque<std::u16string> wideTexts;
  for (size_t i = 0; i < count; ++i) {
    const TNativeType type = routine.Parameters[i];
    const TScriptValue argument = i < arguments.size() ? arguments[i] : TScriptValue();
    types[i] = FfiType(type);
    TArgument &value = values[i];
    switch (type) {
    case TNativeType::ntNone:
      break;
    case TNativeType::ntInteger:
      value.Integer = int32_t(uint32_t(uint64_t(IntegerOf(argument))));
      break;
    case TNativeType::ntWord:
      value.Word = uint16_t(uint64_t(IntegerOf(argument)));
      break;
    case TNativeType::ntByte:
      value.Byte = uint8_t(uint64_t(IntegerOf(argument)));
      break;
    case TNativeType::ntBoolean:
      value.Byte = NumberOf(argument) != 0 ? 1 : 0;
      break;
    case TNativeType::ntDouble:
      value.Real = NumberOf(argument);
      break;
    case TNativeType::ntString:
      value.Pointer = texts.emplace_back(TextOf(argument)).c_str();
      break;
    case TNativeType::ntWideString:
      value.Pointer = wideTexts.emplace_back(QString::fromStdString(TextOf(argument)).toStdU16String()).c_str();
      break;
    }
    pointers[i] = &value;
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(count), FfiType(routine.Result), types.data()) != FFI_OK)
    throw rtl::Exception(FillInMessage(msg::ExternalCallUnprepared, {routine.Name}));
  TResult result{};
  ffi_call(&cif, FFI_FN(address), &result, pointers.data());
  switch (routine.Result) {
  case TNativeType::ntNone:
    return {};
  case TNativeType::ntInteger:
    return double(int32_t(uint32_t(result.Integer)));
  case TNativeType::ntWord:
    return double(uint16_t(result.Integer));
  case TNativeType::ntByte:
    return double(uint8_t(result.Integer));
  case TNativeType::ntBoolean:
    return uint8_t(result.Integer) != 0;
  case TNativeType::ntDouble:
    return result.Real;
  case TNativeType::ntString:
    return result.Pointer ? std::string(static_cast<const char *>(result.Pointer)) : std::string();
  case TNativeType::ntWideString:
    return result.Pointer ? QString::fromUtf16(static_cast<const char16_t *>(result.Pointer)).toStdString()
                          : std::string();
  }
  return {};
}

} // namespace bravel::script
