#pragma once

#include <windows.h>

#include "CPoint.h"
#include "PelkApi.h"

namespace Pelk {

class MControl;

// The pointer model of the push buttons: normal (0) and hover (1) follow
// the pointer while the button is enabled and not pressed, a press inside
// makes it pressed (2) and reports NOTIFY_PRESSED, a release goes to hover
// inside (with NOTIFY_CLICKED after a press) or normal outside; disabled is
// 3. A state change asks the owner's parent for a repaint (flag 0).
//
// UI thread only.
class PELK_API PushBehaviour {
public:
    enum class Cursor {
        Unchanged, // the button leaves the cursor alone
        Hand,      // the hand over the button, the arrow beside it
    };
    enum class ClickOrder {
        AfterRepaint,  // the click follows the release's repaint request
        BeforeRepaint, // the click comes first, then the repaint request
    };

    PushBehaviour(MControl& owner, Cursor cursor, ClickOrder order = ClickOrder::AfterRepaint)
        : m_owner(owner), m_cursor(cursor), m_order(order) {}
    PushBehaviour(const PushBehaviour&) = delete;
    PushBehaviour& operator=(const PushBehaviour&) = delete;

    int State() const { return m_state; }
    // Sets the state without a repaint request.
    void SetState(int state) { m_state = state; }

    // The handlers' results: 1 when the state changed, else 0.
    int MouseMove(CPoint point);
    int LButtonDown(CPoint point);
    // clicked receives whether the release reported a click.
    int LButtonUp(CPoint point, bool* clicked = nullptr);
    // After the owner stored a changed enabled flag: 0 or 3, and a repaint.
    void EnabledChanged(int enabled);

private:
    void ShowCursor(bool hand);
    void Repaint();

    MControl& m_owner;
    Cursor m_cursor;
    ClickOrder m_order;
    int m_state = 0;
};

} // namespace Pelk
