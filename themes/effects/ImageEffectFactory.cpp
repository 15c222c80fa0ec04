/*
 * Keeps a map from effect names to class infos, compared without regard to case, and makes effects
 * from it. Registration by class type runs Find, CheckAncestor and Add in turn, while lookup and
 * creation go through Find. The one factory is a function-local static, made on the first call, so
 * registration calls can run during start-up in whatever order.
 */
#include "themes/effects/ImageEffectFactory.h"

#include "themes/effects/ImageEffect.h"

#include "platform/rtl/Exception.h"

#include <cctype>

namespace bravel::themes::effects {

bool TImageEffectFactory::TLess::operator()(const std::string &a, const std::string &b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y)
      return x < y;
  }
  return a.size() < b.size();
}

const component::TClassInfo *TImageEffectFactory::Find(const std::string &name) const {
  const auto it = FClasses.find(name);
  return it == FClasses.end() ? nullptr : it->second;
}

void TImageEffectFactory::CheckAncestor(const component::TClassInfo *parent) {
  if (!parent)
    throw rtl::EComponentError(InvalidComponentRegistration);
}

// Only the address of cls is stored, so the class info must outlive the factory.
const component::TClassInfo &TImageEffectFactory::Add(const std::string &name, const component::TClassInfo &cls) {
  FClasses.emplace(name, &cls);
  return cls;
}

bool TImageEffectFactory::FindEffectClass(const std::string &name, const component::TClassInfo *&cls) const {
  cls = Find(name);
  return cls != nullptr;
}

TImageEffect *TImageEffectFactory::CreateEffect(const std::string &name, component::TComponent *owner) const {
  const component::TClassInfo *cls = Find(name);
  if (!cls)
    return nullptr;
  // The registry can hold classes that are not image effects; such an object is deleted here and
  // the caller gets nullptr.
  component::TPersistent *made = cls->Create(owner);
  auto *effect = dynamic_cast<TImageEffect *>(made);
  if (!effect)
    delete made;
  return effect;
}

std::vector<std::string> TImageEffectFactory::Names() const {
  std::vector<std::string> names;
  for (const auto &entry : FClasses)
    names.push_back(entry.first);
  return names;
}

TImageEffectFactory &ImageEffectFactory() {
  static TImageEffectFactory factory;
  return factory;
}

} // namespace bravel::themes::effects
