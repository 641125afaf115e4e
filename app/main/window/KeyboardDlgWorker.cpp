// The worker's start of the light sources; the pass itself is in
// worker/KeyboardDlgWorkerPass.cpp.
#include "window/KeyboardDlg.h"

void KeyboardDlg::StartAudioLight() {
    if (audioLightStarted.exchange(true)) return;
    OpenConfiguredDevices();
    UpdateConnectionState();
    visualizer.Init();
    visualizer.Start();
    // It renders once the lighting page turns it on.
    visualizer.enabled = false;
}
