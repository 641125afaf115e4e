/*
 * Serves fake devices to programs over a named pipe. A listener thread accepts connections and
 * gives each one a Session with its own thread, which receives a request, has answer pass it to
 * the fake for its call group, and sends back a reply with the same id. The fakes are shared by
 * the sessions and the test, while HID connections belong to one session. lock_ guards the log,
 * the devcon script and runs, and the program list; sessionsLock_ guards the session list.
 * Shutdown stops the listener first, then interrupts and joins the sessions.
 */
#include "DeviceHarness.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "HarnessCalls.h"
#include "HarnessChannel.h"

namespace {

constexpr DWORD kPipeBufferSize = 64 * 1024;

std::string narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator because the length passed is -1: "é" needs 3 bytes and gives
    // a string of 2. A failed conversion reports 0 and gives an empty string.
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%lX", static_cast<unsigned long>(value));
    return text;
}

template <typename Struct>
Struct structFrom(MessageReader& in) {
    // Bytes of any other length are not copied, so the caller gets a zeroed struct and never a
    // partly filled one.
    Struct value = {};
    const std::vector<uint8_t> bytes = in.Bytes();
    if (bytes.size() == sizeof(Struct)) std::memcpy(&value, bytes.data(), sizeof(Struct));
    return value;
}

// Handles cross the pipe as 64-bit numbers. They come from the fake in this process and are only
// handed back to it, so the program must treat them as opaque.
HANDLE handleFrom(MessageReader& in) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(in.U64())); }

} // namespace

// One connected program (or devcon run) and what it holds open.
struct DeviceHarness::Session {
    // Shared because a pending filter request keeps its own reference for a completion that may be
    // sent after the call was answered.
    std::shared_ptr<HarnessChannel> channel;
    std::thread thread;
    // Starts at 1, since 0 tells the program that an open failed.
    uint32_t nextConnection = 1;
    std::map<uint32_t, std::unique_ptr<HidConnection>> connections;
};

// The first pipe instance is made here and not on the listener thread, so a program may connect as
// soon as the constructor returns. The thread starts in the body because it uses sessionsLock_ and
// sessions_, which are declared after listener_ and would not exist yet in the initialiser list.
DeviceHarness::DeviceHarness(const std::wstring& deviceName)
    : pipeName_(HarnessPipeName(deviceName)),
      hid_(FakeHidBackend::Create()),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      firstInstance_(makeInstance(true)) {
    listener_ = std::thread([this] { listen(); });
}

DeviceHarness::~DeviceHarness() {
    SetEvent(stop_);
    // Once the listener has ended no session can be added, so the list taken below is complete.
    listener_.join();
    std::vector<std::unique_ptr<Session>> sessions;
    {
        std::lock_guard<std::mutex> guard(sessionsLock_);
        sessions.swap(sessions_);
    }
    // Interrupt them all before joining any: a session thread may be blocked in Receive and would
    // otherwise never end. stop_ is closed last because the listener waits on it.
    for (auto& session : sessions) session->channel->Interrupt();
    for (auto& session : sessions) session->thread.join();
    CloseHandle(stop_);
}

HANDLE DeviceHarness::makeInstance(bool first) {
    // The first instance claims the name: a second harness of the same
    // name (a leftover) cannot answer in this one's place.
    const DWORD mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    HANDLE pipe = CreateNamedPipeW(pipeName_.c_str(), mode, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, kPipeBufferSize, kPipeBufferSize, 0, nullptr);
    // Failure becomes null, which is what ends the loop in listen.
    return pipe == INVALID_HANDLE_VALUE ? nullptr : pipe;
}

// Keeps one unconnected pipe instance on offer: when a program takes it, a session gets that pipe
// and a new instance is made for the next program. A session stays in the list after its program
// has left, until the harness is destroyed.
void DeviceHarness::listen() {
    HANDLE pipe = firstInstance_;
    HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    while (pipe) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = connected;
        ResetEvent(connected);
        // A program that connects between the creation of the pipe and this call makes it return
        // FALSE with ERROR_PIPE_CONNECTED, which is a success.
        bool ready = ConnectNamedPipe(pipe, &overlapped) != FALSE || GetLastError() == ERROR_PIPE_CONNECTED;
        if (!ready && GetLastError() == ERROR_IO_PENDING) {
            HANDLE waits[] = {connected, stop_};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIoEx(pipe, &overlapped);
                DWORD ignored = 0;
                // Waits for the cancelled connect to finish: the system may write to overlapped
                // until then, and it lives on this stack.
                GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
                CloseHandle(pipe);
                break;
            }
            DWORD ignored = 0;
            ready = GetOverlappedResult(pipe, &overlapped, &ignored, FALSE) != FALSE;
        }
        if (!ready) {
            CloseHandle(pipe);
            // The pause keeps a connect that fails repeatedly from spinning, and waiting on stop_
            // lets shutdown cut it short.
            if (WaitForSingleObject(stop_, 50) == WAIT_OBJECT_0) break;
        } else {
            auto session = std::make_unique<Session>();
            session->channel = std::make_shared<HarnessChannel>(pipe);
            // The list holds pointers, so the Session stays at this address when the vector grows
            // and the thread can keep a reference to it.
            Session* serving = session.get();
            std::lock_guard<std::mutex> guard(sessionsLock_);
            sessions_.push_back(std::move(session));
            serving->thread = std::thread([this, serving] { serve(*serving); });
        }
        pipe = makeInstance(false);
    }
    CloseHandle(connected);
}

