// Neutral bodies of the quest-point shop until it is written.
#include "comm.h"
#include "service_standins.h"

void quest_shop_list(CHAR_DATA* ch) { write_to_char("Эта команда пока недоступна.\r\n", ch); }
void quest_buy(CHAR_DATA* ch, char*) { write_to_char("Эта команда пока недоступна.\r\n", ch); }
