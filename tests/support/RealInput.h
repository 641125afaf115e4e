#pragma once

#include <windows.h>

// Input through the system's own queue (SendInput), as a user makes it. The
// cursor really moves: the system tracks mouse leave by where it is.
namespace RealInput {

// Puts the cursor on a screen point and sends a mouse move there.
void MoveTo(POINT screen);
// MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTUP and the like, at the cursor.
void Button(DWORD flag);
// One wheel turn of delta (120 a notch; negative toward the user).
void Wheel(int delta);
void KeyDown(WORD vk);
void KeyUp(WORD vk);
// Presses and releases vk, holding the modifier keys given (0 for none).
void Press(WORD vk, WORD modifier = 0, WORD secondModifier = 0);

} // namespace RealInput
