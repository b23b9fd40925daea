/*
 * Deletes shared strings as StringC, so their destructor runs, through one deleter made on first
 * use.
 */
#include "foundation/DeleterC.h"

#include "foundation/StringC.h"

void StringDeleterC::Delete(void* object) { delete static_cast<StringC*>(object); }

DeleterC* GlobalStringDeleter() {
    static DeleterC* const deleter = new StringDeleterC;
    return deleter;
}
