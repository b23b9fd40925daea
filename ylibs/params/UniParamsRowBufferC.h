#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "params/UniParamGroupC.h"
#include "params/UniParamRowC.h"

// Buffers of one result row of a fixed statement (UniParamsSql.h), which a
// back end binds by column number and fills row by row, and the meaning of
// each statement's columns. Columns count from 0 here. A binder that reports
// NULLs stores kNull in the column's indicator; a NULL reads as 0 or "".
class UniParamsRowBufferC {
public:
    static constexpr int64_t kNull = -1;

    // The columns of each statement.
    static UniParamsRowBufferC Groups();  // Q1
    static UniParamsRowBufferC Params();  // Q2
    static UniParamsRowBufferC Sets();    // Q3
    static UniParamsRowBufferC Values();  // Q4, Q5
    static UniParamsRowBufferC Ranges();  // Q11
    static UniParamsRowBufferC Enums();   // Q12
    static UniParamsRowBufferC Id();      // a single integer: Q6, Q8, Q17

    // For binding: a text column's buffer and its size with the NUL (0 for
    // an integer column), an integer column's target, each column's indicator.
    int Columns() const { return static_cast<int>(columns_.size()); }
    uint32_t TextSize(int column) const { return static_cast<uint32_t>(columns_[column].text.size()); }
    char* TextBuffer(int column) { return columns_[column].text.data(); }
    int32_t* Number(int column) { return &columns_[column].number; }
    int64_t* Indicator(int column) { return &columns_[column].indicator; }

    // For a back end that reads a row column by column instead of binding
    // it: a NULL, an integer, or a text of any length (its buffer grows;
    // false when it cannot).
    void SetNull(int column) { columns_[column].indicator = kNull; }
    void SetNumber(int column, int32_t value);
    bool SetText(int column, const char* text);
    // For a binder whose buffer holds only the start of a long value: the
    // whole value, read apart, for this row; empty when the buffer holds it.
    void SetWholeText(int column, std::string text) { columns_[column].whole = std::move(text); }

    bool IsNull(int column) const { return columns_[column].indicator == kNull; }
    int32_t Int(int column) const { return IsNull(column) ? 0 : columns_[column].number; }
    // Valid while the buffer lives and until the next row.
    const char* Text(int column) const;

    // A row of Q2 as a parameter row; a row of Q1 as a new group (null when out of memory).
    UniParamRowC Param() const { return UniParamRowC::FromRow(*this); }
    UniParamGroupC* NewGroup() const;
    // A row of Q4 or Q5: the value's code name, type id and stored text.
    const char* CodeName() const { return Text(1); }
    int32_t TypeId() const { return Int(2); }
    const char* StoredText() const { return Text(3); }

private:
    // One size per column: 0 for a 32-bit integer, else the text buffer's size with its NUL.
    explicit UniParamsRowBufferC(std::initializer_list<uint32_t> sizes);

    struct Column {
        std::vector<char> text;
        int32_t number = 0;
        int64_t indicator = 0;
        std::string whole;  // a value longer than text, which holds its start
    };
    std::vector<Column> columns_;
};

// Runs one statement into row and calls each after every row until it returns
// false: the rows read, or -1 when the statement or a fetch failed.
using UniParamsRowQuery =
    std::function<int(const char* sql, UniParamsRowBufferC& row, const std::function<bool()>& each)>;
