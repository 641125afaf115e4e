#pragma once

#include <windows.h>

// Points one imported function of a loaded module (its import address table
// entry) at a replacement for as long as the object lives, so a test can
// count or steer the module's calls into the system. The replacement usually
// forwards to Original().
class ImportPatch {
public:
    ImportPatch(const wchar_t* module, const char* importedDll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool IsActive() const { return slot_ != nullptr; }
    void* Original() const { return original_; }

private:
    static void write(void** slot, void* value);

    void** slot_ = nullptr;
    void* original_ = nullptr;
};
