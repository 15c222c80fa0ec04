// Control classes declared by scripts, built at run time: the base's
// properties plus the script's declared ones, each kept in the instance
// and telling the control's script about a change.
#pragma once

#include "platform/script/ScriptEngine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::component {
class TBinaryReader;
class TClassInfo;
class TComponent;
class TPersistent;
} // namespace bravel::component

namespace bravel::controls {

// One declaration the script engine reports: kind 0 a property, 1 an
// event, 2 an event whose handlers run on the server. An event carries its
// type's signature.
struct TDeclaredProperty {
  std::string Name;
  std::string TypeName;
  int32_t Kind = 0;
  bool Hidden = false;
  script::TScriptEventType Event;
};

// Type codes of declared properties (written into designs through
// CustomPropsInfo: append, never renumber).
enum TScriptPropertyType : int32_t {
  sptUnknown = 0,
  sptInteger = 1,
  sptString = 2,
  sptDouble = 3,
  sptBoolean = 4,
  sptColor = 5,
  sptPicture = 6,
  sptDataField = 7,
  sptFont = 8,
  sptStrings = 9,
  sptEvent = 10,
  sptEnumeration = 11,
};

// The code of a type name (ignoring case); 11 for an enumeration the
// script declares (isEnumeration answers), else 0.
int32_t ScriptPropertyTypeCode(const std::string &typeName, bool isEnumeration);
// The bytes a value of the code takes in the instance (0 for a colour,
// which lives in the themed values).
int32_t ScriptPropertySlotSize(int32_t typeCode);

// Past one stored value of the kinds script properties are written in
// (a list's lines and a font's values included); the reader's "Invalid
// property value" for any other kind.
void SkipScriptPropertyValue(component::TBinaryReader &reader);

// One kept property of a built class with its slot.
struct TDynamicProperty {
  std::string Name;
  std::string TypeName;
  int32_t TypeCode = 0;
  int32_t Offset = 0;
  int32_t Size = 0;
  // An event's signature, and whether its handlers run on the server.
  script::TScriptEventType Event;
  bool ServerSide = false;
};

// A built class: what was kept of its declarations, their slots after the
// base's instance data (offset 0), and the instance data it adds.
struct TDynamicClassInfo {
  const component::TClassInfo *Class = nullptr;
  std::vector<TDynamicProperty> Properties;
  int32_t InstanceSize = 0;
  int32_t LiveInstances = 0;
};

// Builds the class: declarations of kind 0 whose type code is not 0 and
// events whose type the script declares (isEventType) are kept in order.
// A name built before (a script registered again) answers the class
// already built. Instances are made by make, given their class. Main
// thread.
using TDynamicInstanceMaker =
    std::function<component::TPersistent *(component::TComponent *owner, const component::TClassInfo &cls)>;
const component::TClassInfo &CreateDynamicClass(const component::TClassInfo &base, const std::string &className,
                                                const std::vector<TDeclaredProperty> &declarations,
                                                const std::vector<std::string> &enumerations,
                                                const std::vector<std::string> &eventTypes,
                                                TDynamicInstanceMaker make);
// Builds a class declared at run time again from new declarations (a
// widget's code changed): a property it had takes its new type, one no
// longer declared is written no more (its name goes to retired, for the
// inspector to hide) and reads as before, new ones are added. The live
// instances stay with the class; a class not built before is built.
TDynamicClassInfo &RebuildDynamicClass(const component::TClassInfo &cls,
                                       const std::vector<TDeclaredProperty> &declarations,
                                       const std::vector<std::string> &enumerations,
                                       const std::vector<std::string> &eventTypes, std::vector<std::string> &retired);
TDynamicClassInfo *FindDynamicClassInfo(const component::TClassInfo &cls);
// The declared event of that name (ignoring case) of the class or of the
// nearest built class it derives from; nullptr when none declares it.
const TDynamicProperty *FindDynamicEvent(const component::TClassInfo &cls, std::string_view name);

// Told, once per class and event, of each built class's event whose
// handlers run on the server: the program's start-up hands them to the
// code designer's registry, which puts their handlers into the server's
// code. Main thread.
using TServerEventRegistration = std::function<void(const std::string &className, const std::string &eventName)>;
void SetServerEventRegistration(TServerEventRegistration registration);
// Forgets a built class; a class with live instances is kept (false), a
// class not built here is left alone (false). Designs that still name it
// read it as its base (the reflection registry keeps the name).
bool FreeDynamicClass(const component::TClassInfo &cls);

} // namespace bravel::controls
