// Noble titles of players.
#include "title_ranks.h"

#include "grammar.h"
#include "mem.h"
#include "stats.h"
#include "superclass.h"

namespace {

// Declinable male and female titles ("stem|nom|gen|dat|acc|ins|pre").
const char* const title_words[TITLE_RANK_COUNT][2] = {
    {"", ""},
    {"сэр||а|у|а|ом|е", "леди"},
    {"лорд||а|у|а|ом|е", "госпож|а|ы|е|у|ой|е"},
    {"барон||а|у|а|ом|е", "баронесс|а|ы|е|у|ой|е"},
    {"княз|ь|я|ю|я|ем|е", "княгин|я|и|е|ю|ей|е"},
    {"граф||а|у|а|ом|е", "графин|я|и|е|ю|ей|е"},
    {"маркиз||а|у|а|ом|е", "маркиз|а|ы|е|у|ой|е"},
    {"герцог||а|у|а|ом|е", "герцогин|я|и|е|ю|ей|е"},
    {"принц||а|у|а|ом|е", "принцесс|а|ы|е|у|ой|е"},
    {"Бессмертн|ый|ого|ому|ого|ым|ом", "Бессмертн|ая|ой|ой|ую|ой|ой"},
};

} // namespace

// Combines trust, class count, PK group and clan status. Null, a mobile, or fewer than three
// classes gives 0. Four classes at level 60 with pk_group 0 give 2; the same player at level 101
// gives 6.
int char_title_rank(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata || ch->is_npc())
        return 0;
    if (trust_level(ch) > LEVEL_HERO)
        return TITLE_RANK_IMMORTAL;
    // more_classes leaves out the first class, hence the 1 added.
    const int classes = 1 + int(ch->pcdata->more_classes.size());
    if (classes < 3 || !get_char_class(ch))
        return 0;
    const int pk = ch->pcdata->pk_group;
    // Must come before the level ranges: level 49 would otherwise fall into the branch below and
    // get 5.
    if (ch->level == 49 && pk && ch->pcdata->clan_status == 10 && classes > 3)
        return 4;
    const bool three = classes == 3;
    if (ch->level <= 100) {
        if (pk == 0)
            return three ? 1 : 2;
        return three ? 3 : 5;
    }
    if (pk == 0)
        return three ? 1 : 6;
    // In this group clan_status alone decides: 7 gives rank 7, 8 gives rank 8.
    if (pk == 3)
        return ch->pcdata->clan_status < 8 ? 7 : 8;
    return three ? 3 : 6;
}

const char* title_rank_text(int rank, int sex, char case_letter)
{
    // The next call overwrites the text, so copy it before asking for a second title.
    static char text[GRAM_TEXT_SIZE];
    if (rank <= 0 || rank >= TITLE_RANK_COUNT)
        return "";
    return gram_string(text, title_words[rank][sex == SEX_FEMALE ? 1 : 0], case_letter);
}
