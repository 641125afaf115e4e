// Notifications that controls raise on other threads (the multimedia tick),
// carried to the window's thread so that parents only ever hear from it.
#include <windows.h>

#include "MControl.h"
#include "PaintManager.h"

namespace Pelk {

UINT PaintManager::PostedNotifyMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"Pelk.PostedControlNotify");
    return message;
}

int PaintManager::PostNotify(MControl* control, UINT code, WPARAM wParam, LPARAM lParam) {
    if (!control || !HasWindow()) return 0;
    {
        CriticalSection::Guard guard(m_notifyLock);
        m_postedNotifies.push_back({control, code, wParam, lParam});
    }
    // One message may find several queued, or none when an earlier one took
    // them all: the queue, not the message, holds the order.
    return ::PostMessageW(m_paintWnd, PostedNotifyMessage(), 0, 0) ? 1 : 0;
}

void PaintManager::DeliverPostedNotifies() {
    // One at a time: a parent's handler may remove a control whose
    // notifications are still queued, and ForgetControl drops those.
    for (;;) {
        PostedNotify notify{};
        {
            CriticalSection::Guard guard(m_notifyLock);
            if (m_postedNotifies.empty()) return;
            notify = m_postedNotifies.front();
            m_postedNotifies.erase(m_postedNotifies.begin());
        }
        notify.control->SendMessageW(notify.code, notify.wParam, notify.lParam);
    }
}

} // namespace Pelk
