#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One message between a program under test and the test process that holds
// its devices: a request, its reply (same id), or the late completion of a
// request that was left pending (same id again).
struct HarnessMessage {
    uint32_t id = 0;
    uint32_t call = 0;
    std::vector<uint8_t> body;
};

// Builds a message body: numbers little-endian, byte strings and texts with
// their length in front.
class MessageWriter {
public:
    MessageWriter& U32(uint32_t value);
    MessageWriter& U64(uint64_t value);
    MessageWriter& Bytes(const void* data, size_t length);
    MessageWriter& Bytes(const std::vector<uint8_t>& bytes) { return Bytes(bytes.data(), bytes.size()); }
    MessageWriter& Text(const std::string& text) { return Bytes(text.data(), text.size()); }
    MessageWriter& WideText(const std::wstring& text) { return Bytes(text.data(), text.size() * sizeof(wchar_t)); }
    std::vector<uint8_t> Take() { return std::move(body_); }

private:
    std::vector<uint8_t> body_;
};

// Reads a body written by MessageWriter. Reading past the end yields zeros
// and empty strings and clears Ok(), so a short body can never overrun.
class MessageReader {
public:
    explicit MessageReader(const std::vector<uint8_t>& body) : body_(body) {}
    uint32_t U32();
    uint64_t U64();
    std::vector<uint8_t> Bytes();
    std::string Text();
    std::wstring WideText();
    bool Ok() const { return ok_; }

private:
    bool take(void* out, size_t length);

    const std::vector<uint8_t>& body_;
    size_t position_ = 0;
    bool ok_ = true;
};
