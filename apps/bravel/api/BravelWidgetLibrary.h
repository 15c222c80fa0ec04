/* The routines a widget's native library offers the widget's code, in plain
   C. A widget of a package installed in the project names its library in
   its Register routine, RegisterWidgetDll('libgauge.so'): the file of that
   name in the package's "Dll" folder, and no other. A routine of the
   widget's code declared in the unit's implementation with the word
   "external",

     function Scale(Value: Integer; const Name: string): Double; external;

   calls the function of the same name (as the declaration writes it,
   case counting) that the library itself defines and exports (one of the
   libraries it uses does not count), with the C calling convention. The
   declaration's types are:

     Integer, Longint   int32_t
     Word               uint16_t
     Byte               uint8_t
     Boolean            uint8_t, 0 or 1
     Double             double
     string             const char *, UTF-8, NUL-terminated
     WideString         const char16_t *, UTF-16, NUL-terminated

   and a procedure returns void. Parameters are passed by value or const;
   a var or out parameter, or any other type, is refused when the code
   compiles. A text handed to the library lives only during the call. A
   text the library returns is copied as soon as the routine returns and
   never freed: it must stay valid until then (a static buffer will do);
   NULL is the empty text. The library is loaded when the code first calls
   one of its routines. Main thread only. */
#ifndef BRAVEL_WIDGET_LIBRARY_H
#define BRAVEL_WIDGET_LIBRARY_H

#include <stdint.h>

#ifdef __cplusplus
#define BRAVEL_WIDGET_ROUTINE extern "C" __attribute__((visibility("default")))
#else
#include <uchar.h>
#define BRAVEL_WIDGET_ROUTINE __attribute__((visibility("default")))
#endif

#endif
