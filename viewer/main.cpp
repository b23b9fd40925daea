#include "RunApplication.h"
#include "foundation/HugePageHeap.h"

// Trace output stays off unless --debug-level or --debug-module asks for it.
int main(int argc, char** argv) {
    UseOneHeap();
    return runApplication(argc, argv);
}
