/*
 * Carries the session words; word1 is added, and so encoded, first.
 */
#include "net/client/OapSessionWordsC.h"

OapSessionWordsC::OapSessionWordsC(uint32_t word1, uint32_t word2) {
    word1_.Set(word1);
    word2_.Set(word2);
    AddField(&word1_);
    AddField(&word2_);
}
