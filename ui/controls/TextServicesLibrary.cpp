#include "TextServicesLibrary.h"

#include <string>

namespace Pelk {
namespace {

std::wstring& FileName() {
    static std::wstring name = TextServicesLibrary::kDefaultFile;
    return name;
}

HMODULE LoadFromSystemFolder(const std::wstring& file) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder) + L"\\" + file;
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace

void TextServicesLibrary::SetFileName(const wchar_t* file) {
    FileName() = (file && *file) ? file : kDefaultFile;
}

const wchar_t* TextServicesLibrary::GetFileName() { return FileName().c_str(); }

HMODULE TextServicesLibrary::Load() {
    const std::wstring& file = FileName();
    // A name with a folder in it would escape the system folder.
    if (file.find_first_of(L"\\/:") != std::wstring::npos) return nullptr;
    if (HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    // Systems without the search flags refuse it as an invalid parameter.
    if (::GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    return LoadFromSystemFolder(file);
}

} // namespace Pelk
