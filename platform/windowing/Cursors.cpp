// The screen's cursor table.
#include "platform/windowing/Cursors.h"

#include <map>

namespace bravel::windowing {

namespace {

// Keeps cursors by number in one map, built on first use as a function static, and looks them up
// with find so that a miss adds no entry.
std::map<int, QCursor> &CursorTable() {
  static std::map<int, QCursor> table;
  return table;
}

} // namespace

void SetScreenCursor(int id, const QCursor &cursor) { CursorTable()[id] = cursor; }

bool HasScreenCursor(int id) { return CursorTable().count(id) != 0; }

QCursor ScreenCursor(int id) {
  const auto found = CursorTable().find(id);
  return found == CursorTable().end() ? QCursor(Qt::ArrowCursor) : found->second;
}

} // namespace bravel::windowing
