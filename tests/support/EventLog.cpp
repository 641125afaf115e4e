/*
 * Keeps a list of strings behind one mutex and answers questions about it by prefix. Entries hands
 * back a copy, so a caller can go through it while other threads append.
 */
#include "EventLog.h"

void EventLog::Append(std::string entry) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(entry));
}

std::vector<std::string> EventLog::Entries() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
}

int EventLog::IndexOf(const std::string& prefix) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

int EventLog::LastIndexOf(const std::string& prefix) const {
    std::lock_guard<std::mutex> guard(lock_);
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty log skips the loop.
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

int EventLog::Count(const std::string& prefix) const {
    std::lock_guard<std::mutex> guard(lock_);
    int count = 0;
    for (const std::string& entry : entries_)
        if (entry.rfind(prefix, 0) == 0) ++count;
    return count;
}

void EventLog::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
}
