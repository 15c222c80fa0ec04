// The test program's offscreen application.
#include "platform/windowing/tests/OffscreenApplication.h"
