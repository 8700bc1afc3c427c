// Must compile: literal formats whose conversions fit their arguments.
#include "sqlite.h"

void literal_formats(SQLite::Database& database, const char* name, int count)
{
    database.exec("BEGIN");
    database.exec("INSERT INTO t VALUES(%Q, %d)", name, count);
}