// Runs on the session's own thread, one request at a time, until Receive or Send fails; either
// means the connection is of no more use.
void DeviceHarness::serve(Session& session) {
    HarnessMessage request;
    while (session.channel->Receive(request)) {
        HarnessMessage reply;
        reply.id = request.id;
        reply.call = request.call;
        if (answer(session, request, reply) && !session.channel->Send(reply)) break;
    }
    // The program is gone: what it held open closes with it.
    session.connections.clear();
}

bool DeviceHarness::answer(Session& session, const HarnessMessage& request, HarnessMessage& reply) {
    MessageReader in(request.body);
    MessageWriter out;
    const auto call = static_cast<HarnessCall>(request.call);
    // The hundreds digit picks the device: calls 100 to 199 are HID, 200 to 299 padsim, 300 to 399
    // padguard. Hello and Devcon are matched by value before the groups.
    const uint32_t group = request.call / 100;
    if (call == HarnessCall::Hello) {
        const DWORD process = in.U32();
        std::lock_guard<std::mutex> guard(lock_);
        programs_.push_back(process);
        // Pushed directly because log() takes lock_ as well, and locking a std::mutex twice on one
        // thread is not allowed.
        log_.push_back("hello");
    } else if (call == HarnessCall::Devcon) {
        answerDevcon(in, out);
    } else if (group == 1) {
        answerHid(session, call, in, out);
    } else if (group == 2) {
        answerPadsim(call, in, out);
    } else if (group == 3) {
        if (!answerPadguard(session, request, in, out)) return false;
    } else {
        log("unknown call " + std::to_string(request.call));
    }
    // An unknown call leaves out empty but is still answered.
    reply.body = out.Take();
    return true;
}

bool DeviceHarness::answerHid(Session& session, HarnessCall call, MessageReader& in, MessageWriter& out) {
    switch (call) {
    case HarnessCall::HidInitialise:
        log("hid.initialise");
        out.U32(hid_->Initialise() ? 1 : 0);
        return true;
    case HarnessCall::HidShutdown:
        log("hid.shutdown");
        hid_->Shutdown();
        return true;
    case HarnessCall::HidEnumerate: {
        log("hid.enumerate");
        const std::vector<HidInterfaceInfo> list = hid_->Enumerate();
        // The count goes first, so that the reader knows how many records follow; the order of the
        // fields is part of the protocol.
        out.U32(static_cast<uint32_t>(list.size()));
        for (const HidInterfaceInfo& info : list) {
            out.Text(info.path).U32(info.vendorId).U32(info.productId).WideText(info.productString.GetString());
            out.U32(info.releaseNumber).U32(info.usagePage).U32(info.usage);
        }
        return true;
    }
    case HarnessCall::HidOpen: {
        const std::string path = in.Text();
        log("hid.open " + path);
        std::unique_ptr<HidConnection> connection = hid_->Open(path);
        uint32_t id = 0;
        if (connection) {
            // Ids are counted per session, so one program cannot reach a connection opened by
            // another.
            id = session.nextConnection++;
            session.connections[id] = std::move(connection);
        }
        out.U32(id);
        return true;
    }
    case HarnessCall::HidClose:
        log("hid.close");
        session.connections.erase(in.U32());
        return true;
    default:
        break;
    }
    // The remaining calls share one layout, a connection id and then bytes. An id that is not open
    // leaves the result at -1, which travels as 0xFFFFFFFF.
    const uint32_t id = in.U32();
    std::vector<uint8_t> bytes = in.Bytes();
    auto found = session.connections.find(id);
    HidConnection* connection = found == session.connections.end() ? nullptr : found->second.get();
    int result = -1;
    if (call == HarnessCall::HidWrite) {
        log("hid.write " + std::to_string(bytes.size()));
        if (connection) result = connection->Write(bytes.data(), bytes.size());
    } else if (call == HarnessCall::HidSendFeature) {
        log("hid.feature.set " + std::to_string(bytes.size()));
        if (connection) result = connection->SendFeatureReport(bytes.data(), bytes.size());
    } else if (call == HarnessCall::HidGetFeature) {
        log("hid.feature.get " + std::to_string(bytes.size()));
        if (connection) result = connection->GetFeatureReport(bytes.data(), bytes.size());
    }
    out.U32(static_cast<uint32_t>(result));
    // The request's bytes serve as the buffer for the report, so the reply has the length the
    // program asked for. They are sent even when the call failed; the result tells the two apart.
    if (call == HarnessCall::HidGetFeature) out.Bytes(bytes);
    return true;
}

