#pragma once

#include <optional>

#include "CString.h"

// Replaces the clipboard's content with the text as CF_UNICODETEXT; an empty
// text leaves the clipboard empty. False when the clipboard could not be
// opened or emptied, or the text not set.
bool SetClipboardText(const CString& text);

// The clipboard's text; nothing when it holds none or cannot be opened.
std::optional<CString> GetClipboardText();

// Types the text into the window that has the keyboard focus: the text goes
// to the clipboard, Ctrl+V is pressed (V held 100 ms) and released, and the
// clipboard then gets back the text it held before (or is left empty when it
// held none). False, with no key pressed, when the clipboard could not be
// set: the target would paste whatever the user had copied.
//
// The text is offered by delayed rendering, so the system asks for it at the
// moment the target reads the clipboard; only then (or when the target has
// not read it within two seconds) is the user's clipboard put back. A read by
// any other process (a clipboard manager that reads every change) gets the
// text too but does not count. Messages of the calling thread are handled
// meanwhile.
bool PasteText(const CString& text);
