/*
 * Gives one owner to one handle; copying is deleted because two copies would close it twice.
 */
#pragma once

#include <windows.h>

// A kernel handle, closed when the object goes.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    void Reset(HANDLE handle = nullptr) {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE Get() const { return handle_; }
    // Closes the held handle first, since the call that fills the slot overwrites it without
    // closing.
    HANDLE* Receive() {
        Reset();
        return &handle_;
    }

private:
    HANDLE handle_ = nullptr;
};
