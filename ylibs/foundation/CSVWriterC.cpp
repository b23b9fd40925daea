#include "foundation/CSVWriterC.h"

#include <cstring>
#include <utility>

bool CSVWriterC::setSeparator(char c) {
    separator_[0] = c;
    return true;
}

bool CSVWriterC::setQuote(char c) {
    quote_[0] = c;
    return true;
}

StringC& CSVWriterC::buildLine(StringC& line, LinkedListC<const char*>& fields) {
    // A NUL separator or quote never matches inside a C string, so it is never looked for.
    char special[5] = {};
    int n = 0;
    for (char c : {separator_[0], quote_[0], '\r', '\n'}) {
        if (c != '\0') special[n++] = c;
    }
    StringC text("");
    for (auto* node = fields.First(); node != nullptr;) {
        const char* field = node->value ? node->value : "";
        if (field[strcspn(field, special)] == '\0') {
            text += field;
        } else {
            text += quote_;
            const char* p = field;
            // Each quote inside is doubled: the piece up to it, the quote included, then the quote again.
            for (const char* q; quote_[0] != '\0' && (q = strchr(p, quote_[0])) != nullptr; p = q + 1) {
                text += StringC(p, 0, static_cast<int>(q - p + 1));
                text += quote_;
            }
            text += p;
            text += quote_;
        }
        node = fields.Next();
        text += node != nullptr ? separator_ : "\r\n";
    }
    line = std::move(text);
    return line;
}
