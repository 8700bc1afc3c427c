// Neutral bodies of ancient knowledge until manuals are written: nobody
// knows anything.
#include "manuals.h"

const MANUAL_ROW manual_table[] = {{nullptr, false, nullptr}};
const int manual_table_size = 0;

bool (*use_ancient_knowledge_answer)(CHAR_DATA*, int, bool) = nullptr;
bool use_ancient_knowledge(CHAR_DATA* ch, int skill, bool roll)
{
    return use_ancient_knowledge_answer && use_ancient_knowledge_answer(ch, skill, roll);
}
