/*
 * Keeps the open elements during parsing and finds the one an end tag closes. Names are positions
 * in the text, so the text must stay in place and unchanged while the stack is used. FindClosed
 * tries the innermost few elements first, then a name index built on first need; from then on Push
 * and Truncate keep the index in step with the elements. If an open element's name is missing from
 * the index, the index is given up for good and the search goes element by element.
 */
#include "OpenElementStack.h"

#include <algorithm>
#include <cwchar>
#include <unordered_set>

#include "ElementRecord.h"
#include "TagScanner.h"
#include "XmlNode.h"

namespace {

// Compared directly before the index is asked.
constexpr size_t kDirectlyCompared = 8;

// End tags longer than their record field are refused before any search, so
// no end tag name reaches this length.
constexpr int kKeyLength = static_cast<int>(ElementRecord::kMaxEndTagLength);

// FindClosed lists the same three characters for its index search; both places must agree, or the
// direct and the indexed search would give different answers.
bool goesOnAfterPrefix(wchar_t c) { return c == L'=' || c == L'[' || c == L']'; }

unsigned unit(wchar_t c) { return static_cast<unsigned>(c); }

} // namespace

OpenElementStack::OpenElementStack(const wchar_t* text) : text_(text) {
    elements_.reserve(7);
}

void OpenElementStack::Push(int nameStart, int nameLength, uint32_t index) {
    elements_.push_back({nameStart, nameLength, index});
    if (indexed_ && !addToIndex(elements_.size() - 1)) dropIndex();
}

// Names are cut to the key length here just as buildIndex cuts them, otherwise a long name would
// not be found.
bool OpenElementStack::addToIndex(size_t position) {
    const Element& open = elements_[position];
    size_t rank = rankOf(open.nameStart, std::min(open.nameLength, kKeyLength));
    // Parsing meets no start tag that the scan for the index did not, so
    // this is only a guard.
    if (rank == kNotFound) return false;
    rank_.push_back(static_cast<uint32_t>(rank));
    // The previous innermost position must be saved before setInnermost overwrites it; Truncate
    // puts it back when this element goes.
    outer_.push_back(innermost_[rank]);
    setInnermost(rank, static_cast<int>(position));
    return true;
}

// Setting linearOnly_ keeps FindClosed from scanning the text again for an index that has already
// failed.
void OpenElementStack::dropIndex() {
    indexed_ = false;
    linearOnly_ = true;
    names_.clear();
    innermost_.clear();
    tree_.clear();
    rank_.clear();
    outer_.clear();
}

void OpenElementStack::Truncate(size_t count) {
    if (count >= elements_.size()) return;
    if (indexed_) {
        // Runs from the top down because each element restores the one below it: with the same
        // name open at 2 and 4, removing 4 restores 2, then removing 2 restores -1.
        for (size_t position = elements_.size(); position > count; --position) {
            setInnermost(rank_[position - 1], outer_[position - 1]);
            rank_.pop_back();
            outer_.pop_back();
        }
    }
    elements_.resize(count);
}

// The end tag "a" closes "a" and "a=1" but not "ab". The character after the prefix is read only
// when the open name is longer, so it still lies inside that name.
bool OpenElementStack::closes(int nameStart, int nameLength, const Element& open) const {
    if (nameLength > open.nameLength) return false;
    if (std::wmemcmp(text_ + nameStart, text_ + open.nameStart, static_cast<size_t>(nameLength)) != 0) return false;
    return nameLength == open.nameLength || goesOnAfterPrefix(text_[open.nameStart + nameLength]);
}

size_t OpenElementStack::FindClosed(int nameStart, int nameLength) {
    size_t depth = elements_.size();
    for (size_t compared = 0; depth > 0 && compared < kDirectlyCompared; --depth, ++compared)
        if (closes(nameStart, nameLength, elements_[depth - 1])) return depth - 1;
    // Here the direct comparison has already covered the whole stack, so no index is needed.
    if (depth == 0) return kNotFound;

    if (!indexed_ && !linearOnly_) buildIndex();
    if (!indexed_) return findBelow(depth, nameStart, nameLength);
    // The elements above depth did not match, so the innermost match of the
    // whole stack lies below them.
    int innermost = -1;
    size_t exact = rankOf(nameStart, nameLength);
    if (exact != kNotFound) innermost = innermost_[exact];
    // An end tag can match both exactly and by prefix, so the highest position of the four lookups
    // wins. A lookup without an open element yields -1 and changes nothing.
    for (wchar_t next : {L'=', L'[', L']'})
        innermost = std::max(innermost, innermostPrefixedBy(nameStart, nameLength, next));
    return innermost < 0 ? kNotFound : static_cast<size_t>(innermost);
}

size_t OpenElementStack::findBelow(size_t depth, int nameStart, int nameLength) const {
    for (; depth > 0; --depth)
        if (closes(nameStart, nameLength, elements_[depth - 1])) return depth - 1;
    return kNotFound;
}

