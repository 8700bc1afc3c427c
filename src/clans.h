// Clans and their members: ranks and their names, joining and leaving a
// clan, and the member records that the clan lists show.
#pragma once

struct CHAR_DATA;
struct CLAN_DATA;
struct CLANPLR_DATA;

constexpr int CLAN_RANK_COUNT = 11;
constexpr int CLAN_RANK_LEADER = 10;
// From this rank on members expel, raise and declare diplomacy.
constexpr int CLAN_RANK_OFFICER = 8;
// An immortal working on a clan counts with this rank.
constexpr int CLAN_RANK_IMMORTAL = 5;

// Sort orders of the member list.
constexpr int CLAN_ORDER_NAME = 1;
constexpr int CLAN_ORDER_RANK = 2;
constexpr int CLAN_ORDER_SEEN = 3;
constexpr int CLAN_ORDER_LEVEL = 4;

// What a new clan says about the crucified victims of its members.
inline constexpr const char* CLAN_CRUCIFIX_LONG_DESCR = "Труп $c2, распятый на кресте, высится тут.";
inline constexpr const char* CLAN_CRUCIFIX_DESCRIPTION =
    "На огромном деревянном кресте распят труп $c2, котор$gое|ого|ую|| убил$A $C1.\r\n"
    "Глядя на то, как кровь стекает по брёвнам и собирается в лужицу, ты чувствуешь, что\r\n"
    "тебе больше не хочется связываться с воинами клана $K.\r\n";

// Both are players and b is in a's clan.
bool in_same_clan(CHAR_DATA* a, CHAR_DATA* b);

// The clan's own name of the rank for the sex (1 male, 2 female, any other
// neutral) when it has all 33 names, else the common name; "bug" outside
// 0..10.
const char* clan_rank_name(int rank, CLAN_DATA* clan, int sex);
// "1".."11" give ranks 0..10; any other text is the start of a rank's male
// name (clan may be null). -1 when nothing fits.
int clan_rank_by_text(const char* text, CLAN_DATA* clan);
// All eleven ranks named for all three sexes.
bool clan_has_rank_names(CLAN_DATA* clan);
void clan_rank_table_show(CHAR_DATA* viewer, CLAN_DATA* clan);

// The player joins at rank 0; nothing for null arguments or a mobile.
void clan_add_member(CHAR_DATA* player, CLAN_DATA* clan);
// The player leaves his clan: out of its hall first, then off its member
// list, the hall's guest list and its leaders.
void clan_remove_member(CHAR_DATA* player);
// The member record takes the player's present state; the last-seen time
// only when he is really in the game.
void clan_member_fill(CHAR_DATA* player, CLANPLR_DATA* rec);
void clan_member_refresh_on_quit(CHAR_DATA* ch);
// Negative, zero or positive by the order; members in the game count with
// their live rank, level and the present time.
int clan_member_compare(CLANPLR_DATA* a, CLANPLR_DATA* b, int order);
// The member table is written with the next save, unless it is being read.
void clan_members_changed();
// A player file names a clan that no longer exists: no member record of
// any clan keeps the player.
void clan_forget_member(CHAR_DATA* ch, const char* clan_name);

// Every "{" and the character after it removed, in place; "{{" too.
char* strip_colour_codes_in_place(char* text);
// Without blanks, lower case, the first letter upper case (shared buffer).
const char* compact_capitalised(const char* text);
// The clan's one-word name, from the English part of its who-name, as
// notes address it (shared buffer).
const char* clan_plain_name(CLAN_DATA* clan);

// The clan's who-list name for a reader of the language (0 English,
// otherwise Russian), centred in 12 columns; 12 blanks without a clan.
// Shared buffer.
const char* clan_who_name(int language, CLAN_DATA* clan);

// The rank a character acts with in clan commands.
int clan_rank_of(CHAR_DATA* ch);
