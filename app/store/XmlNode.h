#pragma once

#include "CString.h"

// One node that TagScanner::NextNode found in a document's text.
struct XmlNode {
    enum Kind {
        EndOfText = -2,
        Malformed = -1,
        EndTag = 0,
        StartTag = 1,
        Text = 2,
        Whitespace = 4,
        CDataSection = 8,
        ProcessingInstruction = 16,
        Comment = 32,
        DocumentType = 64,
    };

    int kind = EndOfText;
    int start = 0;       // offset of the node's first unit
    int length = 0;
    bool empty = false;  // a start tag that closes itself
    int nameStart = 0;   // start and end tags: the tag name
    int nameLength = 0;
    CString result;      // what was wrong with a malformed node, as result records
};
