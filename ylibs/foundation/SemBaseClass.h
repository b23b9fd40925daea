#pragma once

#include "foundation/AVLTreeC.h"

// Root of waitable objects and wait sets; they list each other in AVL trees.
class SemBaseClass : public AVLElementC {
public:
    ~SemBaseClass() override = default;
};
