/*
 * Builds the data folder's path from the device name, asked for anew on each call, and creates
 * folder chains either through one shell call or step by step.
 */
#include "UserFolders.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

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
    // A path of backslashes alone is empty by now and is refused.
    if (path.IsEmpty()) return false;
    int result = SHCreateDirectoryExW(nullptr, path, nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}

bool CreateDirectoryTree(const CString& path) {
    if (PathIsDirectoryW(path)) return true;
    // Folders above the last one may exist or be refused (a drive root, a
    // server name): only the whole path decides.
    int slash = path.Find(L'\\');
    if (slash >= 0) {
        // For "C:\a\b\" this makes "C:\a", then "C:\a\b"; the last call then finds the folder
        // there, which counts as success.
        for (int next = path.Find(L'\\', slash + 1); next >= 0; next = path.Find(L'\\', next + 1))
            CreateDirectoryW(path.Left(next), nullptr);
    }
    return CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