// Replies put the fake's result first and its data after it. The attributes, preparsed data and
// caps calls add no log line, so tests will not find them in Log().
void DeviceHarness::answerPadsim(HarnessCall call, MessageReader& in, MessageWriter& out) {
    switch (call) {
    case HarnessCall::PadsimListSize: {
        log("padsim.list.size");
        const GUID interfaceClass = structFrom<GUID>(in);
        ULONG length = 0;
        const CONFIGRET result = padsim_.GetInterfaceListSize(interfaceClass, length);
        out.U32(result).U32(length);
        break;
    }
    case HarnessCall::PadsimList: {
        log("padsim.list");
        const GUID interfaceClass = structFrom<GUID>(in);
        const ULONG length = in.U32();
        // The buffer has the length the program asked for, normally the one it got from the list
        // size call.
        std::wstring list(length, L'\0');
        const CONFIGRET result = padsim_.GetInterfaceList(interfaceClass, list.data(), length);
        out.U32(result).WideText(list);
        break;
    }
    case HarnessCall::PadsimOpen: {
        const std::wstring path = in.WideText();
        log("padsim.open " + narrow(path));
        // Cleared so that an error left by earlier work on this thread is not reported with the
        // handle.
        SetLastError(0);
        HANDLE device = padsim_.OpenDevice(path.c_str());
        out.U64(reinterpret_cast<uintptr_t>(device)).U32(GetLastError());
        break;
    }
    case HarnessCall::PadsimClose:
        log("padsim.close");
        padsim_.CloseDevice(handleFrom(in));
        break;
    case HarnessCall::PadsimAttributes: {
        HIDD_ATTRIBUTES attributes = {};
        // The HID API expects the caller to fill in Size before the call.
        attributes.Size = sizeof(attributes);
        const bool ok = padsim_.GetAttributes(handleFrom(in), attributes);
        out.U32(ok ? 1 : 0).Bytes(&attributes, sizeof(attributes));
        break;
    }
    case HarnessCall::PadsimPreparsedData: {
        PHIDP_PREPARSED_DATA data = nullptr;
        const bool ok = padsim_.GetPreparsedData(handleFrom(in), data);
        // Only the pointer's value is sent. The data stays in this process, and the program passes
        // the value back to get the caps and to free it.
        out.U32(ok ? 1 : 0).U64(reinterpret_cast<uintptr_t>(data));
        break;
    }
    case HarnessCall::PadsimCaps: {
        HIDP_CAPS caps = {};
        const NTSTATUS status =
            padsim_.GetCaps(reinterpret_cast<PHIDP_PREPARSED_DATA>(static_cast<uintptr_t>(in.U64())), caps);
        out.U32(static_cast<uint32_t>(status)).Bytes(&caps, sizeof(caps));
        break;
    }
    case HarnessCall::PadsimFreePreparsedData:
        padsim_.FreePreparsedData(reinterpret_cast<PHIDP_PREPARSED_DATA>(static_cast<uintptr_t>(in.U64())));
        break;
    case HarnessCall::PadsimWrite: {
        HANDLE device = handleFrom(in);
        const std::vector<uint8_t> bytes = in.Bytes();
        log("padsim.write " + std::to_string(bytes.size()));
        out.U32(padsim_.Write(device, bytes.data(), static_cast<DWORD>(bytes.size())) ? 1 : 0);
        break;
    }
    default:
        log("unknown padsim call");
        break;
    }
}

