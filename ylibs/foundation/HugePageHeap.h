#pragma once

#include <string>

// The C library's heap on huge pages. A large read (millions of log lines, a
// parameter model of 100,000 definitions) otherwise spends much of its time
// on a fault for each fresh 4 KB page. The C library takes this choice from
// GLIBC_TUNABLES only when a program starts, so the program starts itself
// again, once, with the choice added; child processes inherit it.
// Returns when nothing is to be done or the program cannot start again.
void UseHugePageHeap(char** argv);

// Every thread's blocks, large ones too, from the one heap rather than from
// heaps of their own threads or a mapping each: a block that grows by
// reallocation stays on the heap's huge pages, and memory already faulted in
// is used again, whichever thread freed it. Freed memory between live blocks
// then stays with the process until ReturnFreeHeap gives it back.
void UseOneHeap();

// Gives the heap's free pages back to the system.
void ReturnFreeHeap();

// The GLIBC_TUNABLES value with the choice added to current (null when
// unset); empty when nothing is to be done: the choice is already made, or
// the system gives huge pages to every process or to none. thpMode is the
// text of /sys/kernel/mm/transparent_hugepage/enabled, e.g.
// "always [madvise] never".
std::string HugePageTunables(const char* current, const std::string& thpMode);
