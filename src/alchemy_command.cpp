// The alchemist's workbench: charging liquids into elixirs, working them
// into essences, labelling and charging containers, and putting the spells
// of essences into potions, pills, wands and staves; the immortals' list
// of essences and the spell rarities.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "act.h"
#include "alchemy.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "util.h"

namespace {

// Words and texts of the command line; longer ones are cut.
constexpr size_t ALCHEMY_WORD_SIZE = 512;

// One way of working an elixir. do_alchemy finds the row by the player's action word and
// work_elixir hands its class and masks to elixir_step.
struct AlchemyOperation {
    // English and Russian words for the action, separated by a bar as keyword_matches takes them.
    const char* keywords;
    int operation;
    // Property bits that the work turns on in the container's value 3. work_elixir also uses both
    // masks to compute the result it expects.
    int set;
    // Property bits that the work turns off. Where a reference is computed they are cleared before
    // the set bits go in, so a bit present in both masks would end up set.
    int clear;
    const char* message;
};

// The rows are tried from the top and the first match wins, so a word shared by two rows would
// reach the upper one. Heating sets 2 (hot) and clears 4 (cold), and cooling is the reverse.
// Filtering has two zero masks: it asks for no property change of its own, so whatever
// elixir_changed reports after it came from the maturing step.
const AlchemyOperation alchemy_operations[] = {
    {"heating|нагревание", ELIXIR_PHYSICAL, 2, 4, "$c-Ti нагревае$yшь|т| жидкость в $o6."},
    {"cooling|охлаждение", ELIXIR_PHYSICAL, 4, 2, "$c-Ti остужае$yшь|т| жидкость в $o6."},
    {"boiling|кипячение", ELIXIR_PHYSICAL, 2, 4, "$c-Ti кипяти$yшь|т| жидкость в $o6."},
    {"freezing|замораживание", ELIXIR_PHYSICAL, 4, 2, "$c-Ti замораживае$yшь|т| жидкость в $o6."},
    {"distillation|перегонка", ELIXIR_PHYSICAL, 0, 6, "$c-Ti выпаривае$yшь|т| жидкость в $o6."},
    {"filtering|фильтрация", ELIXIR_PHYSICAL, 0, 0, "$c-Ti фильтруе$yшь|т| жидкость в $o6 сквозь песок."},
    {"infusion|настойка", ELIXIR_PHYSICAL, 0, 0x86,
     "$c-Ti закрывае$yшь|т| $o4 от света и произноси$yшь|т| простое заклинание, чтобы эликсир быстрее настоялся."},
    {"chill|холод", ELIXIR_SPELL, 4, 2,
     "$c-Ti произноси$yшь|т|: '{GХаасс шифф таш!{w'. Вокруг $o2 засверкало облачко снежинок."},
    {"fire|огонь", ELIXIR_SPELL, 2, 4,
     "$c-Ti произноси$yшь|т|: '{GДжархабрашарафайс!!{w'. Сполох горячего пламени ударил в $o4."},
    {"light|свет", ELIXIR_SPELL, 0, 0x80,
     "$c-Ti произноси$yшь|т|: '{GЛийсайя Алайя Лехайя!{w'. Внутри $o2 словно вспыхивает кусочек солнца... и "
     "исчезает, сделав эликсир прозрачным как слеза."},
    {"dark|тьма", ELIXIR_SPELL, 0x80, 0x38,
     "$c-Ti произноси$yшь|т|: '{GГароо Унхагазо Бануро Луго.{w'. Внутри $o2 появляется клубок черноты, который "
     "быстро распространяется по всему объёму."},
    {"swirl|эфир", ELIXIR_SPELL, 0, 0x100,
     "$c-Ti произноси$yшь|т|: '{GЧи-ка-са-ри-ка-ла-ди-ка-ан-ти-ка!{w'. Жидкость в $o6 образует крошечный водоворот, "
     "становится лёгкой и летучей... вокруг распространяется странный аромат."},
    {"energy|энергия", ELIXIR_SPELL, 2, 0,
     "$c-Ti, сделав страшное лицо, восклицае$yшь|т|: '{GАррварр!!!{w'. Голубоватый столб магической энергии "
     "пронзает $o4."},
    {"spark|молния", ELIXIR_SPELL, 2, 0,
     "$c-Ti восклицае$yшь|т|: '{GЗап!!!{w'. Крошечная молния с шумом ударяет в $o4."},
    {"cloud|облако", ELIXIR_SPELL, 0x180, 0,
     "$c-Ti произноси$yшь|т|: '{GТакаппелькаттель.{w'. В $o6 начинает клубиться туман, жидкость густеет и мутнеет."},
    {"wind|ветер", ELIXIR_SPELL, 0, 0x38,
     "$c-Ti произноси$yшь|т|: '{GСизз Уизз.{w'. Откуда-то налетает ветер, чуть не расплескав содержимое $o2, и "
     "исчезает столь же внезапно, как появился. Эликсир становится бесцветным и прозрачным."},
};

// Texts and value slots for one item kind. The dative and genitive fit the Russian sentences of
// test_contents, and the English word is for the immortals' list.
struct ItemKindWords {
    const char* dative;
    const char* genitive;
    const char* english;
    const char* charge_message;
    const char* make_message;
    // The first and last index into an item's value array that may hold a spell, both inclusive.
    // use_essence searches this range for a free slot and writes a new item's spell at first_slot.
    int first_slot;
    int last_slot;
};

// Indexed directly by EssenceItemKind, so the rows must stay in the order of that enum: potion,
// pill, wand, staff. A wand has slots 3 and 4, and a staff just slot 2.
const ItemKindWords item_kinds[ESSENCE_ITEM_KINDS] = {
    {"зелью", "зелья", "potion", "$c-Ti добавляе$yшь|т| немного эссенции в $o4.",
     "$c-Ti берё$yшь|т| маленький пузырёк, наливае$yшь|т| туда немного эссенции и, сопровождая заклинанием, "
     "закупоривае$yшь|т|.",
     1, 4},
    {"снадобью", "снадобья", "pill", "$c-Ti опускае$yшь|т| $o4 в эссенцию.",
     "$c-Ti берё$yшь|т| обычное маленькое печенье и смачивае$yшь|т| эссенцией.", 1, 4},
    {"волшебной палочке", "палочки", "wand", "$c-Ti смазывае$yшь|т| $o4 эссенцией.",
     "$c-Ti берё$yшь|т| небольшую берёзовую палочку и смазывае$yшь|т| её эссенцией.", 3, 4},
    {"посоху", "посоха", "staff", "$c-Ti натирае$yшь|т| $o4 эссенцией.",
     "$c-Ti берё$yшь|т| обычный тонкий посох из дуба и натирае$yшь|т| его эссенцией.", 2, 2},
};

// A roll equal to the skill still succeeds. Each call draws a fresh random number, so calling it
// twice for one action would give two independent chances.
bool skill_beats_roll(int skill)
{
    return skill >= random_percent();
}

// Accepts null, so callers can pass the result of a failed lookup straight in. The item type is
// tested before value 2, because that value names a liquid just for drink containers.
bool holds_essence(const OBJ_DATA* obj)
{
    return obj && obj->item_type == ITEM_DRINK_CON && obj->value[2] == LIQUID_ESSENCE;
}

// Gives the spell's name in the viewer's language. An invalid or nameless skill yields an empty
// string rather than null, so the result can go into a %s.
const char* spell_name(CHAR_DATA* ch, int sn)
{
    if (!valid_skill(sn) || !skill_table[sn].name)
        return "";
    return lang_text(ch, skill_table[sn].name, skill_table[sn].rus_name);
}

// Formats a stored time in the server's local time zone. Zero, the default of a record's time
// fields, shows as a dash instead of a date in 1970.
std::string date_text(int64_t when)
{
    if (when <= 0)
        return "-";
    // The format produces 16 characters for a four-digit year, well within the buffer.
    char text[32];
    const time_t t = time_t(when);
    struct tm parts;
    localtime_r(&t, &parts);
    strftime(text, sizeof text, "%d.%m.%Y %H:%M", &parts);
    return text;
}

// ---------------------------------------------------------------------------
// Immortal actions

bool essence_lends(const ESSENCE& e, int kind, EssenceSpell* spell)
{
    *spell = essence_spell(e.pattern, e.properties, 0, kind);
    // A skill of 0 means the essence has nothing for this item kind, though the spell structure is
    // filled in either way. The base level passed is 0 because a table record has no container
    // whose level could be used.
    return spell->skill > 0;
}

// Appends the full entry of one essence to the text: its record first, then a line for each item
// kind it lends a spell to.
void list_long(CHAR_DATA* ch, ESSENCE& e, std::string& text)
{
    // Stored power is brought up to the present hour before it is printed. This changes the
    // record, which is why the essence is taken by non-const reference.
    essence_power_update(&e);
    char line[1024];
    snprintf(line, sizeof line,
             "ESS #%-11d Str %s Pat %d By {W%s{w\r\n Created %5d times from %s to %s\r\n Used    %5d times to %s{x\r\n",
             e.pattern, alchemy_strength_word(e.properties), e.power, e.creator_name.c_str(), e.times_made,
             date_text(e.first_made).c_str(), date_text(e.last_made).c_str(), e.times_used,
             date_text(e.last_used).c_str());
    text += line;
    for (int kind = 0; kind < ESSENCE_ITEM_KINDS; ++kind) {
        EssenceSpell spell;
        if (!essence_lends(e, kind, &spell))
            continue;
        // LevelPlus is the spell level relative to the minimum level, with its sign: level 12
        // against a minimum of 10 prints +2.
        snprintf(line, sizeof line, " {G%-24s{w [%-8s] MinLevel=%d LevelPlus=%+d Spent=%d\r\n", spell_name(ch, spell.skill),
                 item_kinds[kind].english, spell.min_level, spell.level - spell.min_level, spell.spent);
        text += line;
    }
}

// Tells whether some item kind would get one of the wanted skills from this essence. It serves
// both spell and group searches, a single spell being a list of one.
bool lends_any_of(const ESSENCE& e, const std::vector<int>& skills)
{
    for (int kind = 0; kind < ESSENCE_ITEM_KINDS; ++kind) {
        EssenceSpell spell;
        if (essence_lends(e, kind, &spell) && std::find(skills.begin(), skills.end(), spell.skill) != skills.end())
            return true;
    }
    return false;
}

// Finds a skill group by its full name, ignoring case. The search starts at 1 because 0 is the
// answer for "no such group".
int group_number(const char* name)
{
    for (int g = 1; g < SKILL_GROUP_COUNT; ++g)
        if (skill_group_table[g].name && !strcasecmp(skill_group_table[g].name, name))
            return g;
    return 0;
}

// Collects the whole answer in one string and sends it through the pager at the end. The word
// "all" gives one short line per lent spell; other words select essences for the long form.
void alchemy_list(CHAR_DATA* ch, char* argument)
{
    char word[ALCHEMY_WORD_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Формат: alchemy list all|<spell>|<player>|<essentiod ID>\r\n", ch);
        return;
    }
    std::vector<ESSENCE>& table = essence_table();
    std::string text;
    bool found = false;
    // Leaves room beyond a full-size word, since the creator search puts the typed word itself
    // into its heading.
    char line[ALCHEMY_WORD_SIZE + 128];
    if (keyword_matches(ch, word, "-all|-все")) {
        text += "Краткий список всех эссенций:\r\n";
        // Starts at 1 because record 0 is reserved. Rows whose creator id is 0 are passed over
        // here and in the search below.
        for (size_t i = 1; i < table.size(); ++i) {
            if (table[i].creator_id == 0)
                continue;
            // One essence can produce up to four lines here, one for each item kind it suits, and
            // none if it lends nothing.
            for (int kind = 0; kind < ESSENCE_ITEM_KINDS; ++kind) {
                EssenceSpell spell;
                if (!essence_lends(table[i], kind, &spell))
                    continue;
                snprintf(line, sizeof line, "ESS #%-11d By {W%-12s{w Spell '{G%-24s{w' %+d Lev\r\n",
                         table[i].pattern, table[i].creator_name.c_str(), spell_name(ch, spell.skill),
                         spell.level - spell.min_level);
                text += line;
                found = true;
            }
        }
    } else {
        std::vector<int> skills;
        // The word is read as a spell first, then as a group, then as a pattern number, and last
        // as a creator's name. A creator whose name is also taken for a spell is therefore not
        // searched for by name.
        const int sn = skill_number(word);
        const int group = sn > 0 ? 0 : group_number(word);
        if (sn > 0) {
            snprintf(line, sizeof line, "Эссенции с заклинанием '%s':\r\n", spell_name(ch, sn));
            skills.push_back(sn);
        } else if (group > 0) {
            snprintf(line, sizeof line, "Эссенции с заклинаниями группы '%s':\r\n",
                     lang_text(ch, skill_group_table[group].name, skill_group_table[group].rus_name));
            // The members are pointers to skill numbers, ending with a null pointer. Numbers not
            // above 0 are skipped, so they cannot match the 0 that stands for "no spell".
            for (const int* const* member = skill_group_table[group].members; *member; ++member)
                if (**member > 0)
                    skills.push_back(**member);
        } else if (is_signed_number(word)) {
            // A search by number has no heading. The buffer must still be made an empty string,
            // because it is appended below whichever branch ran.
            line[0] = '\0';
        } else {
            snprintf(line, sizeof line, "Поиск эссенций по полному имени создателя: '%s':\r\n", word);
        }
        text += line;
        // Kept in 64 bits so that a number too large for an int matches no pattern instead of
        // wrapping round to a different one.
        const long long number = is_signed_number(word) ? strtoll(word, nullptr, 10) : 0;
        for (size_t i = 1; i < table.size(); ++i) {
            ESSENCE& e = table[i];
            if (e.creator_id == 0)
                continue;
            bool match;
            // A non-empty skill list decides first. The next test catches a group that gave no
            // usable skills: it matches nothing, rather than having its name compared with
            // creators. The creator comparison is exact, including case.
            if (!skills.empty())
                match = lends_any_of(e, skills);
            else if (sn > 0 || group > 0)
                match = false;
            else if (is_signed_number(word))
                match = e.pattern == number;
            else
                match = e.creator_name == word;
            if (match) {
                list_long(ch, e, text);
                found = true;
            }
        }
    }
    if (!found)
        text += "Ни одной эссенции не найдено.\r\n";
    write_paged_to_char(text.c_str(), ch);
}

// With a spell name alone this shows the spell's rarity; with a value as well it changes the
// rarity and saves it.
void alchemy_rarity(CHAR_DATA* ch, char* argument)
{
    char name[ALCHEMY_WORD_SIZE];
    char value[ALCHEMY_WORD_SIZE];
    argument = split_first_word(argument, name);
    split_first_word(argument, value);
    if (!name[0]) {
        write_to_char("Формат: alc rarity '<spell name>' <rarity value>\r\n", ch);
        return;
    }
    const int sn = skill_number(name);
    if (sn <= 0 || !(skill_table[sn].flags & SKILL_SPELL)) {
        write_to_char("Неизвестное заклинание.\r\n", ch);
        return;
    }
    if (!value[0]) {
        print_to_char(ch, "Трудность заклинания '%s' = %d (в минутах).\r\n", spell_name(ch, sn),
                      skill_table[sn].alchemy_energy);
        return;
    }
    // Text that is not a number becomes 0 and is then refused by the range check. The check is
    // made on the 64-bit value, so the later cast to int cannot lose anything.
    const long long rarity = is_signed_number(value) ? strtoll(value, nullptr, 10) : 0;
    if (rarity < 1 || rarity > 1000) {
        write_to_char("Трудность должна быть в диапазоне от 1 до 1000 минут.\r\n", ch);
        return;
    }
    skill_table[sn].alchemy_energy = int(rarity);
    print_to_char(ch, "Установлена трудность %d для заклинания '%s'.\r\n", int(rarity), spell_name(ch, sn));
    log("Alchemy rarity for '%s' set to %d by %s.", skill_table[sn].name, int(rarity), ch->name);
    // Saved at once, so the new rarity does not depend on some later save.
    alchemy_save();
}

// ---------------------------------------------------------------------------
// Actions before the common container checks

void label_or_name(CHAR_DATA* ch, const char* action, char* argument)
{
    // The first word names the container, and what follows is taken as a phrase for the label or
    // the name. Both actions demand a carried container that holds essence.
    char container_word[ALCHEMY_WORD_SIZE];
    char text[ALCHEMY_WORD_SIZE];
    argument = split_first_word(argument, container_word);
    split_phrase(argument, text);
    OBJ_DATA* container = container_word[0] ? find_obj_carried(ch, container_word, ch, '4') : nullptr;
    if (!holds_essence(container)) {
        write_to_char("Нужно указать сосуд с эссенцией.\r\n", ch);
        return;
    }
    // A label replaces the container's description. The other accepted words fall through to the
    // naming code, where the 1 to 10 limit applies; a label has no such limit here.
    if (keyword_matches(ch, action, "label|надпись")) {
        std::string look = "Ты видишь надпись: ";
        look += text;
        look += "\r\n";
        container->set_descr(String(look.c_str()));
        write_to_char("Готово.\r\n", ch);
        return;
    }
    const size_t length = strlen(text);
    if (length < 1 || length > 10) {
        write_to_char("Дополнительное название объекта может быть от 1 до 10 символов.\r\n", ch);
        return;
    }
    // The new word goes in front of the prototype's keywords, not the current ones, so renaming
    // does not pile up. With a prototype named "flask", "red" gives "red flask", and a later
    // "blue" gives "blue flask".
    std::string keywords = text;
    if (container->prototype && container->prototype->name) {
        keywords += ' ';
        keywords += container->prototype->name;
    }
    container->set_name(keywords.c_str());
    write_to_char("Готово.\r\n", ch);
}

// Rebuilds the short description of an alchemical potion, pill or wand from its prototype's
// description and its first spell. The player does not choose the text.
void rename_item(CHAR_DATA* ch, int skill, char* argument)
{
    char word[ALCHEMY_WORD_SIZE];
    split_first_word(argument, word);
    OBJ_DATA* obj = word[0] ? find_obj_carried(ch, word, ch, '4') : nullptr;
    if (!obj) {
        write_to_char("Не найден магический предмет.\r\n", ch);
        return;
    }
    // An object without a prototype gets 0 and fails the range test below, so the prototype can be
    // used freely after it. The accepted range is 49 to 51: potion, pill and wand.
    const int vnum = obj->prototype ? obj->prototype->vnum : 0;
    if (vnum < ALCHEMY_POTION_VNUM || vnum > ALCHEMY_POTION_VNUM + ESSENCE_WAND) {
        write_to_char("Этот предмет невозможно переименовать.\r\n", ch);
        return;
    }
    if (!skill_beats_roll(skill)) {
        write_to_char("Ничего не вышло.\r\n", ch);
        return;
    }
    // These indexes agree with first_slot in item_kinds: a wand keeps its first spell in value 3,
    // a potion or pill in value 1.
    const int sn = obj->item_type == ITEM_WAND ? obj->value[3] : obj->value[1];
    const char* base = obj->prototype->short_descr ? obj->prototype->short_descr : "";
    std::string name = base;
    if (valid_skill(sn) && skill_table[sn].name) {
        name += " с заклинанием '";
        name += spell_name(ch, sn);
        name += "'";
    } else {
        name += " без заклинания";
    }
    obj->set_short_descr(name.c_str());
    write_to_char("OK.\r\n", ch);
}

// Moves the level of an essence container up or down to the level given. That level matters later,
// because test_contents and use_essence pass it to essence_spell as the base level.
void charge_essence(CHAR_DATA* ch, const char* action, int skill, char* argument)
{
    char container_word[ALCHEMY_WORD_SIZE];
    char level_word[ALCHEMY_WORD_SIZE];
    argument = split_first_word(argument, container_word);
    split_first_word(argument, level_word);
    OBJ_DATA* container = container_word[0] ? find_obj_carried(ch, container_word, ch, '4') : nullptr;
    if (!container) {
        write_to_char("Нужно указать сосуд с эссенцией.\r\n", ch);
        return;
    }
    if (!holds_essence(container)) {
        write_to_char("В сосуде должна быть эссенция.\r\n", ch);
        return;
    }
    const bool discharge = keyword_matches(ch, action, "discharge|разрядить");
    // A missing or non-numeric level counts as 0. Charging to it is normally refused below as a
    // change in the wrong direction.
    const long long wanted = is_signed_number(level_word) ? strtoll(level_word, nullptr, 10) : 0;
    const long long change = wanted - container->level;
    // The change must go the way the action says. With the container at level 10, a wanted level
    // of 7 gives -3, which suits discharging and is refused for charging. Asking for the present
    // level is refused both ways.
    if (discharge ? change >= 0 : change <= 0) {
        write_to_char("Как ты себе это представляешь?\r\n", ch);
        return;
    }
    // The full price of 20 must be at hand before the roll, even though a failure takes less.
    if (ch->mana <= 19) {
        write_to_char("У тебя недостаточно маны.\r\n", ch);
        return;
    }
    // Raising needs a character of at least the wanted level, while lowering has no such limit.
    // Discharging to 0 or below passes the direction test but fails here and still costs mana.
    if (skill_beats_roll(skill) && (change < 1 || ch->level >= wanted) && wanted > 0) {
        // The cast is harmless: a raised level is at most the character's own, and a lowered one
        // lies between 0 and the old level.
        container->level = int(wanted);
        ch->mana -= 20;
        act(ch, container, nullptr, TO_ALL | TO_SPELLSPAM, POS_RESTING,
            discharge ? "Эссенция в $o6 полыхнула {Mмалиновым{w." : "Эссенция в $o6 полыхнула {Gзелёным{w.");
        return;
    }
    write_to_char("Ничего не вышло (кончилась мана, эссенция стала слишком сильной/слабой или просто не хватило "
                  "умения).\r\n",
                  ch);
    // A failure costs half the price of a success and leaves the container's level alone.
    ch->mana -= 10;
}

// ---------------------------------------------------------------------------
// Actions on a container in the laboratory

void charge_with_mana(CHAR_DATA* ch, int skill, OBJ_DATA* container)
{
    // Water, elixir and essence are refused, each with its own message. Other liquids go on to
    // become an elixir.
    switch (container->value[2]) {
    case LIQUID_WATER:
        write_to_char("Вода не может быть основой эликсира.\r\n", ch);
        return;
    case LIQUID_ELIXIR:
        write_to_char("Тут уже есть эликсир.\r\n", ch);
        return;
    case LIQUID_ESSENCE:
        write_to_char("Тут уже готовая эссенция.\r\n", ch);
        return;
    default:
        break;
    }
    if (ch->mana <= 49) {
        write_to_char("У тебя недостаточно маны.\r\n", ch);
        return;
    }
    // A failed roll costs 25 mana against 50 for success, and leaves the liquid as it was so the
    // player can try again.
    if (!skill_beats_roll(skill)) {
        write_to_char("Ты пытаешься сосредоточиться, но у тебя ничего не получается.\r\n", ch);
        ch->mana -= 25;
        learn_by_use(ch, gsn_alchemy, false, 3);
        return;
    }
    ch->mana -= 50;
    // The original liquid must be remembered before value 2 is overwritten below. A number outside
    // the liquid table falls back to entry 0, which keeps the index valid.
    const int liquid = container->value[2] >= 0 && container->value[2] < LIQUID_COUNT ? container->value[2] : 0;
    // Properties (value 3) and pattern (value 4) start from the same base number of the liquid.
    // Later work reads value 4 to seed the generator and value 3 for the visible properties.
    container->value[3] = container->value[4] = liquid_table[liquid].alchemy_base;
    container->value[2] = LIQUID_ELIXIR;
    act(ch, container, nullptr, TO_ALL, POS_RESTING, "Жидкость в $o6 наполняется энергией и начинает тихо бурлить.");
    container->extra_flags |= ITEM_MAGIC;
}

void work_elixir(CHAR_DATA* ch, int skill, OBJ_DATA* container, const AlchemyOperation& op)
{
    if (container->value[2] != LIQUID_ELIXIR) {
        write_to_char("В сосуде должен быть эликсир.\r\n", ch);
        return;
    }
    // Taken before the step, which may change value 3; the comparison at the end needs the old
    // properties.
    const int before = container->value[3];
    // The elixir's own pattern starts the sequence, so that each elixir
    // matures its own way and the same work repeats its outcome.
    seeded_range_reset(uint32_t(container->value[4]));
    // On a false answer nothing is announced and the container is not touched again.
    if (!elixir_step(ch, container, op.operation, skill, op.set, op.clear))
        return;
    act(ch, container, nullptr, TO_ALL | TO_SPELLSPAM, POS_RESTING, "%s", op.message);
    // The reference is what the masks alone would have produced, so the report covers just the
    // deviations from it. Heating an elixir with properties 0x104 gives (0x104 & ~4) | 2 = 0x102;
    // if the step leaves exactly that, there is no difference to tell.
    elixir_changed(container, (before & ~op.clear) | op.set);
}

// Shows the power of an essence as an impression instead of a number. The gesture is shown before
// the skill roll, so the room sees failed attempts too.
void read_power(CHAR_DATA* ch, int skill, OBJ_DATA* container)
{
    if (container->value[2] != LIQUID_ESSENCE) {
        write_to_char("В сосуде должна быть эссенция.\r\n", ch);
        return;
    }
    act(ch, container, nullptr, TO_ALL, POS_RESTING,
        "$c-Ti вглядывае$yшься|тся| в $o4 и бормоче$yшь|т|: 'фухарррр'.");
    if (!skill_beats_roll(skill)) {
        write_to_char("Ты видишь только эссенцию и больше ничего.\r\n", ch);
        return;
    }
    // Records are found by pattern, so containers holding the same pattern share one record and
    // one power.
    ESSENCE* record = essence_record_for(container->value[4]);
    if (!record) {
        write_to_char("Ты ощущаешь пустоту. Учебник алхимии советует в таких\r\nслучаях изготовить какой-нибудь "
                      "алхимический предмет.\r\n",
                      ch);
        return;
    }
    // Recovery is worked out on demand, so without this call the reading could show an old, lower
    // power.
    essence_power_update(record);
    const int power = record->power;
    // The tests run from high to low, so each needs just its lower bound: 70 to 99 is bright, 30
    // to 69 plain, 0 to 29 faint, -100 to -1 cold. Power can be negative, and anything under -100
    // reaches the last text.
    if (power >= 100)
        write_to_char("Ты видишь {Wслепящий свет{w и ощущаешь мощный поток энергии.\r\n", ch);
    else if (power >= 70)
        write_to_char("Ты видишь {Yяркое сияние{w и чувствуешь струящуюся энергию.\r\n", ch);
    else if (power >= 30)
        write_to_char("Ты видишь {Rсияние{w и чувствуешь струящуюся энергию.\r\n", ch);
    else if (power >= 0)
        write_to_char("Ты видишь {Bнекое свечение{w и ощущаешь слабые вибрации.\r\n", ch);
    else if (power >= -100)
        write_to_char("{DТы чувствуешь леденящий холод.{w\r\n", ch);
    else
        write_to_char("Три {rкрасных глаза{w с чёрными зрачками смотрят на тебя, не мигая.\r\n", ch);
}

// Identifies an elixir or essence. Both get their contents, kind and strength; an essence also
// gets its list of spells, which is then written into the container's short description.
void test_contents(CHAR_DATA* ch, int skill, OBJ_DATA* container)
{
    const int liquid = container->value[2];
    if (liquid == LIQUID_ELIXIR)
        act(ch, container, nullptr, TO_ALL, POS_RESTING, "$c-Ti нюхае$yшь|т| жидкость в $o6 и бормоче$yшь|т|: 'нусс'.");
    else if (liquid != LIQUID_ESSENCE) {
        write_to_char("В сосуде должна быть эссенция или эликсир.\r\n", ch);
        return;
    }
    // Failure gives no message of its own and leaves the container's name alone.
    if (!skill_beats_roll(skill))
        return;
    show_container_contents(ch, container);
    const int pattern = container->value[4], properties = container->value[3];
    // The kind is bits 24 to 26 of the pattern: 0x05001234 gives 5. The mask keeps the index
    // within 0 to 7 even for a negative pattern, which fits the eight entries of essence_kinds; a
    // change in their number needs a change here.
    print_to_char(ch, "%s вида '%s'. Крепость: %s.\r\n", liquid == LIQUID_ELIXIR ? "Эликсир" : "Эссенция",
                  essence_kinds[(pattern >> 24) & 7].name, alchemy_strength_word(properties));
    if (liquid != LIQUID_ESSENCE)
        return;
    act(ch, container, nullptr, TO_ROOM, POS_RESTING, "$n очень долго бубнит какие-то магические формулы над $o5.");
    write_to_char("Ты перебираешь известные тебе заклинания...\r\n", ch);
    std::string list;
    for (int kind = 0; kind < ESSENCE_ITEM_KINDS; ++kind) {
        // Unlike the immortals' list, this uses the container's own level as the base, and
        // use_essence makes the same call. The figures shown are therefore those that apply until
        // the container's level or contents change.
        const EssenceSpell spell = essence_spell(pattern, properties, container->level, kind);
        if (spell.skill <= 0)
            continue;
        print_to_char(ch,
                      "Эта эссенция может применяться для добавления к %s\r\n заклинания '%s' уровня %d,\r\n расход "
                      "эссенции составит: %d,\r\n а уровень %s достигнет %d.\r\n",
                      item_kinds[kind].dative, spell_name(ch, spell.skill), spell.level, spell.spent,
                      item_kinds[kind].genitive, spell.min_level);
        if (!list.empty())
            list += ", ";
        list += "для ";
        list += item_kinds[kind].genitive;
        list += " с '";
        list += spell_name(ch, spell.skill);
        list += "'";
    }
    // Starts from the prototype's description, so testing again replaces the earlier list instead
    // of adding to it.
    std::string name = container->prototype && container->prototype->short_descr ? container->prototype->short_descr : "";
    if (list.empty()) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ни одно не подходит.");
        name += " из-под пустой эссенции";
    } else {
        name += " из-под эссенции ";
        name += list;
    }
    container->set_short_descr(name.c_str());
}