bool DeviceHarness::answerPadguard(Session& session, const HarnessMessage& request, MessageReader& in,
                                   MessageWriter& out) {
    const auto call = static_cast<HarnessCall>(request.call);
    if (call == HarnessCall::PadguardOpen) {
        const std::wstring path = in.WideText();
        const DWORD access = in.U32();
        log("padguard.open " + narrow(path) + " " + hex(access));
        DWORD error = 0;
        const int handle = padguard_.Open(path, access, error);
        out.U32(static_cast<uint32_t>(handle)).U32(error);
        return true;
    }
    if (call == HarnessCall::PadguardClose) {
        log("padguard.close");
        padguard_.Close(static_cast<int>(in.U32()));
        return true;
    }
    if (call == HarnessCall::PadguardCancel) {
        const int handle = static_cast<int>(in.U32());
        std::vector<uint32_t> ids(in.U32());
        for (uint32_t& id : ids) id = in.U32();
        const int cancelled = padguard_.Cancel(handle, ids);
        // Logged after the call, unlike the others, because the line carries the number of
        // requests cancelled.
        log("padguard.cancel " + std::to_string(cancelled));
        out.U32(static_cast<uint32_t>(cancelled));
        return true;
    }
    if (call != HarnessCall::PadguardIoControl) return true;
    const int handle = static_cast<int>(in.U32());
    const DWORD code = in.U32();
    const std::vector<uint8_t> input = in.Bytes();
    const DWORD outLength = in.U32();
    log("padguard.ioctl " + hex(code) + " in=" + std::to_string(input.size()));
    std::shared_ptr<HarnessChannel> channel = session.channel;
    const uint32_t id = request.id;
    // Answers a pending request later, under the id of the request that started it. It captures
    // the channel and the id by value because this method and its request may be gone by then.
    auto completion = [channel, id](DWORD error, const std::vector<uint8_t>& bytes) {
        HarnessMessage done;
        done.id = id;
        done.call = static_cast<uint32_t>(HarnessCall::PadguardCompletion);
        done.body = MessageWriter().U32(error).Bytes(bytes).Take();
        channel->Send(done);
    };
    DWORD error = 0;
    std::vector<uint8_t> output;
    // A key event injected meanwhile may send the completion before this
    // reply: the program's end takes them in either order.
    if (padguard_.IoControl(handle, id, code, input, outLength, error, output, completion)) {
        out.U32(static_cast<uint32_t>(error == 0 ? PadguardAnswer::Done : PadguardAnswer::Failed))
            .U32(error)
            .Bytes(output);
    } else {
        out.U32(static_cast<uint32_t>(PadguardAnswer::Pending)).U32(0).Bytes(std::vector<uint8_t>());
    }
    return true;
}

void DeviceHarness::answerDevcon(MessageReader& in, MessageWriter& out) {
    DevconRun run;
    run.application = in.WideText();
    run.commandLine = in.WideText();
    DevconScript script;
    {
        std::lock_guard<std::mutex> guard(lock_);
        devconRuns_.push_back(run);
        log_.push_back("devcon " + narrow(run.commandLine));
        // The script is copied so that the fake is called without lock_ held.
        script = devconScript_;
    }
    // The spaces make it match a whole word: "devcon.exe install x.inf" does, "devcon.exe
    // reinstall x.inf" does not. The exit code plays no part, so a scripted failure can still make
    // the device appear.
    if (script.installMakesPadsimAppear && run.commandLine.find(L" install ") != std::wstring::npos)
        padsim_.AddCollection(FakePadsim::Genuine());
    out.U32(static_cast<uint32_t>(script.exitCode));
}

void DeviceHarness::ScriptDevcon(DevconScript script) {
    // Session threads read the script while the test sets it; a new one applies to the devcon runs
    // answered after this.
    std::lock_guard<std::mutex> guard(lock_);
    devconScript_ = script;
}

std::vector<DeviceHarness::DevconRun> DeviceHarness::DevconRuns() const {
    std::lock_guard<std::mutex> guard(lock_);
    return devconRuns_;
}

std::vector<std::string> DeviceHarness::Log() const {
    std::lock_guard<std::mutex> guard(lock_);
    return log_;
}

void DeviceHarness::ClearLog() {
    std::lock_guard<std::mutex> guard(lock_);
    log_.clear();
}

std::vector<DWORD> DeviceHarness::Programs() const {
    std::lock_guard<std::mutex> guard(lock_);
    return programs_;
}

void DeviceHarness::log(std::string line) {
    std::lock_guard<std::mutex> guard(lock_);
    log_.push_back(std::move(line));
}

bool DeviceHarness::WaitUntil(const std::function<bool()>& condition, DWORD timeout) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. The last check catches a condition that came true just before the time ran
        // out.
        if (GetTickCount() - start >= timeout) return condition();
        // Wakes early for a message, so windows of this thread stay responsive while the test
        // waits.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
