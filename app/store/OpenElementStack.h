#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The elements that parsing has opened and not yet closed, the innermost on
// top, and the search for the one that an end tag closes.
//
// An end tag closes the innermost open element whose name equals its name,
// or starts with it and goes on with "=", "[" or "]". Most end tags close the
// top element or one just below it, so the top few are compared directly.
// Beyond them an index answers: the distinct start-tag names of the text in
// sorted order, each with its innermost open element, under a tree of maxima.
// The candidates of a name are then one exact name and three ranges of names
// (those that go on with "=", "[" or "]"), so every end tag takes time in
// proportion to its name and the logarithm of the number of names, however
// deep the nesting and however many stray end tags follow. The index is made
// the first time the top elements do not answer, from one scan of the text.
class OpenElementStack {
public:
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    struct Element {
        int nameStart;
        int nameLength;
        uint32_t index; // the element's record
    };

    explicit OpenElementStack(const wchar_t* text);

    void Push(int nameStart, int nameLength, uint32_t index);
    // Keeps the outermost `count` elements.
    void Truncate(size_t count);
    size_t Size() const { return elements_.size(); }
    const Element& operator[](size_t position) const { return elements_[position]; }

    // The position of the innermost element that the end tag's name closes.
    size_t FindClosed(int nameStart, int nameLength);

private:
    // A name as a stretch of the text; no end tag name is longer than a key,
    // so names beyond it cannot be told apart by any end tag.
    struct Name {
        int start;
        int length;
    };

    bool closes(int nameStart, int nameLength, const Element& open) const;
    size_t findBelow(size_t depth, int nameStart, int nameLength) const;
    void buildIndex();
    bool addToIndex(size_t position);
    void dropIndex();
    int compare(const Name& name, int start, int length) const;
    int comparePrefixed(const Name& name, int start, int length, wchar_t next) const;
    size_t rankOf(int nameStart, int nameLength) const;
    int innermostPrefixedBy(int start, int length, wchar_t next) const;
    void setInnermost(size_t rank, int position);
    int maximum(size_t first, size_t last) const;

    const wchar_t* text_;
    std::vector<Element> elements_;

    // The index, once made.
    bool indexed_ = false;
    bool linearOnly_ = false;        // a name the index lacked: compare them all
    std::vector<Name> names_;        // distinct, sorted
    std::vector<int> innermost_;     // per name: the innermost open position, -1 none
    std::vector<int> tree_;          // maxima of innermost_, leaves from names_.size()
    std::vector<uint32_t> rank_;     // per open element: its name's rank
    std::vector<int> outer_;         // per open element: the open position of the same name below it
};
