#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "foundation/StringC.h"
#include "params/UniParamsSqlArgC.h"

// One value placed into a statement: an id for %d, or a text for '%q'.
using OapSqlArgC = UniParamsSqlArgC;

// A text as an SQL string literal: between single quotes, each quote doubled.
// False for a text holding a NUL, which no literal can carry whole.
bool SqlLiteral(std::string_view text, StringC* out);

// The statement of a format whose placeholders are '%q' (a text literal) and
// %d (an id), filled with args in order. False when a text is refused or the
// arguments do not match the placeholders in number and type.
bool BuildSql(const char* format, std::initializer_list<OapSqlArgC> args, StringC* out);
