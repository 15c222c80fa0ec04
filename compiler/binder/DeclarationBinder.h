// The binder of single references: gives one reference part its
// declaration by the part's form, searching the scopes in a fixed order.
#pragma once

#include <cstdint>

namespace bravel::compiler::model {
class TReference;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

// Binding modes, a bit set.
inline constexpr uint8_t bmUsedUnits = 1;   // the units the reference's unit uses
inline constexpr uint8_t bmLocalScopes = 2; // the scopes of the reference's own unit
inline constexpr uint8_t bmAll = bmUsedUnits | bmLocalScopes;

// Binds one part; report decides whether a failure is reported. Answers
// whether the part is now resolved. Never raises.
bool BindReference(model::TReference *reference, uint8_t mode, bool report);

} // namespace bravel::compiler::binder
