/*
 * Asks the system for the count and, when the answer is 0, probes table indexes 1 to 0xFFFF one by
 * one.
 */
#include "GdiObjectCount.h"

#include <windows.h>

int GdiObjectCount() {
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0) return static_cast<int>(counted);
    int live = 0;
    for (ULONG_PTR index = 1; index < 0x10000; ++index) {
        live += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0 ? 1 : 0;
    }
    return live;
}
