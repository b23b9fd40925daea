/*
 * Deletes statements here because delete needs the complete type DbStatementC.
 */
#include "dbaccess/serverdb/DbConnectionBaseC.h"

#include "dbaccess/serverdb/DbStatementC.h"

DbConnectionBaseC::~DbConnectionBaseC() = default;

void DbConnectionBaseC::DeleteStatement(DbStatementC* statement) { delete statement; }
