// Must not compile: a format built at run time.
#include "sqlite.h"

void runtime_format(SQLite::Database& database, const char* typed)
{
    database.exec(typed);
}
