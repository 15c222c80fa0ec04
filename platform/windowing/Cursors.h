// The screen's cursor table: cursors by number, which windows pick by
// number as the class library's screen object lets them.
#pragma once

#include <QCursor>

namespace bravel::windowing {

// Main thread. Registering a number again replaces its cursor.
void SetScreenCursor(int id, const QCursor &cursor);
bool HasScreenCursor(int id);
// The cursor of that number; the arrow when none is registered.
QCursor ScreenCursor(int id);

} // namespace bravel::windowing
