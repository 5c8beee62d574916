// Memory that GDI+ hands out and takes back.
#pragma once

#include <cstddef>

namespace Gdiplus::DllExports {

extern "C" {

// Null before start-up and for an allocation that fails.
void* GdipAlloc(size_t size);
void GdipFree(void* ptr);

}  // extern "C"

}  // namespace Gdiplus::DllExports