void OpenElementStack::buildIndex() {
    struct NameHash {
        const wchar_t* text;
        // Hashes the characters, not the position, so that the same name at different places in
        // the text counts as one.
        size_t operator()(const Name& name) const {
            uint64_t hash = 14695981039346656037ull;
            for (int i = 0; i < name.length; ++i) hash = (hash ^ unit(text[name.start + i])) * 1099511628211ull;
            return static_cast<size_t>(hash);
        }
    };
    struct NameEqual {
        const wchar_t* text;
        bool operator()(const Name& a, const Name& b) const {
            return a.length == b.length &&
                   std::wmemcmp(text + a.start, text + b.start, static_cast<size_t>(a.length)) == 0;
        }
    };
    // Every start tag that parsing can meet, open or still to come.
    std::unordered_set<Name, NameHash, NameEqual> distinct(64, NameHash{text_}, NameEqual{text_});
    TagScanner scanner(text_);
    XmlNode node;
    for (int kind; (kind = scanner.NextNode(node)) != XmlNode::EndOfText;)
        if (kind == XmlNode::StartTag) distinct.insert({node.nameStart, std::min(node.nameLength, kKeyLength)});

    names_.assign(distinct.begin(), distinct.end());
    // The binary searches in rankOf and innermostPrefixedBy rely on this order, which must come
    // from the same compare.
    std::sort(names_.begin(), names_.end(),
              [this](const Name& a, const Name& b) { return compare(a, b.start, b.length) < 0; });
    innermost_.assign(names_.size(), -1);
    tree_.assign(2 * names_.size(), -1);
    indexed_ = true;

    rank_.clear();
    outer_.clear();
    // Elements are added from the outermost inwards, so that the last one of a name stays as its
    // innermost and outer_ links to the one below.
    for (size_t position = 0; position < elements_.size(); ++position) {
        if (!addToIndex(position)) return dropIndex();
    }
}

// Negative, zero or positive as the name sorts before, equal to or after the
// stretch of the text.
int OpenElementStack::compare(const Name& name, int start, int length) const {
    int common = std::min(name.length, length);
    for (int i = 0; i < common; ++i) {
        unsigned a = unit(text_[name.start + i]), b = unit(text_[start + i]);
        if (a != b) return a < b ? -1 : 1;
    }
    // With equal common parts the shorter name sorts first, so "a" stands before "a=1".
    return name.length - length;
}

// Zero when the name starts with the stretch followed by `next`; otherwise
// the sign of its place before or after all such names.
int OpenElementStack::comparePrefixed(const Name& name, int start, int length, wchar_t next) const {
    for (int i = 0; i < length; ++i) {
        if (i >= name.length) return -1;
        unsigned a = unit(text_[name.start + i]), b = unit(text_[start + i]);
        if (a != b) return a < b ? -1 : 1;
    }
    // A name that ends with the stretch has no next character and sorts before the range. For
    // "item" and "[", the name "item" gives -1, "item[0]" gives 0 and "item]" gives 1.
    if (name.length <= length) return -1;
    unsigned a = unit(text_[name.start + length]);
    return a == unit(next) ? 0 : a < unit(next) ? -1 : 1;
}

size_t OpenElementStack::rankOf(int start, int length) const {
    // The searched value 0 is a placeholder; the lambda ignores it and compares with the stretch
    // of text instead.
    auto found = std::lower_bound(names_.begin(), names_.end(), 0, [&](const Name& name, int) {
        return compare(name, start, length) < 0;
    });
    if (found == names_.end() || compare(*found, start, length) != 0) return kNotFound;
    return static_cast<size_t>(found - names_.begin());
}

// Names sharing the prefix and the next character stand side by side in sorted order, so two
// binary searches bound them and the tree gives their innermost open position, or -1 for an empty
// range.
int OpenElementStack::innermostPrefixedBy(int start, int length, wchar_t next) const {
    auto first = std::lower_bound(names_.begin(), names_.end(), 0, [&](const Name& name, int) {
        return comparePrefixed(name, start, length, next) < 0;
    });
    auto last = std::upper_bound(first, names_.end(), 0, [&](int, const Name& name) {
        return comparePrefixed(name, start, length, next) > 0;
    });
    return maximum(static_cast<size_t>(first - names_.begin()), static_cast<size_t>(last - names_.begin()));
}

void OpenElementStack::setInnermost(size_t rank, int position) {
    innermost_[rank] = position;
    size_t node = rank + names_.size();
    tree_[node] = position;
    // Recomputes each ancestor from both children, since a restored position can be lower than the
    // old one. With three names, rank 1 is leaf 4, and nodes 2 and 1 follow.
    for (node /= 2; node >= 1; node /= 2) tree_[node] = std::max(tree_[2 * node], tree_[2 * node + 1]);
}

// The largest of innermost_ over [first, last).
int OpenElementStack::maximum(size_t first, size_t last) const {
    int best = -1;
    size_t count = names_.size();
    // Climbs from the leaves, taking a node alone when its parent would reach outside the range.
    // With four names, [1, 3) becomes [5, 7): node 5 is taken, then node 6, and the range is
    // empty.
    for (first += count, last += count; first < last; first /= 2, last /= 2) {
        if (first & 1) best = std::max(best, tree_[first++]);
        if (last & 1) best = std::max(best, tree_[--last]);
    }
    return best;
}
