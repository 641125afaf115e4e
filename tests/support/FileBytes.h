#pragma once

#include <string>

// Whole files as bytes, for tests that compare what was written byte for byte.
namespace FileBytes {

bool Write(const std::wstring& path, const std::string& bytes);
// The file's bytes; empty when it cannot be read.
std::string Read(const std::wstring& path);

} // namespace FileBytes
