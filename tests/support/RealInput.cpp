#include "RealInput.h"

namespace RealInput {
namespace {

void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

} // namespace

void MoveTo(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    // A move of nothing from where the cursor now is: the system makes the
    // mouse-move message of a real device from it.
    SendMouse(MOUSEEVENTF_MOVE);
}

void Button(DWORD flag) { SendMouse(flag); }

void Wheel(int delta) { SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(delta)); }

void KeyDown(WORD vk) { SendKey(vk, false); }

void KeyUp(WORD vk) { SendKey(vk, true); }

void Press(WORD vk, WORD modifier, WORD secondModifier) {
    if (modifier) KeyDown(modifier);
    if (secondModifier) KeyDown(secondModifier);
    KeyDown(vk);
    KeyUp(vk);
    if (secondModifier) KeyUp(secondModifier);
    if (modifier) KeyUp(modifier);
}

} // namespace RealInput
