// Must not compile: %s would put outside text into the SQL unquoted.
#include "sqlite.h"

void unquoted_text(SQLite::Database& database, const char* name)
{
    database.exec("DELETE FROM t WHERE name = '%s'", name);
}
