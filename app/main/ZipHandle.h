#pragma once

// What ZipReader::Open hands out: a kind tag and the object behind it. The
// tag lets every operation refuse a handle that is not a reader before it
// touches the pointer.
struct ZipHandle {
    static constexpr unsigned ReaderKind = 1;

    unsigned kind;
    void* pointer;
};
