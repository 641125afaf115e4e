#pragma once

// Blocks the calling thread for at least the given time on the steady clock.
// Keyboards need their pause between reports: a plain Sleep may come back a
// little early when the system timer is coarse, which this never does.
void WaitAtLeast(int milliseconds);
