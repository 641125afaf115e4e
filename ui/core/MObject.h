#pragma once

#include <windows.h>

#include "CRect.h"
#include "PelkApi.h"

namespace Pelk {

class MControl;

// What a control talks to: its container (a control or a window). A control
// reports a user action through its parent's OnBaseMessage and asks for a
// repaint through its parent's OnControlUpdate.
//
// Threads: OnControlUpdate may be called from any thread (the worker, the
// audio and the multimedia timer threads ask for repaints); OnBaseMessage
// and the rest only on the window's thread.
class PELK_API MObject {
public:
    MObject() = default;
    virtual ~MObject();

    // 1 when GetClassNameW() equals name exactly (case-sensitive); an
    // object without a class name is of no class.
    virtual int IsClass(const wchar_t* name);
    virtual const wchar_t* GetClassNameW() const;
    virtual const wchar_t* GetObjectClass();
    virtual const wchar_t* BaseObjectClassName();
    // A child's notification: its id, a notification code and two values.
    virtual LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
    // A child's repaint request for rect; flag 1 when the child's cached
    // image is stale, 0 when only the window area needs refreshing.
    virtual LRESULT OnControlUpdate(CRect rect, int flag, MControl* control);
};

} // namespace Pelk
