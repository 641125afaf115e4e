#pragma once

#include <functional>

// Runs work on a thread attached to a desktop of this process's own (the
// same thread every time).
// Input injected there (SendInput, keybd_event) changes only that desktop's
// key state and reaches none of the windows of other test processes, and
// windows made there compete with nobody for the system's foreground. The
// X server's input focus is still shared: work that activates windows holds
// DesktopInputLock as well. Blocks until the work returns.
namespace PrivateDesktop {

void Run(const std::function<void()>& work);

// Attaches the calling thread (which must own no window yet) to that desktop.
bool Attach();

// Presses (down) or releases the keys on the calling thread's desktop;
// true when the system took every event.
bool SendKeys(std::initializer_list<unsigned short> virtualKeys, bool down);

} // namespace PrivateDesktop
