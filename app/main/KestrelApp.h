#pragma once

#include <windows.h>

// The whole program: one running copy per device name, the process-wide
// set-up, the main window and the teardown after it. Kestrel.exe's entry only
// calls this; the end-to-end tests' build of the program puts its stand-ins
// behind the program's device interfaces first and then calls it too.
// Returns the process exit code.
int KestrelApp(HINSTANCE instance);
