#pragma once

#include <functional>

// Runs work on a fresh thread attached to a desktop of this process's own.
// Input injected there (SendInput, keybd_event) changes only that desktop's
// key state and reaches none of the windows of other test processes sharing
// the X display, and windows made there compete with nobody for the
// foreground. Blocks until the work returns.
namespace PrivateDesktop {

void Run(const std::function<void()>& work);

// Attaches the calling thread (which must own no window yet) to that desktop.
bool Attach();

// Presses (down) or releases the keys on the calling thread's desktop;
// true when the system took every event.
bool SendKeys(std::initializer_list<unsigned short> virtualKeys, bool down);

} // namespace PrivateDesktop
