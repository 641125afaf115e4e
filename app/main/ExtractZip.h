#pragma once

// Unpacks every entry of a zip archive below a folder, recreating its
// sub-folders, attributes and times. An entry that cannot be written is left
// out and the others still are: false only when the archive cannot be opened.
bool ExtractZip(const wchar_t* archivePath, const wchar_t* targetFolder);
