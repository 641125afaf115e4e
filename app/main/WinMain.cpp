// The program's entry point.
#include <windows.h>

#include "KestrelApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return KestrelApp(instance);
}
