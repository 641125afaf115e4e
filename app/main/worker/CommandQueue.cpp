/*
 * Guards two lists and one busy dialog with a single mutex that each method holds for its whole
 * body. Device commands are read and removed in separate steps, so a command stays listed between
 * Front and PopFront; macro ids are read and removed in one step.
 */
#include "CommandQueue.h"

void CommandQueue::Push(int command) {
    std::lock_guard<std::mutex> guard(lock);
    commandQueue.push_back(command);
}

bool CommandQueue::Front(int& command) const {
    std::lock_guard<std::mutex> guard(lock);
    if (commandQueue.empty()) return false;
    command = commandQueue.front();
    return true;
}

void CommandQueue::PopFront() {
    std::lock_guard<std::mutex> guard(lock);
    if (!commandQueue.empty()) commandQueue.pop_front();
}

bool CommandQueue::IsEmpty() const {
    std::lock_guard<std::mutex> guard(lock);
    return commandQueue.empty();
}

std::vector<int> CommandQueue::Commands() const {
    std::lock_guard<std::mutex> guard(lock);
    return {commandQueue.begin(), commandQueue.end()};
}

void CommandQueue::PushMacro(int macroId) {
    std::lock_guard<std::mutex> guard(lock);
    macroPlayQueue.push_back(macroId);
}

bool CommandQueue::TakeMacro(int& macroId) {
    std::lock_guard<std::mutex> guard(lock);
    if (macroPlayQueue.empty()) return false;
    macroId = macroPlayQueue.front();
    macroPlayQueue.pop_front();
    return true;
}

WaitDlg* CommandQueue::PushWithBusyDialog(int command, std::unique_ptr<WaitDlg> dialog) {
    std::lock_guard<std::mutex> guard(lock);
    commandQueue.push_back(command);
    // Destroys the previous dialog, so a pointer returned earlier must no longer be used;
    // CloseBusyDialog cannot run meanwhile, as it needs the lock.
    waitDlg = std::move(dialog);
    return waitDlg.get();
}

void CommandQueue::CloseBusyDialog() {
    std::lock_guard<std::mutex> guard(lock);
    if (waitDlg) waitDlg->DoOK();
}
