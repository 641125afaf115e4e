/*
 * Packs numbers, byte strings and texts into a message body and unpacks them again. The writer
 * only appends; the reader moves one position forward through the body, and after the first read
 * that asks for too much, ok_ stays false and later reads fail too. Fields carry no type, so they
 * must be read in the order they were written.
 */
#include "HarnessMessage.h"

#include <cstring>

MessageWriter& MessageWriter::U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) body_.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
}

MessageWriter& MessageWriter::U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    return U32(static_cast<uint32_t>(value >> 32));
}

MessageWriter& MessageWriter::Bytes(const void* data, size_t length) {
    U32(static_cast<uint32_t>(length));
    const auto* bytes = static_cast<const uint8_t*>(data);
    body_.insert(body_.end(), bytes, bytes + length);
    return *this;
}

bool MessageReader::take(void* out, size_t length) {
    // Comparing with what is left avoids position_ + length, which could wrap; position_ never
    // exceeds the size.
    if (!ok_ || body_.size() - position_ < length) {
        ok_ = false;
        std::memset(out, 0, length);
        return false;
    }
    std::memcpy(out, body_.data() + position_, length);
    position_ += length;
    return true;
}

uint32_t MessageReader::U32() {
    uint8_t bytes[4];
    take(bytes, sizeof(bytes));
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint64_t MessageReader::U64() {
    // The low half needs a statement of its own, as two U32 calls in one expression could run in
    // either order.
    const uint64_t low = U32();
    return low | (static_cast<uint64_t>(U32()) << 32);
}

std::vector<uint8_t> MessageReader::Bytes() {
    const uint32_t length = U32();
    if (!ok_ || body_.size() - position_ < length) {
        ok_ = false;
        return {};
    }
    std::vector<uint8_t> bytes(body_.begin() + position_, body_.begin() + position_ + length);
    position_ += length;
    return bytes;
}

std::string MessageReader::Text() {
    std::vector<uint8_t> bytes = Bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::wstring MessageReader::WideText() {
    std::vector<uint8_t> bytes = Bytes();
    // A trailing odd byte is dropped: 5 bytes give 2 characters.
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}
