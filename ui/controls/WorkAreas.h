#pragma once

#include <windows.h>

#include "CRect.h"
#include "PelkApi.h"

namespace Pelk {

// Where popups may go: the work area (the desktop less the task bar) of the
// monitor that holds a rectangle. The system's monitors answer unless
// another source was put in place, as a test does for monitors that its
// machine lacks.
//
// Threads: the window's thread; Replace while no popup is being placed.
class PELK_API WorkAreas {
public:
    virtual ~WorkAreas() = default;

    // The work area of the monitor with the largest share of screenRect,
    // or of the nearest monitor when none holds any of it.
    virtual CRect WorkAreaOf(const CRect& screenRect) const = 0;

    static const WorkAreas& Current();
    // Null restores the system's monitors; the caller keeps ownership.
    static void Replace(const WorkAreas* areas);
};

} // namespace Pelk
