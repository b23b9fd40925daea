#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "ExportFileC.h"
#include "params/ParamNameTreeC.h"

// The export records of one set, written in the listing order of the
// model's name trees whatever order the set's values are read in, so that a
// set is read once. Code names that come in ascending byte order come in the
// listing order too, and their records go out as they come (to a file that
// can be read back; any other output takes a set once it is read whole). At
// the first name out of order the names so far go into a name tree, which
// takes every later one and gives the order at the end.
class SetRecordsC {
public:
    explicit SetRecordsC(ExportFileC& out) : out_(out) {}
    SetRecordsC(const SetRecordsC&) = delete;
    SetRecordsC& operator=(const SetRecordsC&) = delete;

    // Starts a set.
    void Begin();
    // Where the record of the value being read goes; a value without a
    // record (hidden, not selected, not defined) appends nothing.
    std::string& Text() { return text_; }
    // Ends the value of codeName: its record is what Text() took since the
    // value before. False without memory, or when the records written could
    // not be read back.
    bool EndValue(const char* codeName);
    // Writes the set's records that are not written yet.
    void End();
    // Forgets the set's records that are not written yet.
    void Drop();

private:
    struct Span {
        size_t begin;
        size_t end;
    };

    // Where the next record ends, from the set's first.
    size_t Size() const { return written_ + text_.size(); }
    // Puts the names read so far into the tree, their records back into text_.
    bool StartTree();
    bool Insert(const char* codeName, size_t begin, size_t end);

    ExportFileC& out_;
    long mark_ = -1;       // where the set starts in a file that can be read back
    size_t written_ = 0;   // bytes of the set's records written there
    std::string text_;     // the records after those
    // While the names come in order: each name, ended by NUL, and where its record ends.
    std::string names_;
    std::vector<size_t> ends_;
    size_t lastName_ = 0;  // where the last name starts in names_
    bool inOrder_ = true;
    // Once they do not: each name's record in text_, found through the tree.
    std::deque<Span> spans_;
    ParamNameTreeBaseC tree_{[](void*) {}};  // the spans belong to spans_
};
