#pragma once

class StringC;

// Trace lines of the viewer's SQL statements (module mask 1). Callers pass
// statement texts whose values are bound, so no value reaches a trace line.

// From level 2 on: "SQL QUERY: ", the text in pieces of 250 characters, "...".
void TraceSqlQuery(const char* sql);
// "SUCCESS." or "FAILED. ERROR: " with SQLite's message.
void TraceSqlResult(bool ok, const StringC& message);