// Making a potion, pill or wand, or charging a carried one.
void use_essence(CHAR_DATA* ch, const char* action, char* container_word)
{
    // A null item after the choice below means that a new object is to be made; otherwise the
    // carried one is charged. A kind of -1 marks an item that takes no essence.
    int kind = -1;
    OBJ_DATA* item = nullptr;
    // The making words are tried before the inventory, so a carried object cannot be reached by a
    // word that matches one of them. No word makes a staff; that kind comes from the branch below.
    if (keyword_matches(ch, action, "potion|зелье")) {
        kind = ESSENCE_POTION;
    } else if (keyword_matches(ch, action, "pill|снадобье")) {
        kind = ESSENCE_PILL;
    } else if (keyword_matches(ch, action, "wand|палочка")) {
        kind = ESSENCE_WAND;
    } else {
        item = find_obj_carried(ch, action, ch, '4');
        if (!item) {
            write_to_char("Неправильно указано действие или не найден магический предмет.\r\n", ch);
            return;
        }
        // A weapon counts as the staff kind when its value 2, the single slot of that kind,
        // already holds a number above 0. Its spell is thus exchanged or kept, not newly
        // introduced.
        if (item->item_type == ITEM_WAND)
            kind = ESSENCE_WAND;
        else if ((item->item_type == ITEM_WEAPON || item->item_type == ITEM_TAIL_WEAPON) && item->value[2] > 0)
            kind = ESSENCE_STAFF;
        else if (item->item_type == ITEM_POTION)
            kind = ESSENCE_POTION;
        else if (item->item_type == ITEM_PILL)
            kind = ESSENCE_PILL;
        if (kind < 0) {
            write_to_char("Этот предмет нельзя подвергнуть обработке алхимической эссенцией.\r\n", ch);
            return;
        }
        if (item->extra_flags & ITEM_ARCANE) {
            write_to_char("Этот предмет уже обработан алхимической эссенцией.\r\n", ch);
            return;
        }
    }
    // do_alchemy has already found a drink container by this word; what is added here is that it
    // must hold essence.
    OBJ_DATA* container = find_obj_carried(ch, container_word, ch, '4');
    if (!holds_essence(container)) {
        write_to_char("В сосуде должна быть эссенция.\r\n", ch);
        return;
    }
    const EssenceSpell spell = essence_spell(container->value[4], container->value[3], container->level, kind);
    const ItemKindWords& words = item_kinds[kind];
    int slot = -1;
    if (item) {
        // The values belong to the object as a whole, so charging a stack would enchant every unit
        // for the price of one.
        if (item->quantity > 1 || item->unit_count() > 1) {
            write_to_char("Предметы можно обрабатывать только по одному. Используй split, put или drop, чтобы "
                          "отделить один.\r\n",
                          ch);
            return;
        }
        bool present = false;
        // Looks for the same spell and for the first free slot in a single pass. For a potion with
        // slots 12, 0, 0, 0, spell 30 goes to slot 2, while spell 12 is already present.
        for (int s = words.first_slot; s <= words.last_slot; ++s) {
            if (spell.skill > 0 && item->value[s] == spell.skill)
                present = true;
            if (slot < 0 && item->value[s] <= 0)
                slot = s;
        }
        // A spell that is already there leaves the slots alone, though the level changes and the
        // marking below still happen. When all slots are taken, the first one is overwritten.
        if (present)
            slot = -1;
        else if (slot < 0)
            slot = words.first_slot;
        act(ch, item, nullptr, TO_ALL, POS_RESTING, "%s", words.charge_message);
    } else {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", words.make_message);
    }
    // Too little essence stops the work without spending any. The message about applying it has
    // already been shown by then.
    if (container->value[1] < spell.spent) {
        write_to_char("Не хватает эссенции.\r\n", ch);
        return;
    }
    // Here the essence is lost: either it has no spell for this kind or the character is below the
    // minimum level. The item stays unchanged.
    if (spell.skill <= 0 || ch->level < spell.min_level) {
        container_add_amount(container, -spell.spent);
        write_to_char("Ничего не произошло - эссенция потрачена впустую.\r\n", ch);
        return;
    }
    if (item) {
        if (slot >= 0)
            item->value[slot] = spell.skill;
        // Value 0 is the spell level of potions, pills and wands. It can only go down here, so
        // charging a strong item with a weak essence weakens it: 30 with a level 20 spell becomes
        // 20. A weapon's value 0 is left alone.
        if (kind != ESSENCE_STAFF && item->value[0] > spell.level)
            item->value[0] = spell.level;
        // The item's own level moves the other way: it is raised to the spell's minimum and not
        // lowered.
        if (item->level < spell.min_level)
            item->level = spell.min_level;
    } else {
        // Prototype numbers follow the enum order: 49 potion, 50 pill, 51 wand. Reordering the
        // item kinds would make the wrong objects.
        OBJ_INDEX_DATA* proto = get_obj_index(ALCHEMY_POTION_VNUM + kind);
        // A missing prototype is logged and ends the work before any essence is spent.
        if (!proto) {
            log_bug("do_alchemy: no prototype %d for a made item.", ALCHEMY_POTION_VNUM + kind);
            return;
        }
        item = create_object(proto, spell.min_level, false);
        item->level = spell.min_level;
        if (kind != ESSENCE_STAFF)
            item->value[0] = spell.level;
        if (kind == ESSENCE_WAND || kind == ESSENCE_STAFF) {
            const int charges = seeded_number_range(5, 40);
            item->charges = charges;
            // A wand has its charge count in value 1 as well as in the charges field, and both
            // must start equal.
            if (kind == ESSENCE_WAND)
                item->value[1] = charges;
        }
        item->value[words.first_slot] = spell.skill;
        // If the object does not get into the inventory, the pointer is dropped so that the code
        // below neither announces nor marks it. The essence is spent all the same.
        if (!item->into_inventory(ch))
            item = nullptr;
    }
    if (item) {
        act(ch, item, nullptr, TO_CHAR, POS_DEAD, "Ты ощущаешь, как магическая энергия вливается в $o4.");
        // Marking must come before the essence is taken out: a container emptied by the
        // subtraction is discharged to water and no longer carries the pattern.
        essence_mark_item(ch, container, item);
    }
    container_add_amount(container, -spell.spent);
}

} // namespace

