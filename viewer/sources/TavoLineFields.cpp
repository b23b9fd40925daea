#include "sources/TavoLineFields.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kBlock = 16;

#if defined(__SSE2__)

// Bit i of *commas is set when byte i of the block is a comma, of *blanks when
// it is a blank or a tab; false when one of its n bytes (at most kBlock) is a
// quote, CR, NUL, DEL, any other control or above 0x7F: such a line goes to
// the parser.
bool ScanBlock(const char* block, int n, uint32_t* commas, uint32_t* blanks) {
    char tail[kBlock] = {};
    if (n < kBlock) block = static_cast<const char*>(memcpy(tail, block, static_cast<size_t>(n)));
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    // Compared signed: bytes above 0x7F are below 0x20 too.
    const __m128i control = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                             _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
    const __m128i other = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F))));
    const uint32_t used = (1u << n) - 1;
    if ((static_cast<uint32_t>(_mm_movemask_epi8(other)) & used) != 0) return false;
    *commas = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')))) & used;
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    *blanks = static_cast<uint32_t>(_mm_movemask_epi8(blank)) & used;
    return true;
}

#else

// The same a byte at a time.
bool ScanBlock(const char* block, int n, uint32_t* commas, uint32_t* blanks) {
    *commas = *blanks = 0;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(block[i]);
        if ((c < 0x20 && c != '\t') || c >= 0x7F || c == '"') return false;
        *commas |= (c == ',' ? 1u : 0u) << i;
        *blanks |= (c == ' ' || c == '\t' ? 1u : 0u) << i;
    }
    return true;
}

#endif

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Whether the parser ends the line with one more field after its last comma.
// Text, even with blanks after it, makes one; blanks after a comma do not; of
// commas that end the line, every other one leaves a field open (the parser
// goes from "after a field" to "before one" and back).
bool TavoLineFields::EndsInField(const char* line, int length) {
    int end = length;
    while (end > 0 && IsBlank(line[end - 1])) --end;
    if (end < length) return end > 0 && line[end - 1] != ',';
    int commas = 0;
    while (end > 0 && line[end - 1] == ',') {
        --end;
        ++commas;
    }
    return commas == 0 ? length > 0 : commas % 2 == 1;
}

bool TavoLineFields::SplitPlain(char* line, int length) {
    if (length >= CSVParserC::kBufferSize - 1) return false;
    int commas = 0;
    int start = 0;
    bool blanks = false;  // most lines have none: their fields need no trimming
    for (int at = 0; at < length; at += kBlock) {
        uint32_t found = 0;
        uint32_t blank = 0;
        if (!ScanBlock(line + at, std::min(kBlock, length - at), &found, &blank)) return false;
        blanks = blanks || blank != 0;
        for (; found != 0; found &= found - 1) {
            const int comma = at + std::countr_zero(found);
            if (commas < kKept) Keep(commas, line + start, comma - start);
            ++commas;
            start = comma + 1;
        }
    }
    count_ = commas + (EndsInField(line, length) ? 1 : 0);
    if (count_ > commas && commas < kKept) Keep(commas, line + start, length - start);
    // Only now that the line is known to be plain is it written.
    for (int n = 0; n < count_ && n < kKept; ++n) {
        if (blanks) Trim(n);
        line[text_[n] - line + length_[n]] = '\0';
    }
    return true;
}

void TavoLineFields::Trim(int n) {
    const char* text = text_[n];
    int length = length_[n];
    while (length > 0 && IsBlank(*text)) {
        ++text;
        --length;
    }
    while (length > 0 && IsBlank(text[length - 1])) --length;
    text_[n] = text;
    length_[n] = length;
}

void TavoLineFields::Take(const CSVParserC& parser) {
    count_ = parser.ColumnCount();
    for (int n = 1; n <= count_ && n <= kKept; ++n) parser.GetField(n, &text_[n - 1], &length_[n - 1]);
}
