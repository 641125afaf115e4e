#pragma once

#include <cstdint>

// Where one element lies in a document's text. Nothing of its content is kept:
// names and attributes are read from the text again whenever they are asked
// for. Offsets and lengths count UTF-16 units.
struct ElementRecord {
    // Bits of the word that the level shares with the flags.
    static constexpr uint32_t kLevelMask = 0xFFFF;
    static constexpr uint32_t kFirstChild = 1u << 19;
    static constexpr uint32_t kNoEndTag = 1u << 20;
    static constexpr uint32_t kContentIllFormed = 1u << 21;
    static constexpr uint32_t kDocumentIllFormed = 1u << 23; // the document holder only

    // The widths of the two tag lengths packed into one word.
    static constexpr uint32_t kMaxStartTagLength = (1u << 22) - 1;
    static constexpr uint32_t kMaxEndTagLength = (1u << 10) - 1;
    static constexpr uint32_t kMaxLevel = kLevelMask;

    uint32_t start;      // offset of the element's "<"
    uint32_t length;     // "<" up to and including the last ">" of the element
    uint32_t tagLengths; // start tag length in bits 0-21, end tag length in bits 22-31
    uint32_t levelFlags; // level in bits 0-15, flags above
    uint32_t parent;     // 0 at top level (the document holder)
    uint32_t firstChild;
    uint32_t next;
    uint32_t previous;   // of the first child: the last child

    uint32_t StartTagLength() const { return tagLengths & kMaxStartTagLength; }
    uint32_t EndTagLength() const { return tagLengths >> 22; }
    uint32_t Level() const { return levelFlags & kLevelMask; }
    uint32_t Flags() const { return levelFlags & ~kLevelMask; }
    bool Has(uint32_t flag) const { return (levelFlags & flag) != 0; }
    uint32_t End() const { return start + length; }

    void SetTagLengths(uint32_t startTag, uint32_t endTag) { tagLengths = startTag | (endTag << 22); }
    void SetLevel(uint32_t level) { levelFlags = (levelFlags & ~kLevelMask) | level; }
    void Set(uint32_t flag) { levelFlags |= flag; }
    void Clear(uint32_t flag) { levelFlags &= ~flag; }
};
