/* The binary interface between the design surface and control adapter
   libraries: the drawing entry point that an adapter's description names
   in "DrawProc". Plain C, so that an adapter can be written in any
   language that builds a Linux shared library.

   The library is loaded with dlopen (RTLD_NOW | RTLD_LOCAL) from its
   adapter's folder below the installation's System/Adapters; the entry
   point is found with dlsym under the name the description gives and is
   called on the main thread only. */
#ifndef BRAVEL_ADAPTER_ABI_H
#define BRAVEL_ADAPTER_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Draws one adapted control into a picture of width x height pixels.
   argb    the first pixel of the top row; each pixel is 0xAARRGGBB
           (not premultiplied). On entry every pixel is 0 (transparent);
           pixels left transparent show the design surface.
   stride  bytes from the start of one row to the start of the next.
   configUtf8  the control's configuration lines ("Name:Type=Value"), each
           ended by CR LF, zero-terminated UTF-8.
   Returns 0 when it drew the control; any other value leaves only the
   placeholder on the surface. It must not keep the pointers after it
   returns. */
typedef int (*TBravelAdapterDrawProc)(uint32_t *argb, int width, int height, int stride, const char *configUtf8);

#ifdef __cplusplus
}
#endif

#endif
