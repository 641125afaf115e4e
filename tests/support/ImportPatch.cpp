/*
 * Swaps one pointer in a loaded module's import address table and puts the old one back on
 * destruction. The constructor goes from the PE headers to the import descriptors, picks those of
 * the wanted DLL, and steps through names and address slots in parallel, because the loader has
 * filled the slots with addresses and only the other table still leads to the names. If nothing
 * matches, slot_ stays null and the destructor does nothing.
 */
#include "ImportPatch.h"

namespace {

template <typename T>
T* at(HMODULE module, DWORD offset) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

} // namespace

ImportPatch::ImportPatch(const wchar_t* moduleName, const char* importedDll, const char* function,
                         void* replacement) {
    HMODULE module = GetModuleHandleW(moduleName);
    if (!module) return;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
    auto* nt = at<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* entry = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name; ++entry) {
        if (lstrcmpiA(at<char>(module, entry->Name), importedDll) != 0) continue;
        auto* names = at<IMAGE_THUNK_DATA>(module, entry->OriginalFirstThunk);
        auto* slots = at<IMAGE_THUNK_DATA>(module, entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(names->u1.AddressOfData));
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            slot_ = reinterpret_cast<void**>(&slots->u1.Function);
            original_ = *slot_;
            write(slot_, replacement);
            return;
        }
    }
}

ImportPatch::~ImportPatch() {
    if (slot_) write(slot_, original_);
}

void ImportPatch::write(void** slot, void* value) {
    DWORD previous = 0;
    // Import tables are commonly read-only after loading, so the page is made writable for this
    // one store and then gets its former protection back.
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &previous);
    InterlockedExchangePointer(slot, value);
    VirtualProtect(slot, sizeof(void*), previous, &previous);
}
