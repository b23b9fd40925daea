#pragma once

// The fixed SQL texts of the server-database layer, one table for every
// object and action; the query objects pick entries by number.
constexpr int kDbSqlTextCount = 267;

// Entry 0..266; null outside. An empty entry ends a block of variants.
const char* DbSqlText(int index);
