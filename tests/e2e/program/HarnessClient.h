#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HarnessCalls.h"
#include "HarnessChannel.h"
#include "HarnessMessage.h"

// The program's end of the link to the test process. Any thread may call;
// one reader thread hands each reply to the caller waiting for it, and each
// late completion to the handler its request left behind. When the link
// breaks every waiting call fails and every pending completion is told so.
class HarnessClient {
public:
    // Runs on the reader thread with the request's id; the reader is null
    // when the link broke.
    using Completion = std::function<void(uint32_t id, MessageReader* result)>;

    // The program's one link.
    static HarnessClient& Instance();

    HarnessClient() = default;
    ~HarnessClient();
    HarnessClient(const HarnessClient&) = delete;
    HarnessClient& operator=(const HarnessClient&) = delete;

    bool Connect(const std::wstring& pipeName, DWORD timeout);

    // Sends the request and waits for its reply; false when the link is gone.
    bool Call(HarnessCall call, std::vector<uint8_t> body, std::vector<uint8_t>& reply);
    // The same for a request that may complete later: the completion stays
    // registered under the returned id until it runs or is forgotten.
    bool Call(HarnessCall call, std::vector<uint8_t> body, std::vector<uint8_t>& reply, Completion completion,
              uint32_t& id);
    void ForgetCompletion(uint32_t id);

private:
    struct Waiter {
        HANDLE done = nullptr;
        bool answered = false;
        std::vector<uint8_t> reply;
    };

    void readReplies();
    void failEverything();

    std::unique_ptr<HarnessChannel> channel_;
    std::thread reader_;
    std::mutex lock_;
    uint32_t nextId_ = 1;
    bool broken_ = false;
    std::map<uint32_t, Waiter*> waiters_;
    std::map<uint32_t, Completion> completions_;
};
