#pragma once

#include <windows.h>

#include "CheckBoxLook.h"
#include "MControl.h"
#include "PelkMessages.h"

namespace Pelk {

// The pointer, focus and check steps that check boxes and radio buttons take
// alike on their eight-frame strip: the frame shown, the check, whether a
// press began on the control and whether the space bar acts on it. What a
// click or a new check does beyond that (toggle, or select and reset the
// group) stays with each control. Owned by its control; UI thread only.
class CheckBoxInput {
public:
    explicit CheckBoxInput(MControl& owner) : m_owner(owner) {}
    CheckBoxInput(const CheckBoxInput&) = delete;
    CheckBoxInput& operator=(const CheckBoxInput&) = delete;

    int State() const { return m_state; }
    int Check() const { return m_check; }
    int KeyboardToggle() const { return m_keyboardToggle; }

    // Stores check and frame without a repaint.
    void Store(int check, int state) {
        m_check = check;
        m_state = state;
    }
    // Stores the check and leaves the frame to the caller.
    void SetCheckOnly(int check) { m_check = check; }
    // Stores the check with its enabled resting frame; whether the check
    // changed, so the caller repaints (and does its own work) only then.
    bool Assign(int check);
    // Stores state and repaints when it changed; whether it did.
    bool ShowState(int state);

    // After the base took the focus: the space bar acts while focused.
    int OnFocus(int focus);
    // After the control's enabled flag changed.
    void OnEnabled(int enabled);
    int OnMouseMove(CPoint point);
    int OnLButtonDown(CPoint point);
    // A release inside after a press on the control calls click() (which
    // sets the new check through this object) and reports NOTIFY_CLICKED.
    template <class Click>
    int OnLButtonUp(CPoint point, Click&& click) {
        const int wasPressing = m_pressing;
        m_pressing = 0;
        if (!m_owner.IsEnabled()) return 0;
        int state = CheckBoxLook::Resting(m_check, 1);
        if (m_owner.GetRect().PtInRect(point)) {
            if (wasPressing) {
                click();
                m_owner.SendMessageW(NOTIFY_CLICKED, 0, 0);
            }
            state = CheckBoxLook::Hover(m_check);
        }
        return ShowState(state) ? 1 : 0;
    }
    // Whether a key press is the space bar the control answers to.
    bool IsToggleKey(UINT vk, UINT modifiers) const {
        return m_keyboardToggle && vk == VK_SPACE && modifiers == 0;
    }

private:
    MControl& m_owner;
    int m_state = 0;
    int m_check = 0;
    int m_pressing = 0;
    int m_keyboardToggle = 0;
};

} // namespace Pelk
