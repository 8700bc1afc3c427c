// Must not compile: an integer conversion given a text.
#include "sqlite.h"

void wrong_argument(SQLite::Database& database, const char* name)
{
    database.exec("DELETE FROM t WHERE id = %d", name);
}
