#pragma once

// Closes the program's popup windows: the close-behaviour dialog, the custom
// key dialog, a message box (with its Cancel result), the busy dialog and a
// popup menu get WM_CLOSE; a key tip and a combo drop-down are hidden.
void HidePopupWindows();
