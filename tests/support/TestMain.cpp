// The entry of every test executable: a process-wide set-up like the
// program's own (GDI+, COM and OLE, its own device name), then the tests.
#include <windows.h>
#include <gdiplus.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "Manager.h"
#include "TestEnvironment.h"

namespace TestEnvironment {
void CleanUp();
}

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);

    Pelk::Manager::SetDeviceName(TestEnvironment::DeviceName().c_str());
    Pelk::Manager::SetInstance(GetModuleHandleW(nullptr));

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    OleInitialize(nullptr);

    int result = RUN_ALL_TESTS();

    TestEnvironment::CleanUp();
    OleUninitialize();
    Gdiplus::GdiplusShutdown(token);
    return result;
}
