// The registry of image-effect classes by name: effects are written into
// form files and metafile comments by class name and made again from it.
#pragma once

#include "platform/component/ClassRegistry.h"

#include <map>
#include <string>
#include <vector>

namespace bravel::themes::effects {

class TImageEffect;

// Raised when an effect class cannot be registered for streams (its
// ancestor is not a registered class).
inline constexpr char InvalidComponentRegistration[] = "Invalid component registration";

// Effect classes by name (ignoring case), each also a class of the
// component streaming registry. One per process (ImageEffectFactory());
// filled at start-up by the effect libraries' registration calls. Main
// thread.
class TImageEffectFactory {
public:
  // Adds the class under its name and registers it for streams under the
  // ancestor (a registered class name): a reader of form files can then make
  // it by name. Registering a name again answers the first registration.
  template <class T>
  const component::TClassInfo &RegisterEffect(const std::string &name, const std::string &ancestor,
                                              component::TClassInfo::TFactory factory) {
    if (const component::TClassInfo *known = Find(name))
      return *known;
    const component::TClassInfo *parent = component::TClassRegistry::Instance().FindClass(ancestor);
    CheckAncestor(parent);
    return Add(name, component::TClassRegistry::Instance().Register<T>(name, parent, std::move(factory)));
  }
  // Adds a class the streaming registry already holds.
  const component::TClassInfo &RegisterEffect(const component::TClassInfo &cls) { return Add(cls.Name(), cls); }

  // True and the class when the name is registered.
  bool FindEffectClass(const std::string &name, const component::TClassInfo *&cls) const;
  // A new effect of the named class owned by owner; nullptr for an unknown
  // name.
  TImageEffect *CreateEffect(const std::string &name, component::TComponent *owner) const;
  // The registered names, sorted ignoring case.
  std::vector<std::string> Names() const;

private:
  struct TLess {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  const component::TClassInfo *Find(const std::string &name) const;
  static void CheckAncestor(const component::TClassInfo *parent);
  const component::TClassInfo &Add(const std::string &name, const component::TClassInfo &cls);
  std::map<std::string, const component::TClassInfo *, TLess> FClasses;
};

TImageEffectFactory &ImageEffectFactory();

} // namespace bravel::themes::effects
