#pragma once

#include <windows.h>

namespace Pelk {

// A recursive lock owned by the object it guards. Critical sections rather
// than std::mutex because the same thread re-enters them: a control's
// handler asks for a repaint while the list it sits in is being walked.
class CriticalSection {
public:
    CriticalSection() noexcept { ::InitializeCriticalSection(&m_section); }
    ~CriticalSection() { ::DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() noexcept { ::EnterCriticalSection(&m_section); }
    void Leave() noexcept { ::LeaveCriticalSection(&m_section); }

    // Holds the lock for the lifetime of a scope.
    class Guard {
    public:
        explicit Guard(CriticalSection& lock) noexcept : m_lock(lock) { m_lock.Enter(); }
        ~Guard() { m_lock.Leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CriticalSection& m_lock;
    };

private:
    CRITICAL_SECTION m_section;
};

} // namespace Pelk
