// Stand-ins for the sections of the player file until their readers and
// writers are built: a reader passes its section over, a writer writes its
// first line and "End".
#include "save_files.h"

#include <cstring>

#include "fread.h"
#include "comm.h"
#include "mem.h"
#include "service_standins.h"
#include "util.h"

int player_file_version = -1;

namespace {

void skip_section(FILE* fp)
{
    while (const char* word = fread_word(fp)) {
        if (!strcmp(word, "End"))
            return;
        fread_skip_line(fp);
    }
}

} // namespace

void fwrite_char(CHAR_DATA* ch, FILE* fp)
{
    fprintf(fp, "#PLAYER\nName %s~\nVers %d\nEnd\n\n", ch->name, PLAYER_FILE_VERSION);
}

int Fread_char(CHAR_DATA*, FILE* fp, int)
{
    skip_section(fp);
    return 3;
}

void fwrite_obj(CHAR_DATA*, OBJ_DATA* first, FILE* fp, int)
{
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content)
        fprintf(fp, "#O\nVnum %d\nEnd\n\n", obj->prototype ? obj->prototype->vnum : 0);
}

int Fread_obj(CHAR_DATA*, OBJ_DATA*, FILE* fp, int)
{
    skip_section(fp);
    return 3;
}

void clear_object_nest() {}

void check_object_copies(OBJ_DATA*, CHAR_DATA*) {}

// ---------------------------------------------------------------------------
// The account, clan, bank, container and mansion components.

int64_t (*account_logout_time_answer)(CHAR_DATA*) = nullptr;
int64_t account_logout_time(CHAR_DATA* ch)
{
    return account_logout_time_answer ? account_logout_time_answer(ch) : current_time;
}

void account_split_login_hosts(CHAR_DATA*) {}
void account_set_first_ip_pair(CHAR_DATA*, uint32_t) {}
bool account_repair_and_save(CHAR_DATA*)
{
    return true;
}

void forget_takeover_ties(CHAR_DATA* ch)
{
    replace_string(ch->remember, "");
}

bool is_room_owner(CHAR_DATA*, ROOM_INDEX_DATA*)
{
    return false;
}

bool mansion_open_to_mobiles(ROOM_INDEX_DATA*)
{
    return true;
}

void save_bank_account(CHAR_DATA*) {}
void save_changed_containers() {}
bool clan_member_table_changed = false;
void reset_lost_on_quit_count() {}

bool CHAR_DATA::in_pk()
{
    return false;
}
