#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <vector>

class WaitDlg;

// The worker's two queues, filled by the UI thread, the filter monitor
// thread and the worker itself: device and update commands (WorkerCommand
// ids) and macro ids to play, both first in, first out, behind one lock.
// The same lock guards the busy dialog of the device command in the queue.
class CommandQueue {
public:
    CommandQueue();
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    void Push(int command);
    // The front command without taking it; false when there is none.
    bool Front(int& command) const;
    void PopFront();
    bool IsEmpty() const;
    std::vector<int> Commands() const;

    void PushMacro(int macroId);
    // Takes the front macro id; false when there is none.
    bool TakeMacro(int& macroId);

    // The busy dialog: the UI thread records a new one before it queues the
    // command (the dialog it replaces is deleted, its loop long over); the
    // worker marks it done when the command ends or is dropped. The pointer
    // stays valid on the UI thread until it records the next one.
    WaitDlg* ReplaceWaitDlg(std::unique_ptr<WaitDlg> dialog);
    // Ends the recorded dialog with result 1, now or as soon as its window
    // appears; nothing when none is recorded.
    void CloseWaitDlg();

private:
    mutable std::mutex lock;
    std::list<int> commandQueue;
    std::list<int> macroPlayQueue;
    std::unique_ptr<WaitDlg> waitDlg;
};
