/*
 * Answers work area queries through one replaceable source shared by the whole process, at first
 * the system's monitors.
 */
#include "WorkAreas.h"

namespace Pelk {
namespace {

class SystemWorkAreas final : public WorkAreas {
public:
    CRect WorkAreaOf(const CRect& screenRect) const override {
        const RECT rect = screenRect;
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is filled in.
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return CRect(info.rcWork);
        // Falls back to the primary monitor's work area.
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return CRect(work);
    }
};

const SystemWorkAreas g_systemAreas;
const WorkAreas* g_current = &g_systemAreas;

} // namespace

const WorkAreas& WorkAreas::Current() { return *g_current; }

// Keeps just the pointer, so the source must outlive its use here.
void WorkAreas::Replace(const WorkAreas* areas) { g_current = areas ? areas : &g_systemAreas; }

} // namespace Pelk
