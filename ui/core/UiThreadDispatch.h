#pragma once

#include <windows.h>

namespace Pelk {

class PaintManager;

// How deep the calling thread is inside the dispatch of any paint manager,
// and which managers wait for that dispatch to end before they delete the
// controls retired meanwhile. A handler that runs inside another window's
// dispatch (a combo box reporting a pick from its drop-down's window) may
// remove controls of its own window: they must outlive every dispatch on
// this thread, not only their own manager's.
//
// Depth is per thread; the waiting list is process-wide under its own lock,
// so that a manager going away on any thread can leave it.
class UiThreadDispatch {
public:
    UiThreadDispatch() = delete;

    static void Enter();
    // True when the outermost dispatch of the thread has just ended.
    static bool Leave();
    static int Depth();
    // Asks for manager's DeleteRetired once the thread's outermost
    // dispatch ends; once per manager however often it is asked.
    static void DeferUntilOutermost(PaintManager* manager);
    // Runs the deferred deletions of this thread's managers, including
    // those deferred by the deletions themselves.
    static void RunDeferred();
    // A manager that goes before the dispatch ends is not called.
    static void Forget(PaintManager* manager);
};

} // namespace Pelk
