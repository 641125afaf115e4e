/*
 * Reads a layout's XML by stepping down from device.info through Keyboard to KeyItems and turning
 * each key element into a Key. An element missing on the way returns the table as filled so far,
 * so the size and picture can be set while keys is empty.
 */
#include "LayoutKeyTable.h"

#include <cwchar>
#include <cstdlib>

#include "Manager.h"
#include "XmlDocument.h"

LayoutKeyTable LayoutKeyTable::Read(const wchar_t* layout) {
    LayoutKeyTable table;
    XmlDocument document;
    const std::wstring path =
        std::wstring(Pelk::GetModulePath().GetString()) + L"layouts\\" + layout + L".xml";
    if (!document.Load(path.c_str())) return table;
    if (!document.FindElement(L"device.info") || !document.EnterElement()) return table;
    if (!document.FindElement(L"Keyboard")) return table;
    table.width = std::wcstol(document.GetAttribute(L"width"), nullptr, 10);
    table.height = std::wcstol(document.GetAttribute(L"height"), nullptr, 10);
    table.picture = std::wstring(L"keyboard\\") + document.GetAttribute(L"image").GetString();
    document.EnterElement();
    if (!document.FindElement(L"KeyItems") || !document.EnterElement()) return table;
    while (document.FindElement(L"key")) {
        Key key;
        // Codes are hexadecimal: "1E" gives 30.
        key.code = std::wcstoul(document.GetAttribute(L"code"), nullptr, 16);
        key.name = document.GetAttribute(L"name").GetString();
        key.description = document.GetAttribute(L"desc").GetString();
        int x = 0, y = 0, w = 0, h = 0;
        // The attribute holds left, top, width and height: "10#20#30#40" becomes the rectangle 10,
        // 20, 40, 60. A part that does not parse stays 0.
        swscanf(document.GetAttribute(L"rect"), L"%d#%d#%d#%d", &x, &y, &w, &h);
        key.rect = {x, y, x + w, y + h};
        table.keys.push_back(key);
    }
    return table;
}
