#pragma once

#include <cstddef>

// The C library's heap on transparent huge pages, asked for by the program
// itself while it runs. A large step (a list view laying out millions of
// rows, a parameter model of 100,000 definitions) otherwise spends much of
// its time on a fault for each fresh 4 KB page.

// Every thread's blocks, large ones too, from the one heap rather than from
// heaps of their own threads or a mapping each: a block that grows by
// reallocation stays on the heap, and memory already faulted in is used
// again, whichever thread freed it. Freed memory between live blocks then
// stays with the process until ReturnFreeHeap gives it back.
void UseOneHeap();

// Before a step that may grow the heap by up to room bytes, after
// UseOneHeap: the heap gets that room free, and the whole heap asks for
// huge pages (a hint; where the system gives them only when asked, this is
// the asking). The room is address space only until the step touches it.
// Free memory stays with the process until ReturnFreeHeap, so the room is
// not given back in between.
void PrepareHeapGrowth(size_t room);

// The same with as much room as the heap's blocks in use: room to double.
void PrepareHeapGrowth();

// Gives the heap's free pages back to the system, the room kept by
// PrepareHeapGrowth too; from then on a freed block at the top goes back
// when it is freed, as usual.
void ReturnFreeHeap();
