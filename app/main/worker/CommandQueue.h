#pragma once

#include <list>
#include <mutex>
#include <vector>

// The worker's two queues, filled by the UI thread, the filter monitor
// thread and the worker itself: device and update commands (WorkerCommand
// ids) and macro ids to play, both first in, first out, behind one lock.
class CommandQueue {
public:
    void Push(int command);
    // The front command without taking it; false when there is none.
    bool Front(int& command) const;
    void PopFront();
    bool IsEmpty() const;
    std::vector<int> Commands() const;

    void PushMacro(int macroId);
    // Takes the front macro id; false when there is none.
    bool TakeMacro(int& macroId);

private:
    mutable std::mutex lock;
    std::list<int> commandQueue;
    std::list<int> macroPlayQueue;
};
