/*
 * Turns one pipe into blocking calls for many threads. A call files a waiter under a fresh id,
 * sends the request and sleeps on the waiter's event until the reader thread meets that id in a
 * reply. Late completions are matched by id too, but run as callbacks outside the lock that guards
 * both tables.
 */
#include "HarnessClient.h"

HarnessClient& HarnessClient::Instance() {
    // Lives until the process ends: the program ends some of its runs with
    // ExitProcess while its threads still use the link.
    static HarnessClient* client = new HarnessClient();
    return *client;
}

bool HarnessClient::Connect(const std::wstring& pipeName, DWORD timeout) {
    HANDLE pipe = HarnessChannel::Connect(pipeName, timeout);
    if (!pipe) return false;
    channel_ = std::make_unique<HarnessChannel>(pipe);
    // The reader has to run before the Hello below, whose reply only the reader can deliver.
    reader_ = std::thread([this] { readReplies(); });
    std::vector<uint8_t> reply;
    return Call(HarnessCall::Hello, MessageWriter().U32(GetCurrentProcessId()).Take(), reply);
}

HarnessClient::~HarnessClient() {
    if (!channel_) return;
    // The reader leaves its loop only when Receive fails, so the interrupt comes before the join.
    channel_->Interrupt();
    reader_.join();
}

bool HarnessClient::Call(HarnessCall call, std::vector<uint8_t> body, std::vector<uint8_t>& reply) {
    uint32_t id = 0;
    return Call(call, std::move(body), reply, nullptr, id);
}

// Must not be called from a completion on the reader thread: the wait has no timeout, and it would
// block the one thread that delivers replies.
bool HarnessClient::Call(HarnessCall call, std::vector<uint8_t> body, std::vector<uint8_t>& reply,
                         Completion completion, uint32_t& id) {
    Waiter waiter;
    waiter.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HarnessMessage request;
    request.call = static_cast<uint32_t>(call);
    request.body = std::move(body);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (broken_ || !channel_) {
            CloseHandle(waiter.done);
            return false;
        }
        id = request.id = nextId_++;
        waiters_[id] = &waiter;
        if (completion) completions_[id] = std::move(completion);
    }
    // A failed send wakes this call's own waiter too, so the wait below ends with answered still
    // false.
    if (!channel_->Send(request)) failEverything();
    WaitForSingleObject(waiter.done, INFINITE);
    CloseHandle(waiter.done);
    reply = std::move(waiter.reply);
    return waiter.answered;
}

void HarnessClient::ForgetCompletion(uint32_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    completions_.erase(id);
}

void HarnessClient::readReplies() {
    HarnessMessage message;
    while (channel_->Receive(message)) {
        if (message.call == static_cast<uint32_t>(HarnessCall::PadguardCompletion)) {
            Completion completion;
            {
                std::lock_guard<std::mutex> guard(lock_);
                auto found = completions_.find(message.id);
                if (found == completions_.end()) continue;
                // Moved out of the table and run after the lock is released, so it may itself call
                // ForgetCompletion.
                completion = std::move(found->second);
                completions_.erase(found);
            }
            MessageReader result(message.body);
            completion(message.id, &result);
            continue;
        }
        std::lock_guard<std::mutex> guard(lock_);
        auto found = waiters_.find(message.id);
        if (found == waiters_.end()) continue;
        found->second->answered = true;
        found->second->reply = std::move(message.body);
        SetEvent(found->second->done);
        waiters_.erase(found);
    }
    failEverything();
}

void HarnessClient::failEverything() {
    std::map<uint32_t, Completion> completions;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set under the same lock that empties the tables, so a later Call returns false instead
        // of adding a waiter nobody would wake.
        broken_ = true;
        for (auto& [id, waiter] : waiters_) SetEvent(waiter->done);
        waiters_.clear();
        completions.swap(completions_);
    }
    for (auto& [id, completion] : completions) completion(id, nullptr);
}
