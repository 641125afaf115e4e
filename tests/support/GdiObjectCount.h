#pragma once

// The process's live GDI objects. Wine answers GetGuiResources with 0 but
// finds an object from its table index alone, so there the table is counted.
int GdiObjectCount();
