#pragma once

#include <mutex>
#include <string>
#include <vector>

// One ordered log that several fakes write to from any thread, so a test can
// check the order in which the program reached them.
class EventLog {
public:
    void Append(std::string entry);
    std::vector<std::string> Entries() const;
    // The position of the first entry that starts with prefix; -1 when none.
    int IndexOf(const std::string& prefix) const;
    int LastIndexOf(const std::string& prefix) const;
    int Count(const std::string& prefix) const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
};
