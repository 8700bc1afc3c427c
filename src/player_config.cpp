// The config command over one table of options, the handlers of the
// options with more than two states, and the short toggle commands.
#include "player_config.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "handlers.h"
#include "keywords.h"
#include "login.h"
#include "mem.h"
#include "note.h"
#include "stats.h"
#include "util.h"

namespace {

using ConfigHandler = bool (*)(CHAR_DATA*, const char*);

// A row takes one of three forms. A heading has the name * and keeps its title in help. A plain
// option has one bit, in word1 or word2, and all three texts, and is served by the generic
// functions below. An option with a handler has zero bits and null texts, so it must go to its
// handler before anything reads those fields.
struct ConfigRow {
    NAME_PAIR name;
    uint32_t word1; // bits of the first setting word
    uint32_t word2; // bits of the second setting word
    int level;      // lowest trust that sees and changes it
    const char* help;
    // Printed by switch_row, which adds the final period and line ending, so neither belongs in
    // the text.
    const char* on_text;
    const char* off_text;
    ConfigHandler handler;
};

// For a character whose trust is below 102, rows of this level are left out of the list and
// answered as unknown options.
constexpr int IMMORTAL_OPTION = 102;

// The rows and their bits are the player file's format: never renumber.
// A row named "*" heads a section of the list.
const ConfigRow config_rows[] = {
    {{"*", "*"}, 0, 0, 0, "\r\n                    Автоматически выполняемые команды", nullptr, nullptr, nullptr},
    {{"autoaffect", "воздействия"}, 0x2000, 0, 0, "Показывать ли воздействия (affects) в команде score",
     "Воздействия (affects) теперь показываются и в команде score",
     "Воздействия (affects) теперь не показываются в команде score", nullptr},
    {{"autoassist", "автопомощь"}, 0x20000, 0, 0, "При атаке игрока из твоей группы ты атакуешь автоматически",
     "Теперь ты автоматически помогаешь своей группе в бою", "Ты больше не помогаешь своей группе в бою автоматически",
     nullptr},
    {{"autoexit", "выходы"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::autoexit},
    {{"autogold", "золото"}, 0x200000, 0, 0, "Автоматически брать деньги из тел убитых тобой противников",
     "Ты будешь автоматически брать деньги из тел убитых противников",
     "Ты не будешь автоматически брать деньги из тел убитых противников", nullptr},
    {{"autolook", "осматривать"}, 0x80000, 0, 0, "Автоматически смотреть в тела убитых после смерти",
     "Ты будешь автоматически осматривать тела убитых противников",
     "Ты не будешь автоматически осматривать тела убитых противников", nullptr},
    {{"autoloot", "мародёрство"}, 0x40000, 0, 0, "Автоматически брать вещи из тел убитых тобой противников",
     "Ты будешь автоматически брать вещи из тел убитых противников",
     "Ты не будешь автоматически брать вещи из тел убитых противников", nullptr},
    {{"autorecall", "возврат"}, 0x800000, 0, 0, "Делать ли автоматически 'recall' в бою при lost link",
     "При потере связи в бою ты автоматически вернёшься (recall)",
     "При потере связи в бою ты не будешь возвращаться автоматически", nullptr},
    {{"autoreplay", "автоповтор"}, 0x20000000, 0, 0, "Делать ли 'auto replay' для показа непрочитанных сообщений",
     "Непрочитанные сообщения будут показаны автоматически",
     "Непрочитанные сообщения не будут показываться автоматически", nullptr},
    {{"autosac", "жертвовать"}, 0x100000, 0, 0, "Приносить ли автоматически тела убитых в жертву",
     "Ты будешь автоматически приносить тела убитых в жертву",
     "Ты не будешь автоматически приносить тела убитых в жертву", nullptr},
    {{"autosilver", "серебро"}, 0, 0x2, 0, "Выбрасывать ли серебро автоматически",
     "Серебро будет выбрасываться автоматически", "Серебро не будет выбрасываться автоматически", nullptr},
    {{"autosplit", "делить"}, 0x400000, 0, 0, "Делить ли деньги убитых между своей группой автоматически",
     "Деньги убитых будут автоматически делиться между твоей группой",
     "Деньги убитых не будут делиться между твоей группой автоматически", nullptr},
    {{"graffiti", "надписи"}, 0, 0x4, 0, "Показывать ли надписи в комнате (graffiti) автоматически",
     "Надписи в комнатах показываются автоматически", "Надписи в комнатах не показываются автоматически", nullptr},
    {{"*", "*"}, 0, 0, 0, "\r\n                      Ограничения внешних воздействий", nullptr, nullptr, nullptr},
    {{"cancel", "отменять"}, 0x4, 0, 0, "Позволяет другим игрокам колдовать на тебя cancellation и resistance",
     "Теперь другие игроки могут колдовать на тебя cancellation и resistance",
     "Теперь другие игроки не смогут колдовать на тебя cancellation и resistance", nullptr},
    {{"summon", "призывать"}, 0x10, 0, 0, "Позволяет другим игрокам призывать (summon) тебя",
     "Теперь другие игроки могут призвать тебя.\r\nВнимание: тебя могут призвать не туда и не тогда, когда ты "
     "этого ожидаешь",
     "Теперь другие игроки не смогут призвать тебя", nullptr},
    {{"gate", "переноситься"}, 0, 0x800, 0, "Позволяет другим игрокам переноситься (gate) к тебе",
     "Теперь другие игроки могут переноситься к тебе", "Теперь другие игроки не смогут переноситься к тебе", nullptr},
    {{"follow", "следовать"}, 0x20, 0, 0, "Позволяет другим игрокам следовать (follow) за тобой",
     "Теперь другие игроки могут следовать за тобой", "Теперь другие игроки не смогут следовать за тобой", nullptr},
    {{"send", "посылки"}, 0x40, 0, 0, "Позволяет другим игрокам посылать тебе посылки и переводы",
     "Теперь другие игроки могут посылать тебе посылки и переводы",
     "Теперь другие игроки не смогут посылать тебе посылки и переводы", nullptr},
    {{"give", "передачи"}, 0, 0x400000, 0, "Позволяет любым игрокам давать тебе вещи", "Ты принимаешь вещи ото всех",
     "Ты принимаешь вещи только от своих согруппников и соклановиков", nullptr},
    {{"beep", "бип"}, 0x80, 0, 0, "Разрешить передачу сигнала BEEP ({{*)", "Сигнал BEEP теперь передаётся тебе",
     "Сигнал BEEP тебе больше не передаётся", nullptr},
    {{"getexp", "получатьопыт"}, 0x1000000, 0, 0, "Переходить ли на следующий уровень",
     "Ты будешь переходить на следующий уровень", "Ты не будешь переходить на следующий уровень", nullptr},
    {{"*", "*"}, 0, 0, 0, "\r\n                        Anti-spamming и общение", nullptr, nullptr, nullptr},
    {{"fightspam", "спамбой"}, 0x4000, 0, 0, "Показывать ли парирование, уклонение и блокировку щитом",
     "Парирование, уклонение и блокировка щитом показываются",
     "Парирование, уклонение и блокировка щитом не показываются", nullptr},
    {{"skillspam", "спамнавык"}, 0x10000, 0, 0, "Показывать ли сообщения о неудачных попытках применения умений",
     "Сообщения о неудачных попытках применения умений показываются",
     "Сообщения о неудачных попытках применения умений не показываются", nullptr},
    {{"spellspam", "спаммагия"}, 0, 0x80, 0, "Показывать ли все внешние эффекты заклинаний полностью",
     "Внешние эффекты заклинаний показываются полностью", "Внешние эффекты заклинаний показываются кратко", nullptr},
    {{"scanspam", "спамскан"}, 0, 0x100, 0, "Сокращать ли объём информации, выдаваемой по look и scan",
     "Включён подробный scan и look", "scan и look теперь не показывают маловажные детали", nullptr},
    {{"otherspam", "спамдругой"}, 0x8000, 0, 0, "Показывать ли боевые действия других игроков вне тебя",
     "Боевые действия других игроков показываются", "Боевые действия других игроков не показываются", nullptr},
    {{"desc", "описания"}, 0x800, 0, 0, "Показывать ли полные описания комнат", "Показывается полное описание комнат",
     "Показывается только название комнаты", nullptr},
    {{"addhelp", "допсправка"}, 0x200, 0, 0, "Выводить ли дополнительные подсказки по командам",
     "Дополнительные подсказки по командам выводятся", "Дополнительные подсказки по командам не выводятся",
     nullptr},
    {{"compact", "компакт"}, 0x400, 0, 0, "Убирать ли лишнюю пустую строку между текстом и промптом",
     "Пустая строка между текстом и промптом не выводится", "Пустая строка между текстом и промптом выводится",
     nullptr},
    {{"catchtell", "запоминать"}, 0x2000000, 0, 0, "Запоминать все сообщения (tell), адресованные тебе",
     "Все сообщения (tell), адресованные тебе, запоминаются", "Сообщения (tell), адресованные тебе, не запоминаются",
     nullptr},
    {{"savetell", "откладывать"}, 0x4000000, 0, 0, "Запоминать все сообщения (tell) тебе во время бега или боя",
     "Сообщения (tell) во время бега или боя запоминаются", "Сообщения (tell) во время бега или боя не запоминаются",
     nullptr},
    {{"invtell", "невидимки"}, 0x8000000, 0, 0, "Слышать ли сообщения от невидимых тебе игроков",
     "Ты слышишь сообщения от невидимых тебе игроков", "Ты не слышишь сообщения от невидимых тебе игроков", nullptr},
    {{"ignoretwit", "игнортвит"}, 0x10000000, 0, 0, "Игнорировать чёрный список (twitlist)",
     "Чёрный список (twitlist) теперь не действует", "Чёрный список (twitlist) теперь действует", nullptr},
    {{"autojoin", "автоприем"}, 0x100, 0, 0, "Принимать все приглашения", "Все приглашения принимаются автоматически",
     "Все приглашения принимаются только командой =join", nullptr},
    {{"nearemotes", "близкиеэмоции"}, 0, 0x4000000, 0, "Не принимать эмоции на расстоянии",
     "Эмоции на расстоянии не принимаются", "Эмоции на расстоянии принимаются", nullptr},
    {{"lycemotes", "эмоцииоборотня"}, 0, 0x10000000, 0, "Не принимать эмоции от игроков-оборотней в форме",
     "Эмоции от игроков-оборотней в форме не принимаются", "Эмоции от игроков-оборотней в форме принимаются",
     nullptr},
    {{"colorchannels", "цветныеканалы"}, 0, 0x20000000, 0, "Позволяет видеть цвета в общих каналах",
     "Цвета в общих каналах показываются", "Цвета в общих каналах не показываются", nullptr},
    {{"oocclassic", "внеигрыклассический"}, 0, 0x80000000, 0, "Позволяет видеть классическую расцветку канала OOC",
     "Канал OOC показывается в классической расцветке", "Канал OOC показывается в обычной расцветке", nullptr},
    {{"*", "*"}, 0, 0, 0, "\r\n                                  Разное", nullptr, nullptr, nullptr},
    {{"language", "язык"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::language},
    {{"exitlang", "языквыходов"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::exitlang},
    {{"scorelang", "языксчет"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::scorelang},
    {{"flaglang", "языкфлагов"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::flaglang},
    {{"mobengname", "мобы"}, 0, 0x10, 0, "Выводить ли английское имя персонажа при взгляде на него",
     "Английское имя персонажа выводится при взгляде на него",
     "Английское имя персонажа не выводится при взгляде на него", nullptr},
    {{"objengname", "предметы"}, 0, 0x8, 0, "Выводить ли английское имя объекта в скобках при команде eq, inv",
     "Английское имя объекта выводится в скобках", "Английское имя объекта не выводится", nullptr},
    {{"linefeed", "допстрока"}, 0, 0x40, 0, "Рекомендуется, если Ваш telnet-клиент не отображает вводимые команды",
     "Дополнительная пустая строка выводится", "Дополнительная пустая строка не выводится", nullptr},
    {{"shortflags", "флаги"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::shortflags},
    {{"absdamage", "прямойурон"}, 0, 0x800000, 0, "Показывать прямой наносимый урон",
     "Наносимый урон показывается числом", "Наносимый урон показывается словами", nullptr},
    {{"vnums", "внум"}, 0, 0x4000, IMMORTAL_OPTION, "Показывать ли vnum объекта или моба при look, eq, inv",
     "Vnum объектов и мобов показывается", "Vnum объектов и мобов не показывается", nullptr},
    {{"math", "техформат"}, 0, 0x8000, IMMORTAL_OPTION, "Показывать ли атаки в техническом формате",
     "Атаки показываются в техническом формате", "Атаки показываются в обычном формате", nullptr},
    {{"holylight", "огонь"}, 0x1, 0, IMMORTAL_OPTION, "Священный огонь",
     "Священный огонь загорается и освещает тебе путь", "Священный огонь гаснет", nullptr},
    {{"visinchan", "видимвканалах"}, 0, 0x40000, IMMORTAL_OPTION, "Видимость в каналах под wizinvis",
     "Ты виден в каналах под wizinvis", "Ты не виден в каналах под wizinvis", nullptr},
    {{"igntrust", "игнортраст"}, 0x80000000, 0, IMMORTAL_OPTION, "Игнорировать установленный trust level",
     "Установленный trust level теперь не действует", "Установленный trust level теперь действует", nullptr},
    {{"oneip", "одинхост"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::oneip},
    {{"nearip", "близхост"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::nearip},
    {{"build", "строить"}, 0, 0x400, 0, "Разрешить обращаться к вам для строительства",
     "К тебе теперь можно обращаться для строительства", "К тебе теперь нельзя обращаться для строительства",
     nullptr},
    {{"mansions", "особняки"}, 0, 0, 0, nullptr, nullptr, nullptr, config_option::mansions},
    {{"shortcut", "сокращение"}, 0, 0x1000000, 0, "Использовать ли сокращения команд",
     "Сокращения команд используются", "Сокращения команд не используются", nullptr},
    {{"bonus", "бонус"}, 0, 0x8000000, 0, "Использовать ли дополнительные свойства навыков и заклинаний",
     "Дополнительные свойства навыков и заклинаний используются",
     "Дополнительные свойства навыков и заклинаний не используются", nullptr},
};

// A heading has neither bits nor a handler, so a walk over the table has to test for it: without
// that, the list would show * as an option that is off, and a typed word could select a title.
bool is_heading(const ConfigRow& row)
{
    return strcmp(row.name.english, "*") == 0;
}

// Joins the two words into the layout of pcdata->config, word2 in the upper half. The cast must
// come before the shift, because shifting a 32-bit value by 32 is undefined. For example, gate has
// word2 0x800 and becomes 0x80000000000, while follow stays 0x20 from word1.
uint64_t row_bits(const ConfigRow& row)
{
    return uint64_t(row.word1) | (uint64_t(row.word2) << 32);
}

// A mobile has no setting words: every bit reads as clear and stays so.
uint64_t settings_of(const CHAR_DATA* ch)
{
    return ch->pcdata ? ch->pcdata->config : 0;
}

// One set bit out of the mask is enough, and an empty mask reads as off. Modes stored as a
// combination of two bits therefore can't be told apart here; current_exit_mode and
// current_flag_style compare the whole masked value instead.
bool setting_on(const CHAR_DATA* ch, uint64_t bits)
{
    return (settings_of(ch) & bits) != 0;
}

// Clears first and sets afterwards, so a bit named in both masks ends up set; bits named in
// neither keep their value. With config 0x30, set 0x4 and clear 0x10, the result is 0x24. For a
// mobile the call does nothing.
void change_settings(CHAR_DATA* ch, uint64_t set, uint64_t clear)
{
    if (ch->pcdata)
        ch->pcdata->config = (ch->pcdata->config & ~clear) | set;
}

bool reads_russian(CHAR_DATA* ch)
{
    return is_russian(ch);
}

const char* by_language(CHAR_DATA* ch, const char* russian, const char* english)
{
    return reads_russian(ch) ? russian : english;
}

// Marks the request for a single line of the option list. show_options passes this word to each
// handler, and a player who types it as the value of such an option reaches the same branch. Null
// is accepted and means no.
bool is_show(const char* argument)
{
    return argument && strcmp(argument, "show") == 0;
}

// The word opens with a colour code and doesn't close it; the formats that print it must switch
// back, as the {w after it does in the rows below.
const char* state_word(CHAR_DATA* ch, bool on)
{
    if (reads_russian(ch))
        return on ? "{GДА" : "{RНЕТ";
    return on ? "{GYES" : "{RNO";
}

// The name column is 14 wide in Russian and 13 in English. The padded names in the handlers' list
// lines are built to the same columns, so a change here has to be carried over to them.
void show_plain_row(CHAR_DATA* ch, const ConfigRow& row)
{
    const bool on = setting_on(ch, row_bits(row));
    if (reads_russian(ch))
        print_to_char(ch, "{C%-14s  %6s  {w%s\r\n", bilingual_name(&row.name, ch), state_word(ch, on), row.help);
    else
        print_to_char(ch, "{C%-13s  %6s  {w%s\r\n", bilingual_name(&row.name, ch), state_word(ch, on), row.help);
}

// Prints the table from top to bottom, so the order of the rows is the order on screen and a
// heading covers the rows up to the next one. Trust is compared as in do_configuration: what a
// character sees listed is what he may change.
void show_options(CHAR_DATA* ch)
{
    const int trust = trust_level_raw(ch);
    for (const ConfigRow& row : config_rows) {
        if (row.level > trust)
            continue;
        // The handler has to be tried first: such a row has a null help text, which the other two
        // branches would print.
        if (row.handler)
            row.handler(ch, "show");
        else if (is_heading(row))
            print_to_char(ch, "{W%s\r\n", row.help);
        else
            show_plain_row(ch, row);
    }
}

// Table order settles a word that fits more than one row, so moving a row can change what an
// abbreviated or shared name selects. Trust isn't looked at here; the caller must compare the
// level before using the row. The pointer leads into the constant table and stays valid.
const ConfigRow* find_row(CHAR_DATA* ch, const char* word)
{
    for (const ConfigRow& row : config_rows)
        if (!is_heading(row) && pair_name_matches(&row.name, ch, word))
            return &row;
    return nullptr;
}

// The answer to a plain option named without a value or with an unknown one. It reads the state
// and changes nothing, so it also serves as a way to look up one option.
void show_row_usage(CHAR_DATA* ch, const ConfigRow& row)
{
    const char* name = bilingual_name(&row.name, ch);
    print_to_char(ch, "{C%-10s  %6s  {w\r\n - %s.\r\n", name, state_word(ch, setting_on(ch, row_bits(row))), row.help);
    if (reads_russian(ch))
        print_to_char(ch, "Формат команды:\r\n     конфигурация %s да\r\n     конфигурация %s нет\r\n", name, name);
    else
        print_to_char(ch, "Формат команды:\r\n     config %s yes\r\n     config %s no\r\n", name, name);
}

// Serves plain rows only, since it prints their on and off texts. The setting changes before the
// note lists are rebuilt, so that the rebuild works from the new state. It isn't checked whether
// the option already had the wanted state: a repeated yes prints the text, and rebuilds the lists,
// again.
void switch_row(CHAR_DATA* ch, const ConfigRow& row, bool on)
{
    const uint64_t bits = row_bits(row);
    // One of the two masks is zero, so a single call serves both directions: for follow, on passes
    // set 0x20 and clear 0, off passes set 0 and clear 0x20.
    change_settings(ch, on ? bits : 0, on ? 0 : bits);
    print_to_char(ch, "%s.\r\n", on ? row.on_text : row.off_text);
    // Which notes a player may read depends on whether he ignores his twits.
    if (bits == CONFIG_IGNORETWIT && ch->pcdata && ch->pcdata->blacklist && ch->pcdata->blacklist[0])
        rebuild_note_lists(ch);
}

// Turns the typed word into an explicit on or off. The old state is read before any change,
// because toggle depends on it: with autoassist clear, toggle takes the first branch and sets
// 0x20000; typed again, it takes the second and clears it. A word that fits none of the lists
// changes nothing and brings up the usage.
void set_plain_row(CHAR_DATA* ch, const ConfigRow& row, const char* typed)
{
    const char* value = word_after_dash(typed);
    const bool on = setting_on(ch, row_bits(row));
    const bool toggle = keyword_matches(ch, value, "toggle|сменить");
    if (keyword_matches(ch, value, "-on|-yes|-да|включить") || (toggle && !on))
        switch_row(ch, row, true);
    else if (keyword_matches(ch, value, "-off|-no|-нет|выключить") || (toggle && on))
        switch_row(ch, row, false);
    else
        show_row_usage(ch, row);
}

// ---------------------------------------------------------------------------
// autoexit

constexpr uint64_t EXIT_BITS = CONFIG_AUTOEXIT | CONFIG_AUTOMAP;

// One way to show exits, stored as a combination of two flags rather than as a number: both flags
// mean map, CONFIG_AUTOMAP alone ascii, CONFIG_AUTOEXIT alone text, neither means no exits. The
// field words holds the accepted keywords, split by |. The list_ names are padded to five
// characters for the option list, while english and russian are the bare names for the status
// line.
struct ExitMode {
    const char* words;
    uint64_t bits;
    const char* english;
    const char* russian;
    const char* list_english;
    const char* list_russian;
    const char* text;
};

// Keywords are tried in this order. The row without bits must stay at index 3, where
// current_exit_mode looks for its fallback; a new row belongs before it only if that index is
// changed too.
const ExitMode exit_modes[] = {
    {"map|карта", CONFIG_AUTOEXIT | CONFIG_AUTOMAP, "MAP", "КАРТА", "  MAP", "КАРТА",
     "Выходы из комнаты выводятся в виде карты."},
    {"ascii|граф", CONFIG_AUTOMAP, "ASCII", "ГРАФ", "ASCII", " ГРАФ", "Выходы из комнаты выводятся в виде компаса."},
    {"text|текст", CONFIG_AUTOEXIT, "TEXT", "ТЕКСТ", " TEXT", "ТЕКСТ",
     "Выходы из комнаты выводятся в текстовом виде."},
    {"no|off|нет|выключить", 0, "NO", "НЕТ", "   NO", "  НЕТ", "Выходы из комнаты автоматически не выводятся."},
};

// Masks out the two exit flags and looks for an exact match, so other settings don't disturb the
// result. The four rows cover the four combinations, which leaves the last return as a formality.
// A mobile has no settings, so its masked value is 0 and it gets the row for no exits.
const ExitMode& current_exit_mode(const CHAR_DATA* ch)
{
    const uint64_t bits = settings_of(ch) & EXIT_BITS;
    for (const ExitMode& mode : exit_modes)
        if (mode.bits == bits)
            return mode;
    return exit_modes[3];
}

// ---------------------------------------------------------------------------
// shortflags

constexpr uint64_t FLAG_STYLE_BITS = CONFIG_TAGLETTERS | CONFIG_SHORTFLAGS;

// Built like ExitMode, on the tag letter and short flag bits. The list names are padded to five
// characters in English and six in Russian, so that the descriptions after them start in one
// column.
struct FlagStyle {
    const char* words;
    uint64_t bits;
    const char* list_english;
    const char* list_russian;
    const char* text;
};

// The row for full text must stay at index 3, the fallback of current_flag_style.
const FlagStyle flag_styles[] = {
    {"minimal|минмимал|минимум", CONFIG_TAGLETTERS | CONFIG_SHORTFLAGS, "  MIN", "  МИНИ",
     "Выводятся только первые буквы флагов."},
    {"brief|коротко", CONFIG_TAGLETTERS, "BRIEF", "КОРОТК", "Выводятся только первые буквы флагов или точки."},
    {"short|сокращенно|сокращённо", CONFIG_SHORTFLAGS, "SHORT", "  СОКР", "Флаги выводятся в сокращённом виде."},
    {"no|off|long|полно|нет|выключить", 0, " LONG", "  ПОЛН", "Флаги выводятся полным текстом."},
};

// Compares both bits at once, which is what separates minimal from its neighbours: tag letters
// with short flags is minimal, tag letters alone is brief, short flags alone is short.
const FlagStyle& current_flag_style(const CHAR_DATA* ch)
{
    const uint64_t bits = settings_of(ch) & FLAG_STYLE_BITS;
    for (const FlagStyle& style : flag_styles)
        if (style.bits == bits)
            return style;
    return flag_styles[3];
}

// ---------------------------------------------------------------------------
// exitlang, scorelang, flaglang

struct LanguageOption {
    NAME_PAIR name;
    // Set means Russian, clear means English.
    uint64_t bit;
    // Padded by hand to 13 characters, and list_russian to 14, the column widths of
    // show_plain_row. The line is printed with a bare %s, so a new option must bring its own
    // spaces or its state will stand out of line.
    const char* list_english;
    const char* list_russian;
    const char* description;
    // Sent as it is after the switch, so unlike a row's on_text it needs its own period and line
    // ending.
    const char* russian_text;
    const char* english_text;
};

// This bit has a second writer: config language russian sets it and config language english clears
// it. A choice made through exitlang therefore lasts only until the player next names a command
// language.
const LanguageOption exit_language = {
    {"exitlang", "языквыходов"},
    CONFIG_RUSEXITLANG,
    "exitlang     ",
    "языквыходов   ",
    "Язык, использующийся для отображения выходов",
    "Для отображения выходов используется русский язык.\r\n",
    "Для отображения выходов используется английский язык.\r\n",
};
// Unlike the exit language, this choice is left alone by the language option; only its own handler
// switches it.
const LanguageOption score_language = {
    {"scorelang", "языксчет"},
    CONFIG_SCORELANG,
    "scorelang    ",
    "языксчет      ",
    "Язык, использующийся для отображения команды {Escore{E{Pсчёт{P",
    "Для отображения команды счёт используется русский язык.\r\n",
    "Для отображения команды score используется английский язык.\r\n",
};
const LanguageOption flag_language = {
    {"flaglang", "языкфлагов"},
    CONFIG_FLAGLANG,
    "flaglang     ",
    "языкфлагов    ",
    "Язык, использующийся для отображения флагов на персонажах и вещах",
    "Для отображения флагов на персонажах и вещах используется русский язык.\r\n",
    "Для отображения флагов на персонажах и вещах используется английский язык.\r\n",
};

// The common body of the three options that choose between Russian and English; the option
// argument brings the bit and the texts. The word show prints the list line, a language name sets
// or clears the bit and confirms it, and anything else gets the current state with the usage. The
// state is worked out up front, which is sound because the branches that print it change nothing.
bool language_option(CHAR_DATA* ch, const char* argument, const LanguageOption& option)
{
    const bool russian_on = setting_on(ch, option.bit);
    // A mobile has no language setting of its own: it reads as English.
    const bool russian_reader = ch->is_pc() && reads_russian(ch);
    // The outer choice is the reader's language, the inner one the value of the option, and the
    // two are independent: an English reader with the bit set sees RUS, a Russian reader with it
    // clear sees АНГЛ.
    const char* state = russian_reader ? (russian_on ? "{GРУС" : "{GАНГЛ") : (russian_on ? "{GRUS" : "{GENG");
    if (is_show(argument)) {
        print_to_char(ch, "{C%s  %6s  {w%s\r\n", by_language(ch, option.list_russian, option.list_english), state,
                      option.description);
        return false;
    }
    if (keyword_matches(ch, argument, "russian|русский")) {
        change_settings(ch, option.bit, 0);
        write_to_char(option.russian_text, ch);
        return false;
    }
    if (keyword_matches(ch, argument, "english|английский")) {
        change_settings(ch, 0, option.bit);
        write_to_char(option.english_text, ch);
        return false;
    }
    // Reached when neither language was named, so config exitlang alone answers with the present
    // choice.
    print_to_char(ch, "{C%-10s  %6s  {w%s\r\n", bilingual_name(&option.name, ch), state, option.description);
    if (reads_russian(ch))
        print_to_char(ch, "Формат команды: {Cконфиг %s русский\r\n                конфиг %s английский\r\n{w",
                      option.name.russian, option.name.russian);
    else
        print_to_char(ch, "Формат команды: {Cconfig %s english\r\n                config %s russian\r\n",
                      option.name.english, option.name.english);
    return false;
}

// ---------------------------------------------------------------------------
// language

constexpr const char* PROCESSED = "обрабатывается";
// Completes a line of the form "command look - ..." in explain_language_mode, as PROCESSED does,
// so both must read as the end of that sentence.
constexpr const char* REFUSED = "выдаёт ошибку";

// One state of command input as the help text describes it. These rows only supply wording:
// editing an outcome changes what the player is told, not how his commands are read.
struct LanguageMode {
    bool russian;
    uint64_t mode_bit; // CONFIG_ONELANG, CONFIG_TRANSLITCMD or 0 for both languages
    const char* sentence;
    // The odd words are the sample commands typed in the wrong keyboard layout: дщщл is what the
    // keys of look give in the Russian layout, cvjnhtnm what those of смотреть give in the English
    // one. The order must match the four lines in explain_language_mode.
    const char* outcomes[4]; // look, дщщл, смотреть, cvjnhtnm
};

// Two command languages times three modes make six rows. Under layout correction the second
// language gives way to mistyped words of the first: a Russian user has look refused but cvjnhtnm
// processed, an English user has смотреть refused but дщщл processed. With both languages on, the
// two rows differ only in the language flag, which decides the sentence about screen text.
const LanguageMode language_modes[] = {
    {true, CONFIG_ONELANG, "Используются только русские команды", {REFUSED, REFUSED, PROCESSED, REFUSED}},
    {true, CONFIG_TRANSLITCMD, "Используются русские команды, английские автоматически преобразуются",
     {REFUSED, REFUSED, PROCESSED, PROCESSED}},
    {true, 0, "Используются русские и английские команды", {PROCESSED, REFUSED, PROCESSED, REFUSED}},
    {false, CONFIG_ONELANG, "Используются только английские команды", {PROCESSED, REFUSED, REFUSED, REFUSED}},
    {false, CONFIG_TRANSLITCMD, "Используются английские команды, русские автоматически преобразуются",
     {PROCESSED, PROCESSED, REFUSED, REFUSED}},
    {false, 0, "Используются русские и английские команды", {PROCESSED, REFUSED, PROCESSED, REFUSED}},
};

// Layout correction wins over one-language mode, as in the interpreter.
const LanguageMode& current_language_mode(const CHAR_DATA* ch)
{
    const bool russian = setting_on(ch, CONFIG_RUSCMD);
    // Tested in this order, layout correction hides a one-language bit set beside it. The language
    // option clears either bit when it sets the other, so it never produces the pair itself, but
    // stored settings are still read in a defined way.
    const uint64_t mode_bit = setting_on(ch, CONFIG_TRANSLITCMD) ? CONFIG_TRANSLITCMD
                              : setting_on(ch, CONFIG_ONELANG)   ? CONFIG_ONELANG
                                                                 : 0;
    for (const LanguageMode& mode : language_modes)
        if (mode.russian == russian && mode.mode_bit == mode_bit)
            return mode;
    // The loop covers the six combinations, so this is only a formal end. Index 5 is the English
    // row with both languages on, the same one a mobile gets with its zero settings.
    return language_modes[5];
}

// One format serves both readers: the explanations are fixed in it and only the five sample
// commands vary. Both calls must pass them in the order English, Russian, two, one, layout, or a
// command will stand beside the wrong explanation.
void show_language_usage(CHAR_DATA* ch)
{
    static const char* const usage = "\r\nФормат команды: \r\n"
                                     "  {C%s{w - режим английских команд\r\n"
                                     "  {C%s{w - режим русских команд\r\n"
                                     "  {C%s{w - режим двух языков\r\n"
                                     "  {C%s{w - режим одного языка\r\n"
                                     "  {C%s{w - автоматическое переключение раскладки для второго языка\r\n";
    if (reads_russian(ch))
        print_to_char(ch, usage, "конфиг язык английский", "конфиг язык русский", "конфиг язык два",
                      "конфиг язык один", "конфиг язык раскладка");
    else
        print_to_char(ch, usage, "config language english", "config language russian", "config language two",
                      "config language one", "config language layout");
}

// Describes the settings as they are now, so a change must be stored before this is called. The
// exit language is read from its own bit and not from the mode, because exitlang can set it apart:
// after config language russian and config exitlang english, the text reports Russian commands
// with English exits.
void explain_language_mode(CHAR_DATA* ch)
{
    const LanguageMode& mode = current_language_mode(ch);
    print_to_char(ch,
                  "%s, например:\r\nкоманда {Wlook{w - %s,\r\nкоманда {Wдщщл{w - %s,\r\nкоманда {Wсмотреть{w - "
                  "%s,\r\nкоманда {Wcvjnhtnm{w - %s.\r\n%s.\r\n%s.\r\n",
                  mode.sentence, mode.outcomes[0], mode.outcomes[1], mode.outcomes[2], mode.outcomes[3],
                  mode.russian ? "Английский текст на экране будет по возможности переведён на русский язык"
                               : "Английский текст на экране сохраняется без перевода",
                  setting_on(ch, CONFIG_RUSEXITLANG) ? "Выходы показываются по-русски"
                                                     : "Выходы показываются по-английски");
}

// ---------------------------------------------------------------------------
// oneip, nearip

// The current connection's address, or BAD_IP_ADDRESS.
uint32_t own_address(CHAR_DATA* ch)
{
    // The connection is tested before its address text, as a character can be without either.
    return ch->desc && ch->desc->ip ? parse_ip_address(ch->desc->ip) : BAD_IP_ADDRESS;
}

// A character without an account has no file to keep the rules in.
void save_account(LOGIN_DATA* account)
{
    // Only the write is skipped: the caller has already changed the rules in memory.
    if (account->name.length())
        account->save();
}

// The common body of oneip, where subnet is false, and nearip, where it is true. Both work on the
// same access rules of the account, so they aren't independent switches: off under either name
// resets whatever the other had set. A mobile has no account; it can see the list line and the
// usage but changes nothing.
bool address_option(CHAR_DATA* ch, const char* argument, bool subnet)
{
    LOGIN_DATA* account = ch->pcdata ? &ch->pcdata->login : nullptr;
    if (is_show(argument)) {
        // Both answers come from the first pair of bounds. With 5 and 5, oneip reads as on and
        // nearip as off; with 5 and 9 it is the reverse; with 0 and 9 both are off, since nearip
        // also wants a lower bound other than zero.
        const bool bounds_equal = account && account->min_ip[0] == account->max_ip[0];
        const bool on = subnet ? account && !bounds_equal && account->min_ip[0] != 0 : bounds_equal;
        if (subnet)
            write_to_char(by_language(ch, "{Cблизхост      {G", "{Cnearip        {G"), ch);
        else
            write_to_char(by_language(ch, "{Cодинхост      {G", "{Coneip         {G"), ch);
        write_to_char(on ? by_language(ch, "    {GДА{w", "  {GYES{w") : by_language(ch, "   {RНЕТ{w", "   {RNO{w"), ch);
        write_to_char(subnet ? "  {wОграничение допустимых адресов диапазоном\r\n"
                             : "  {wОграничение допустимых адресов одним адресом\r\n",
                      ch);
        return false;
    }
    argument = word_after_dash(argument);
    const uint32_t address = own_address(ch);
    // A rule is built around the address the player is connected from, so that address must be
    // known. When it isn't, the word on matches nothing further down and the usage is printed
    // instead.
    if (account && address != BAD_IP_ADDRESS && keyword_matches(ch, argument, "-on|-yes|-да|включить")) {
        if (subnet)
            account->allow_subnet(address);
        else
            account->allow_address(address);
        // Saving comes after the rule has changed, so the file receives the new state, and the
        // rules are then shown from the same account.
        save_account(account);
        account->show_access_rules(ch);
        return false;
    }
    // No address is needed to lift the rules, so unlike on, this works for a character without a
    // connection.
    if (account && keyword_matches(ch, argument, "-off|-no|-нет|выключить")) {
        account->reset_access_rules();
        save_account(account);
        account->show_access_rules(ch);
        return false;
    }
    const char* russian_name = subnet ? "близхост" : "одинхост";
    const char* english_name = subnet ? "nearip" : "oneip";
    if (reads_russian(ch))
        print_to_char(ch, "Формат команды: {Cконфиг %s вкл\r\n                конфиг %s выкл\r\n{w", russian_name,
                      russian_name);
    else
        print_to_char(ch, "Формат команды: {Cconfig %s on\r\n                config %s off\r\n", english_name,
                      english_name);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// The option handlers

namespace config_option {

// Handles the four exit modes. A recognised word stores the mode, confirms it and ends there;
// without a word, the current mode and the usage are printed.
bool autoexit(CHAR_DATA* ch, const char* argument)
{
    if (is_show(argument)) {
        const ExitMode& mode = current_exit_mode(ch);
        print_to_char(ch, "%s%s  {wОтображать ли выходы из комнаты автоматически\r\n",
                      by_language(ch, "{Cвыходы         {G", "{Cautoexit     {G"),
                      by_language(ch, mode.list_russian, mode.list_english));
        return false;
    }
    if (argument && *argument) {
        for (const ExitMode& mode : exit_modes)
            if (keyword_matches(ch, argument, mode.words)) {
                // The second mask holds the exit flags the new mode doesn't use, so that nothing
                // of the old mode survives. Going from text to ascii sets CONFIG_AUTOMAP and
                // clears CONFIG_AUTOEXIT; without the clearing, both flags would be set and the
                // player would get the map.
                change_settings(ch, mode.bits, EXIT_BITS & ~mode.bits);
                print_to_char(ch, "{w%s\r\n", mode.text);
                return false;
            }
        // There is no return here on purpose of the flow: the error is followed by the unchanged
        // mode and the list of accepted words.
        write_to_char("Неверный параметр.\r\n", ch);
    }
    const ExitMode& mode = current_exit_mode(ch);
    print_to_char(ch, "{C{Eautoexit{E{Pвыходы{P {G{E%s{E{P%s{P {w%s\r\n", mode.english, mode.russian, mode.text);
    if (reads_russian(ch))
        write_to_char("Формат команды: {Cконфигурация выходы карта\r\n"
                      "                конфигурация выходы граф\r\n"
                      "                конфигурация выходы текст\r\n"
                      "                конфигурация выходы нет\r\n{w",
                      ch);
    else
        write_to_char("Формат команды: {Cconfig autoexit map\r\n"
                      "                config autoexit ascii\r\n"
                      "                config autoexit text\r\n"
                      "                config autoexit no\r\n{w",
                      ch);
    return false;
}

// Follows the same course as autoexit, over the flag styles: show, then a typed style, then the
// status with the usage, which also comes after an unknown word.
bool shortflags(CHAR_DATA* ch, const char* argument)
{
    if (is_show(argument)) {
        const FlagStyle& style = current_flag_style(ch);
        print_to_char(ch, "%s%s  {wВыводить ли сокращённые флаги на персонажах и вещах\r\n",
                      by_language(ch, "{Cфлаги         {G", "{Cshortflags    {G"),
                      by_language(ch, style.list_russian, style.list_english));
        return false;
    }
    if (argument && *argument) {
        for (const FlagStyle& style : flag_styles)
            if (keyword_matches(ch, argument, style.words)) {
                // Replaces both style bits at once: brief sets the tag letter bit and clears the
                // short flag bit, while long has no bits of its own and clears the two.
                change_settings(ch, style.bits, FLAG_STYLE_BITS & ~style.bits);
                print_to_char(ch, "{w%s\r\n", style.text);
                return false;
            }
        write_to_char("Неверный параметр.\r\n", ch);
    }
    // Tag letters read the same whether minimal or brief.
    const char* name = by_language(ch, "флаги", "shortflags");
    // This test must come first. Minimal has both bits set, and asking for CONFIG_SHORTFLAGS
    // before it would report that style as short.
    if (setting_on(ch, CONFIG_TAGLETTERS))
        print_to_char(ch, "{C%s {G%s {wВыводятся только первые буквы флагов.\r\n", name,
                      by_language(ch, "МИНИМАЛЬНО", "SUPER"));
    else if (setting_on(ch, CONFIG_SHORTFLAGS))
        print_to_char(ch, "{C%s {G%s {wФлаги выводятся в сокращённом виде.\r\n", name,
                      by_language(ch, "СОКРАЩЁННО", "SHORT"));
    else
        print_to_char(ch, "{C%s {G%s  {wФлаги выводятся полным текстом.\r\n", name, by_language(ch, "ПОЛНО", "LONG"));
    if (reads_russian(ch))
        write_to_char("Формат команды: {Cконфигурация флаги минимал\r\n"
                      "                конфигурация флаги коротко\r\n"
                      "                конфигурация флаги сокращённо\r\n"
                      "                конфигурация флаги полно\r\n{w",
                      ch);
    else
        write_to_char("Формат команды: {Cconfig shortflags minimal\r\n"
                      "                config shortflags brief\r\n"
                      "                config shortflags short\r\n"
                      "                config shortflags long\r\n{w",
                      ch);
    return false;
}

// A handler receives only the character and the typed value, so this function and the next two
// exist to bind language_option to the bit and texts of one option.
bool exitlang(CHAR_DATA* ch, const char* argument)
{
    return language_option(ch, argument, exit_language);
}

bool scorelang(CHAR_DATA* ch, const char* argument)
{
    return language_option(ch, argument, score_language);
}

bool flaglang(CHAR_DATA* ch, const char* argument)
{
    return language_option(ch, argument, flag_language);
}

// Two choices are kept apart here: the command language, in CONFIG_RUSCMD, and the mode, which is
// one language, layout correction, or both languages when neither bit is set. Each word changes
// the part it names and what depends on it. After a change, or without a word, the resulting state
// is explained.
bool language(CHAR_DATA* ch, const char* argument)
{
    if (is_show(argument)) {
        const bool russian = reads_russian(ch);
        const bool layout = setting_on(ch, CONFIG_TRANSLITCMD);
        // Two languages has no bit of its own; it is the absence of the other two modes.
        const bool both = !setting_on(ch, CONFIG_ONELANG) && !layout;
        // The line is put together from the main language, the second one if both are accepted,
        // and the layout mark. An English reader sees "ENG and RUS" with no mode bit, "ENG" in
        // one-language mode and "ENG(LAYOUT)" with layout correction. The name shown first follows
        // the reader's language, not CONFIG_RUSCMD.
        print_to_char(ch, "{C%-16s{G%s%s%s{w  Режим ввода команд\r\n", russian ? "язык" : "language",
                      russian ? " РУС" : "ENG", both ? (russian ? " {wи {GАНГЛ" : " {wand{G RUS") : "",
                      layout ? (russian ? "{w({GРАСКЛАДКА{w)" : "{w({GLAYOUT{w)") : "");
        return false;
    }
    if (argument && *argument) {
        if (keyword_matches(ch, argument, "russian|русский")) {
            // Takes the exits along and drops layout correction, but leaves CONFIG_ONELANG as it
            // was: a player who accepted only English commands now accepts only Russian ones, and
            // one who used both languages still does.
            change_settings(ch, CONFIG_RUSCMD | CONFIG_RUSEXITLANG, CONFIG_TRANSLITCMD);
        } else if (keyword_matches(ch, argument, "english|английский")) {
            // The reverse of the Russian branch, clearing the same language bits; here too the
            // one-language bit is kept.
            change_settings(ch, 0, CONFIG_RUSCMD | CONFIG_TRANSLITCMD | CONFIG_RUSEXITLANG);
        } else if (keyword_matches(ch, argument, "layout|transcmd|раскладка")) {
            // Layout correction and one-language mode replace each other, here and in the next
            // branch. The command language stays, as it decides which layout is the right one.
            change_settings(ch, CONFIG_TRANSLITCMD, CONFIG_ONELANG);
        } else if (keyword_matches(ch, argument, "one|один|1")) {
            change_settings(ch, CONFIG_ONELANG, CONFIG_TRANSLITCMD);
        } else if (keyword_matches(ch, argument, "two|both|оба|два|2")) {
            // Clearing both mode bits is what selects two languages.
            change_settings(ch, 0, CONFIG_ONELANG | CONFIG_TRANSLITCMD);
        } else {
            // Leaves before the explanation, since nothing has changed; the usage alone follows
            // the error.
            print_to_char(ch, "Ошибочная опция: '%s'.\r\n", argument);
            show_language_usage(ch);
            return false;
        }
    }
    // Runs after the branches above have stored their bits, so the player reads the new state;
    // config language without a value comes straight here and acts as a query.
    explain_language_mode(ch);
    show_language_usage(ch);
    return false;
}

// Limits the account to the single address of the current connection.
bool oneip(CHAR_DATA* ch, const char* argument)
{
    return address_option(ch, argument, false);
}

// Limits the account to a range around the current address, through allow_subnet.
bool nearip(CHAR_DATA* ch, const char* argument)
{
    return address_option(ch, argument, true);
}

// Three states on two bits: ignore hides other players' houses, guest allows entering them, and
// neither bit means they are seen but closed. Both flags are read before anything changes; they
// are used only by the list line and the status, which don't change them.
bool mansions(CHAR_DATA* ch, const char* argument)
{
    const bool ignore = setting_on(ch, CONFIG_IGNOREMANSIONS);
    // Ignore wins if both bits happen to be set, so guest is counted only without it, and the two
    // messages below can't contradict each other.
    const bool guest = !ignore && setting_on(ch, CONFIG_GUEST);
    if (is_show(argument)) {
        print_to_char(ch, "%s%s  {wПоказывать ли чужие дома и разрешать входить в них.\r\n",
                      by_language(ch, "{Cособняки      {G", "{Cmansions     {G"),
                      ignore  ? by_language(ch, " ИГНОР", " IGNOR")
                      : guest ? by_language(ch, " ГОСТЬ", " GUEST")
                              : by_language(ch, "ВИДЕТЬ", "  NORM"));
        return false;
    }
    if (argument && *argument) {
        if (keyword_matches(ch, argument, "ignore|игнорировать")) {
            // Each branch clears the bit it doesn't set. If guest survived here, it would come
            // back into force as soon as ignore was cleared by other means.
            change_settings(ch, CONFIG_IGNOREMANSIONS, CONFIG_GUEST);
            write_to_char("{wТеперь чужие дома полностью незаметны для тебя.\r\n"
                          "Не удивляйся, если ты потеряешь из виду игрока, когда он войдёт в свой дом.\r\n",
                          ch);
        } else if (keyword_matches(ch, argument, "guest|гость|да|yes|on|включить")) {
            // A plain yes or on means guest, the most open state, and not merely seeing the
            // houses.
            change_settings(ch, CONFIG_GUEST, CONFIG_IGNOREMANSIONS);
            write_to_char("{wТеперь ты можешь войти в чужой дом. Пойти в гости или попытаться ограбить.\r\n"
                          "Помни, что иные дома содержат ловушки, в которых можно застрять почти навечно.\r\n"
                          "В некоторых домах тебя могут убить их хозяева, даже если ты не участвуешь в PK.\r\n",
                          ch);
        } else if (keyword_matches(ch, argument, "no|off|normal|видеть|нет|выключить")) {
            // No and off lead to the middle state, where houses are visible but closed; hiding
            // them takes the word ignore.
            change_settings(ch, 0, CONFIG_IGNOREMANSIONS | CONFIG_GUEST);
            write_to_char("{wТеперь ты будешь видеть входы в чужие дома, но не сможешь входить в них.\r\n", ch);
        }
        return false;
    }
    // Only a call without a value gets this far, so the flags read at the top still describe the
    // present state.
    const char* name = by_language(ch, "особняки", "mansions");
    if (ignore)
        print_to_char(ch, "{C%s {G%s  {wЧужие дома полностью незаметны для тебя.\r\n", name,
                      by_language(ch, "игнор", "ignore"));
    else if (guest)
        print_to_char(ch, "{C%s {G%s  {wТы можешь входить в чужие дома.\r\n", name, by_language(ch, "гость", "guest"));
    else
        print_to_char(ch, "{C%s {G%s  {wТы видишь входы в чужие дома, но не можешь входить в них.\r\n", name,
                      by_language(ch, "видеть", "normal"));
    if (reads_russian(ch))
        write_to_char("Формат команды: {Cконфигурация особняки игнор\r\n"
                      "                      конфигурация особняки видеть\r\n"
                      "                      конфигурация особняки гость\r\n{w",
                      ch);
    else
        write_to_char("Формат команды: {Cconfig mansions ignore\r\n"
                      "                      config mansions normal\r\n"
                      "                      config mansions guest\r\n{w",
                      ch);
    return false;
}

} // namespace config_option

// ---------------------------------------------------------------------------
// Commands

bool do_configuration(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char option[DESCRIPTOR_DATA::COMMAND_SIZE];
    char value[DESCRIPTOR_DATA::COMMAND_SIZE];
    // The first word names the option, the second is its value; whatever follows the second word
    // is ignored.
    char* rest = split_first_word(argument, option);
    split_first_word(rest, value);
    // A bare config is the same as config show. This is tested before the table, so an option
    // can't be given the name show.
    if (!option[0] || keyword_matches(ch, option, "show|показать")) {
        show_options(ch);
        return false;
    }
    const ConfigRow* row = find_row(ch, option);
    // A row above the character's trust gets the same answer as a word that names nothing, so a
    // player learns nothing about options that aren't his.
    if (!row || row->level > trust_level_raw(ch)) {
        print_to_char(ch, "{C%s{x - нет такой опции.\r\n", option);
        return false;
    }
    // Rows with a handler must leave here: their bits are zero, and the plain path would have
    // nothing to change and no text to print. The value can be empty but is never null.
    if (row->handler)
        return row->handler(ch, value);
    // Without a value the option is only shown, so config summon reports the state and never flips
    // it.
    if (value[0])
        set_plain_row(ch, *row, value);
    else
        show_row_usage(ch, *row);
    return false;
}

// This and the commands below are shortcuts that run config with a fixed line. do_configuration
// takes a writable char*, so the literal goes through run_with_copy. The line then takes the usual
// path: find_row picks the row, set_plain_row turns toggle into on or off. The row's name is
// repeated here, so renaming it in the table breaks the shortcut.
bool do_autoassist(CHAR_DATA* ch, char*)
{
    return run_with_copy(ch, do_configuration, "autoassist toggle");
}

// The trust check in do_configuration still applies: below the row's level of 102, the answer is
// that there is no such option.
bool do_holylight(CHAR_DATA* ch, char*)
{
    return run_with_copy(ch, do_configuration, "holylight toggle");
}

// The setting is the permission, not the refusal: the bit of the cancel row means that others may
// cast these spells on the player. The first use therefore forbids them only if they were allowed
// before. The follow, give and summon shortcuts work in the same sense.
bool do_nocancel(CHAR_DATA* ch, char*)
{
    return run_with_copy(ch, do_configuration, "cancel toggle");
}

bool do_nofollow(CHAR_DATA* ch, char*)
{
    return run_with_copy(ch, do_configuration, "follow toggle");
}

// With the bit clear, gifts aren't refused altogether: the row's text still allows them from group
// and clan members.
bool do_nogive(CHAR_DATA* ch, char*)
{
    return run_with_copy(ch, do_configuration, "give toggle");
}

bool do_nosummon(CHAR_DATA* ch, char*)
{
    return run_with_copy(ch, do_configuration, "summon toggle");
}
