#pragma once

#include "CString.h"

// One running program per device name: a named mutex marks the running
// instance, and its main window carries a window property of the same name.

// Creates this process's mutex of that name, initially owned, and keeps it
// open for the life of the process. True when another process already holds
// the name; a mutex that cannot be made at all is no other instance.
bool AnotherInstanceRuns(const CString& deviceName);

// Brings the first top-level window carrying the property to the front,
// also when it is hidden. False when no window carries it.
bool RaiseRunningInstance(const CString& deviceName);
