#include "compiler/binder/ProgrammeBinder.h"

namespace bravel::compiler::binder {

TProgrammeBinder::TProgrammeBinder(model::TProgramme *programme) : FProgramme(programme) {}

TProgrammeBinder::~TProgrammeBinder() = default;

void TProgrammeBinder::CollectUnits() { FUnits.clear(); }

void TProgrammeBinder::ResetCachedTypes() {}

void TProgrammeBinder::Bind(bool silent) { (void)silent; }

void TProgrammeBinder::ValidateUnits() {}

void TProgrammeBinder::UpdateEditors(const std::vector<model::TUnit *> &units) { (void)units; }

} // namespace bravel::compiler::binder
