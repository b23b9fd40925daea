#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

#include "ExportFileC.h"
#include "TextBlocksC.h"

// The export records of one set, written in the listing order of the
// model's name trees whatever order the set's values are read in, so that a
// set is read once. The records go out as they come (to a file that can be
// read back; any other output takes a set once it is read whole, and keeps
// it in memory). While each code name comes after all those before it in
// that order (names in ascending byte order do, and so do names in
// descending order), that is all. From the first name out of order, the
// set's end takes its records back and writes them again with the names in
// the trees' order, sorting them byte by byte: the bytes at one position in
// the order in which they first came there.
class SetRecordsC {
public:
    // Why the last EndValue or End failed: output, the records could not
    // be written or read back.
    enum class Failure { none, memory, output };

    explicit SetRecordsC(ExportFileC& out) : out_(out) {}
    SetRecordsC(const SetRecordsC&) = delete;
    SetRecordsC& operator=(const SetRecordsC&) = delete;

    // Starts a set.
    void Begin();
    // Where the record of the value being read goes; a value without a
    // record (hidden, not selected, not defined) appends nothing.
    std::string& Text() { return text_; }
    // Ends the value of codeName: its record is what Text() took since the
    // value before. A value without a code name has neither a record nor a
    // place: no tree takes it. False without memory or when a write failed.
    bool EndValue(const char* codeName);
    // Writes the set's records that are not written yet, in order; false
    // without memory, when a write failed or when the records written cannot
    // be read back.
    bool End();
    // Forgets the set's records that are not written yet.
    void Drop();
    // Kept from a failed EndValue or End until the next Begin.
    Failure LastFailure() const { return failure_; }

private:
    // Where the next record ends, from the set's first.
    size_t Size() const { return written_ + kept_.Size() + text_.size(); }
    // Whether codeName comes after every name so far in the listing order;
    // keeps branches_ for the next name.
    bool ComesLast(const char* codeName);
    // The set's records in the listing order, those written taken back
    // first; false when a write or the take-back failed. Throws std::bad_alloc.
    bool WriteSorted();
    // False with the failure kept.
    bool Fail(Failure failure);

    ExportFileC& out_;
    long mark_ = -1;       // where the set starts in a file that can be read back
    size_t written_ = 0;   // bytes of the set's records written there
    // The records not written yet; out of order and without such a file,
    // the record of the value being read, which its EndValue moves to kept_.
    std::string text_;
    // Out of order: the set's records at its end; their memory serves the
    // next set's read until its own end.
    TextBlocksC kept_;
    // Each name, ended by NUL, and where its record ends, in the order they came.
    std::string names_;
    std::vector<size_t> ends_;
    size_t lastName_ = 0;  // where the last name starts in names_
    // While in order: at each position of the last name, the bytes met there
    // under the same start, which are all listed before the last name's.
    std::vector<std::bitset<256>> branches_;
    bool inOrder_ = true;
    Failure failure_ = Failure::none;
};
