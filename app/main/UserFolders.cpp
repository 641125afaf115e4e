#include "UserFolders.h"

#include <windows.h>
#include <shlobj.h>

#include "Manager.h"

CString GetUserDataFolder() {
    wchar_t localAppData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, localAppData);
    CString folder;
    folder.Format(L"%s\\%s Files\\", localAppData, Pelk::Manager::GetDeviceName().GetString());
    return folder;
}

bool CreateFolderTree(const CString& folder) {
    CString path(folder);
    path.TrimRight(L'\\');
    if (path.IsEmpty()) return false;
    int result = SHCreateDirectoryExW(nullptr, path, nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}