// The command's entry point. It sorts the action word through a chain of tests whose order
// matters: immortal actions, then those that need no laboratory, then the common container checks,
// then work on the contents. Each path returns false.
bool do_alchemy(CHAR_DATA* ch, char* argument)
{
    const int skill = get_skill(ch, gsn_alchemy);
    if (skill <= 0) {
        write_to_char("Ты не алхимик.\r\n", ch);
        return false;
    }
    char action[ALCHEMY_WORD_SIZE];
    argument = split_first_word(argument, action);
    if (!action[0]) {
        write_to_char("Надо указать действие (help alchemy).\r\n", ch);
        return false;
    }
    // For other characters these two words are not special and go on through the tests below like
    // any unknown action.
    if (trust_level(ch) > LEVEL_HERO) {
        if (keyword_matches(ch, action, "list|список")) {
            alchemy_list(ch, argument);
            return false;
        }
        if (keyword_matches(ch, action, "rarity|редкость")) {
            alchemy_rarity(ch, argument);
            return false;
        }
    }
    // These actions, renaming and charging are handled before the laboratory check, so they work
    // anywhere and cause no delay here. Each looks up its own object.
    if (keyword_matches(ch, action, "label|name|имя|надпись")) {
        label_or_name(ch, action, argument);
        return false;
    }
    if (keyword_matches(ch, action, "rename|переименовать")) {
        rename_item(ch, skill, argument);
        return false;
    }
    if (keyword_matches(ch, action, "charge|discharge|зарядить|разрядить")) {
        charge_essence(ch, action, skill, argument);
        return false;
    }

    char container_word[ALCHEMY_WORD_SIZE];
    split_first_word(argument, container_word);
    OBJ_DATA* container = container_word[0] ? find_obj_carried(ch, container_word, ch, '4') : nullptr;
    if (!container || container->item_type != ITEM_DRINK_CON) {
        write_to_char("Надо указать сосуд для жидкости.\r\n", ch);
        return false;
    }
    // From here on the amount is between 1 and 1000 units. Value 1 is the amount and value 2 the
    // liquid.
    if (container->value[1] <= 0) {
        act(ch, container, nullptr, TO_CHAR, POS_DEAD, "В $o6 пусто.");
        return false;
    }
    if (container->value[1] > 1000) {
        write_to_char("Тут слишком много жидкости.\r\n", ch);
        return false;
    }
    if (!in_laboratory(ch))
        return false;
    // The delay is set before the action is examined, so failed rolls, a wrong liquid and unknown
    // words cost it too.
    wait_at_least(ch, 4);

    if (keyword_matches(ch, action, "mana|мана")) {
        charge_with_mana(ch, skill, container);
        return false;
    }
    // The first matching row ends the search. Words that match no row go on to the power and test
    // actions.
    for (const AlchemyOperation& op : alchemy_operations)
        if (keyword_matches(ch, action, op.keywords)) {
            work_elixir(ch, skill, container, op);
            return false;
        }
    if (keyword_matches(ch, action, "power|сила")) {
        read_power(ch, skill, container);
        return false;
    }
    if (keyword_matches(ch, action, "test|попробовать")) {
        test_contents(ch, skill, container);
        return false;
    }
    // Whatever is left is either a word for making an item or the name of a carried one. An item
    // named like an action above has to be called by another keyword.
    use_essence(ch, action, container_word);
    return false;
}
