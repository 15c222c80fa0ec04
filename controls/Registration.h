// The control model's classes and enumerations in the reflection registry.
#pragma once

#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"

namespace bravel::controls {

class TBRControl;

// Registers TBRControl, TBRMargins, TBRContainer, TBRWinContainer,
// TBRSplitter, ContainerSplitter and TBRTooltip with the placement, layout
// and split enumerations. Part of start-up; repeating it does nothing.
void RegisterControlClasses();

// Where a control made for an owner lives: the design's root (the first
// owner up the chain that is not a control) owns it, and while the owner is
// being read the control joins it as its design parent before its
// properties are read, as the component reader expects of a child.
void PlaceNewControl(TBRControl &control, component::TComponent *owner);
component::TComponent *DesignRootOf(component::TComponent *owner);

// The factory of a control class for the registry.
template <class T> component::TClassInfo::TFactory ControlFactory() {
  return [](component::TComponent *owner) -> component::TPersistent * {
    auto *control = new T(DesignRootOf(owner));
    PlaceNewControl(*control, owner);
    return control;
  };
}

} // namespace bravel::controls
