#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "dialogs/WaitDlg.h"

// The worker's two queues, filled by the UI thread, the filter monitor
// thread and the worker itself: device and update commands (WorkerCommand
// ids) and macro ids to play, both first in, first out, and the busy dialog
// of the last device command queued, all behind one lock.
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

    // Queues the command and makes the dialog its busy dialog, freeing the
    // previous one; the caller then shows it modally.
    WaitDlg* PushWithBusyDialog(int command, std::unique_ptr<WaitDlg> dialog);
    // Ends the busy dialog with result 1 (at once, or as soon as its window
    // appears); nothing without one.
    void CloseBusyDialog();

private:
    mutable std::mutex lock;
    std::list<int> commandQueue;
    std::list<int> macroPlayQueue;
    std::unique_ptr<WaitDlg> waitDlg;
};
