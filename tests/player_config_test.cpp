// The config command: the lookup of options and values, the options list in
// both languages and at both trusts, each handler of the options with more
// than two states, and the short toggle commands.
#include "player_config.h"

#include "arguments.h"
#include "comm.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

constexpr uint64_t RUSSIAN = CONFIG_RUSCMD;

class PlayerConfigTest : public ::testing::Test {
protected:
    PlayerConfigTest()
    {
        ivan = w.ivan;
        d = cap.attach(ivan);
        ivan->act |= PLR_COLOUR;
        ivan->pcdata->config = RUSSIAN;
    }

    std::string run(DO_FUN command, const char* argument)
    {
        cap.take(ivan);
        run_with_copy(ivan, command, argument);
        return cap.take(ivan);
    }
    std::string config(const char* argument) { return run(do_configuration, argument); }
    std::string handler(bool (*option)(CHAR_DATA*, const char*), const char* argument)
    {
        cap.take(ivan);
        option(ivan, argument);
        return cap.take(ivan);
    }
    // What the markup reads as on Ivan's screen.
    std::string screen(const std::string& markup, CHAR_DATA* reader = nullptr)
    {
        char out[16384];
        const int n = colour_convert_for(out, sizeof out, markup.c_str(), reader ? reader : ivan);
        return std::string(out, size_t(n));
    }
    uint64_t& words() { return ivan->pcdata->config; }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    DESCRIPTOR_DATA* d = nullptr;
};

// ---------------------------------------------------------------------------
// Options and values

struct OptionCase {
    const char* name;
    uint64_t before; // besides the Russian language
    const char* line;
    uint64_t after;
    const char* said; // markup
};

void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigOptionTest : public PlayerConfigTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(ConfigOptionTest, SwitchesBothWordsAndTells)
{
    const OptionCase& c = GetParam();
    words() = RUSSIAN | c.before;
    EXPECT_EQ(config(c.line), screen(c.said));
    EXPECT_EQ(words(), RUSSIAN | c.after);
}

constexpr char SUMMON_ON[] =
    "Теперь другие игроки могут призвать тебя.\r\nВнимание: тебя могут призвать не туда и не тогда, когда ты "
    "этого ожидаешь.\r\n";
constexpr char SUMMON_USAGE[] = "{Cпризывать    {RНЕТ  {w\r\n - Позволяет другим игрокам призывать (summon) тебя.\r\n"
                                "Формат команды:\r\n     конфигурация призывать да\r\n     конфигурация призывать нет\r\n";

const OptionCase option_cases[] = {
    {"AutoIsAutoaffect", 0, "auto", 0,
     "{Cвоздействия   {RНЕТ  {w\r\n - Показывать ли воздействия (affects) в команде score.\r\n"
     "Формат команды:\r\n     конфигурация воздействия да\r\n     конфигурация воздействия нет\r\n"},
    {"VklIsAPrefixOfOn", 0, "призывать вкл", CONFIG_SUMMON, SUMMON_ON},
    {"OnTypedWhole", 0, "summon on", CONFIG_SUMMON, SUMMON_ON},
    {"OnWithItsDash", 0, "summon -on", CONFIG_SUMMON, SUMMON_ON},
    {"OIsNoValue", 0, "summon o", 0, SUMMON_USAGE},
    {"NoValueShowsTheRow", 0, "призывать", 0, SUMMON_USAGE},
    {"Off", CONFIG_SUMMON, "призывать нет", 0, "Теперь другие игроки не смогут призвать тебя.\r\n"},
    {"TheSecondWord", 0, "передачи да", CONFIG_CAN_GIVE, "Ты принимаешь вещи ото всех.\r\n"},
    {"TheSecondWordOff", CONFIG_CAN_GIVE, "give выкл", 0,
     "Ты принимаешь вещи только от своих согруппников и соклановиков.\r\n"},
    {"LayoutCorrectedName", CONFIG_TRANSLITCMD, "ghbpsdfnm dr", CONFIG_TRANSLITCMD | CONFIG_SUMMON, SUMMON_ON},
    {"AboveTrust", 0, "holylight вкл", 0, "{Cholylight{x - нет такой опции.\r\n"},
    {"NoSuchOption", 0, "чепуха да", 0, "{Cчепуха{x - нет такой опции.\r\n"},
    {"HandlerRow", 0, "выходы карта", CONFIG_AUTOEXIT | CONFIG_AUTOMAP,
     "{wВыходы из комнаты выводятся в виде карты.\r\n"},
    {"AnySetBitCountsAsOn", CONFIG_AUTOASSIST, "автопомощь toggle", 0,
     "Ты больше не помогаешь своей группе в бою автоматически.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Config, ConfigOptionTest, ::testing::ValuesIn(option_cases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerConfigTest, ToggleTwiceComesBack)
{
    for (const char* word : {"toggle", "сменить"}) {
        for (uint64_t start : {uint64_t(0), CONFIG_GRAFFITI}) {
            words() = RUSSIAN | start;
            config((std::string("надписи ") + word).c_str());
            EXPECT_EQ(words(), RUSSIAN | (start ^ CONFIG_GRAFFITI)) << word;
            config((std::string("graffiti ") + word).c_str());
            EXPECT_EQ(words(), RUSSIAN | start) << word;
        }
    }
}

TEST_F(PlayerConfigTest, IgnoringTwitsRebuildsTheNoteListsOnlyWithTwits)
{
    for (const char* twits : {"", "Maria"}) {
        replace_string(ivan->pcdata->blacklist, twits);
        for (const char* line : {"ignoretwit да", "ignoretwit нет"}) {
            ivan->pcdata->note_lists_built = false;
            config(line);
            EXPECT_EQ(ivan->pcdata->note_lists_built, *twits != '\0') << line << " [" << twits << "]";
        }
    }
}

// ---------------------------------------------------------------------------
// The list

TEST_F(PlayerConfigTest, TheListShowsWhatTheTrustAllows)
{
    const std::string list = config("");
    EXPECT_EQ(config("show"), list);
    EXPECT_EQ(config("показать"), list);
    EXPECT_EQ(list.rfind(screen("{W\r\n                    Автоматически выполняемые команды\r\n"
                                "{Cвоздействия      {RНЕТ  {wПоказывать ли воздействия (affects) в команде score\r\n"),
                         0),
              0u)
        << list;
    for (const char* heading : {"Ограничения внешних воздействий", "Anti-spamming и общение", "Разное"})
        EXPECT_NE(list.find(heading), std::string::npos) << heading;
    for (const char* immortal : {"внум", "техформат", "огонь", "видимвканалах", "игнортраст"})
        EXPECT_EQ(list.find(screen(std::string("{C") + immortal)), std::string::npos) << immortal;

    ivan->level = ivan->trust = 102;
    const std::string immortal_list = config("");
    EXPECT_NE(immortal_list.find(screen("{Cогонь            {RНЕТ  {wСвященный огонь\r\n")), std::string::npos)
        << immortal_list;
    for (const char* immortal : {"внум", "техформат", "видимвканалах", "игнортраст"})
        EXPECT_NE(immortal_list.find(screen(std::string("{C") + immortal)), std::string::npos) << immortal;
}

TEST_F(PlayerConfigTest, TheListInEachLanguage)
{
    words() = RUSSIAN | CONFIG_SUMMON;
    const std::string russian = config("");
    EXPECT_NE(russian.find(screen("{Cпризывать         {GДА  {wПозволяет другим игрокам призывать (summon) тебя\r\n")),
              std::string::npos);
    words() = CONFIG_SUMMON;
    const std::string english = config("");
    EXPECT_NE(english.find(screen("{Csummon          {GYES  {wПозволяет другим игрокам призывать (summon) тебя\r\n")),
              std::string::npos);
    EXPECT_NE(english.find(screen("{Cgive             {RNO  {wПозволяет любым игрокам давать тебе вещи\r\n")),
              std::string::npos);
}

struct ListLineCase {
    const char* name;
    uint64_t words;
    const char* line; // markup
};

void PrintTo(const ListLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigListLineTest : public PlayerConfigTest, public ::testing::WithParamInterface<ListLineCase> {};

TEST_P(ConfigListLineTest, EachHandlerRowHasItsLine)
{
    const ListLineCase& c = GetParam();
    words() = c.words;
    const std::string list = config("");
    EXPECT_NE(list.find(screen(c.line)), std::string::npos) << list;
}

const ListLineCase list_line_cases[] = {
    {"AutoexitMap", RUSSIAN | CONFIG_AUTOEXIT | CONFIG_AUTOMAP,
     "{Cвыходы         {GКАРТА  {wОтображать ли выходы из комнаты автоматически\r\n"},
    {"AutoexitAscii", CONFIG_AUTOMAP, "{Cautoexit     {GASCII  {wОтображать ли выходы из комнаты автоматически\r\n"},
    {"AutoexitNo", RUSSIAN, "{Cвыходы         {G  НЕТ  {wОтображать ли выходы из комнаты автоматически\r\n"},
    {"LanguageRussianBoth", RUSSIAN, "{Cязык            {G РУС {wи {GАНГЛ{w  Режим ввода команд\r\n"},
    {"LanguageEnglishOne", CONFIG_ONELANG, "{Clanguage        {GENG{w  Режим ввода команд\r\n"},
    {"LanguageLayout", RUSSIAN | CONFIG_TRANSLITCMD,
     "{Cязык            {G РУС{w({GРАСКЛАДКА{w){w  Режим ввода команд\r\n"},
    {"Exitlang", RUSSIAN | CONFIG_RUSEXITLANG,
     "{Cязыквыходов      {GРУС  {wЯзык, использующийся для отображения выходов\r\n"},
    {"ScorelangEnglish", 0,
     "{Cscorelang       {GENG  {wЯзык, использующийся для отображения команды {Escore{E{Pсчёт{P\r\n"},
    {"Flaglang", RUSSIAN,
     "{Cязыкфлагов      {GАНГЛ  {wЯзык, использующийся для отображения флагов на персонажах и вещах\r\n"},
    {"ShortflagsBrief", RUSSIAN | CONFIG_TAGLETTERS,
     "{Cфлаги         {GКОРОТК  {wВыводить ли сокращённые флаги на персонажах и вещах\r\n"},
    {"ShortflagsLong", 0, "{Cshortflags    {G LONG  {wВыводить ли сокращённые флаги на персонажах и вещах\r\n"},
    {"OneipEveryAddress", RUSSIAN, "{Cодинхост      {G   {RНЕТ{w  {wОграничение допустимых адресов одним адресом\r\n"},
    {"NearipEveryAddress", 0, "{Cnearip        {G   {RNO{w  {wОграничение допустимых адресов диапазоном\r\n"},
    {"MansionsGuest", RUSSIAN | CONFIG_GUEST,
     "{Cособняки      {G ГОСТЬ  {wПоказывать ли чужие дома и разрешать входить в них.\r\n"},
    {"MansionsNormal", 0, "{Cmansions     {G  NORM  {wПоказывать ли чужие дома и разрешать входить в них.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Config, ConfigListLineTest, ::testing::ValuesIn(list_line_cases),
                         [](const ::testing::TestParamInfo<ListLineCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Handlers

struct HandlerCase {
    const char* name;
    bool (*option)(CHAR_DATA*, const char*);
    uint64_t before;
    const char* argument;
    uint64_t after;
    std::string said; // markup
};

void PrintTo(const HandlerCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigHandlerTest : public PlayerConfigTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(ConfigHandlerTest, SetsItsBitsAndTells)
{
    const HandlerCase& c = GetParam();
    words() = c.before;
    EXPECT_EQ(handler(c.option, c.argument), screen(c.said));
    EXPECT_EQ(words(), c.after);
}

constexpr uint64_t R = RUSSIAN;
constexpr uint64_t MAP = CONFIG_AUTOEXIT | CONFIG_AUTOMAP;
const std::string EXIT_USAGE = "Формат команды: {Cконфигурация выходы карта\r\n"
                              "                конфигурация выходы граф\r\n"
                              "                конфигурация выходы текст\r\n"
                              "                конфигурация выходы нет\r\n{w";
constexpr uint64_t TAGS = CONFIG_TAGLETTERS | CONFIG_SHORTFLAGS;
const std::string FLAG_USAGE = "Формат команды: {Cконфигурация флаги минимал\r\n"
                              "                конфигурация флаги коротко\r\n"
                              "                конфигурация флаги сокращённо\r\n"
                              "                конфигурация флаги полно\r\n{w";
const std::string MANSION_USAGE = "Формат команды: {Cconfig mansions ignore\r\n"
                                 "                      config mansions normal\r\n"
                                 "                      config mansions guest\r\n{w";

const HandlerCase handler_cases[] = {
    {"AutoexitMap", config_option::autoexit, R, "карта", R | MAP, "{wВыходы из комнаты выводятся в виде карты.\r\n"},
    {"AutoexitAscii", config_option::autoexit, R | MAP, "ascii", R | CONFIG_AUTOMAP,
     "{wВыходы из комнаты выводятся в виде компаса.\r\n"},
    {"AutoexitText", config_option::autoexit, R | MAP, "текст", R | CONFIG_AUTOEXIT,
     "{wВыходы из комнаты выводятся в текстовом виде.\r\n"},
    {"AutoexitNo", config_option::autoexit, R | MAP, "выключить", R,
     "{wВыходы из комнаты автоматически не выводятся.\r\n"},
    {"AutoexitEmpty", config_option::autoexit, R | CONFIG_AUTOEXIT, "", R | CONFIG_AUTOEXIT,
     "{C{Eautoexit{E{Pвыходы{P {G{ETEXT{E{PТЕКСТ{P {wВыходы из комнаты выводятся в текстовом виде.\r\n" + EXIT_USAGE},
    {"ShortflagsMinimal", config_option::shortflags, R, "минимум", R | TAGS,
     "{wВыводятся только первые буквы флагов.\r\n"},
    {"ShortflagsBrief", config_option::shortflags, R | TAGS, "коротко", R | CONFIG_TAGLETTERS,
     "{wВыводятся только первые буквы флагов или точки.\r\n"},
    {"ShortflagsShort", config_option::shortflags, R, "сокращенно", R | CONFIG_SHORTFLAGS,
     "{wФлаги выводятся в сокращённом виде.\r\n"},
    {"ShortflagsLong", config_option::shortflags, R | TAGS, "long", R, "{wФлаги выводятся полным текстом.\r\n"},
    {"ShortflagsBriefReadsMinimal", config_option::shortflags, R | CONFIG_TAGLETTERS, "", R | CONFIG_TAGLETTERS,
     "{Cфлаги {GМИНИМАЛЬНО {wВыводятся только первые буквы флагов.\r\n" + FLAG_USAGE},
    {"ShortflagsShortEmpty", config_option::shortflags, CONFIG_SHORTFLAGS, "", CONFIG_SHORTFLAGS,
     "{Cshortflags {GSHORT {wФлаги выводятся в сокращённом виде.\r\n"
     "Формат команды: {Cconfig shortflags minimal\r\n"
     "                config shortflags brief\r\n"
     "                config shortflags short\r\n"
     "                config shortflags long\r\n{w"},
    {"ShortflagsLongEmpty", config_option::shortflags, R, "", R,
     "{Cфлаги {GПОЛНО  {wФлаги выводятся полным текстом.\r\n" + FLAG_USAGE},
    {"ExitlangRussian", config_option::exitlang, R, "русский", R | CONFIG_RUSEXITLANG,
     "Для отображения выходов используется русский язык.\r\n"},
    {"ScorelangEnglish", config_option::scorelang, R | CONFIG_SCORELANG, "english", R,
     "Для отображения команды score используется английский язык.\r\n"},
    {"FlaglangRussian", config_option::flaglang, 0, "russian", CONFIG_FLAGLANG,
     "Для отображения флагов на персонажах и вещах используется русский язык.\r\n"},
    {"FlaglangUsage", config_option::flaglang, R, "", R,
     "{Cязыкфлагов  {GАНГЛ  {wЯзык, использующийся для отображения флагов на персонажах и вещах\r\n"
     "Формат команды: {Cконфиг языкфлагов русский\r\n                конфиг языкфлагов английский\r\n{w"},
    {"ExitlangEnglishUsage", config_option::exitlang, CONFIG_RUSEXITLANG, "x", CONFIG_RUSEXITLANG,
     "{Cexitlang     {GRUS  {wЯзык, использующийся для отображения выходов\r\n"
     "Формат команды: {Cconfig exitlang english\r\n                config exitlang russian\r\n"},
    {"MansionsIgnore", config_option::mansions, CONFIG_GUEST, "ignore", CONFIG_IGNOREMANSIONS,
     "{wТеперь чужие дома полностью незаметны для тебя.\r\n"
     "Не удивляйся, если ты потеряешь из виду игрока, когда он войдёт в свой дом.\r\n"},
    {"MansionsGuest", config_option::mansions, CONFIG_IGNOREMANSIONS, "да", CONFIG_GUEST,
     "{wТеперь ты можешь войти в чужой дом. Пойти в гости или попытаться ограбить.\r\n"
     "Помни, что иные дома содержат ловушки, в которых можно застрять почти навечно.\r\n"
     "В некоторых домах тебя могут убить их хозяева, даже если ты не участвуешь в PK.\r\n"},
    {"MansionsNormal", config_option::mansions, CONFIG_GUEST, "видеть", 0,
     "{wТеперь ты будешь видеть входы в чужие дома, но не сможешь входить в них.\r\n"},
    {"MansionsUnknownWord", config_option::mansions, CONFIG_GUEST, "чтото", CONFIG_GUEST, ""},
    {"MansionsEmpty", config_option::mansions, CONFIG_IGNOREMANSIONS, "", CONFIG_IGNOREMANSIONS,
     "{Cmansions {Gignore  {wЧужие дома полностью незаметны для тебя.\r\n" + MANSION_USAGE},
};

INSTANTIATE_TEST_SUITE_P(Config, ConfigHandlerTest, ::testing::ValuesIn(handler_cases),
                         [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerConfigTest, UsagesFollowTheStateLines)
{
    words() = R;
    EXPECT_EQ(handler(config_option::autoexit, "радуга"),
              screen("Неверный параметр.\r\n"
                     "{C{Eautoexit{E{Pвыходы{P {G{ENO{E{PНЕТ{P {wВыходы из комнаты автоматически не выводятся.\r\n" +
                     EXIT_USAGE));
    EXPECT_EQ(handler(config_option::shortflags, "x"),
              screen(std::string("Неверный параметр.\r\n{Cфлаги {GПОЛНО  {wФлаги выводятся полным текстом.\r\n") +
                     FLAG_USAGE));
    words() = CONFIG_GUEST;
    EXPECT_EQ(handler(config_option::mansions, ""),
              screen(std::string("{Cmansions {Gguest  {wТы можешь входить в чужие дома.\r\n") + MANSION_USAGE));
}

TEST_F(PlayerConfigTest, AMobileReadsAsEnglishInTheLanguageOptions)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    cap.attach(wolf);
    // The names follow the reader's language, the state words do not.
    const std::string line = screen("{Cязыквыходов      {GENG  {wЯзык, использующийся для отображения выходов\r\n", wolf);
    config_option::exitlang(wolf, "show");
    EXPECT_EQ(cap.take(wolf), line);
    config_option::exitlang(wolf, "russian");
    EXPECT_EQ(cap.take(wolf), "Для отображения выходов используется русский язык.\r\n");
    config_option::exitlang(wolf, "show");
    EXPECT_EQ(cap.take(wolf), line) << "a mobile keeps no settings";
}

// ---------------------------------------------------------------------------
// language

constexpr char P[] = "обрабатывается";
constexpr char E[] = "выдаёт ошибку";

struct LanguageCase {
    const char* name;
    uint64_t before;
    const char* argument;
    uint64_t after;
    const char* sentence;
    const char* outcomes[4];
};

void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigLanguageTest : public PlayerConfigTest, public ::testing::WithParamInterface<LanguageCase> {};

std::string russian_language_usage()
{
    return "\r\nФормат команды: \r\n"
           "  {Cконфиг язык английский{w - режим английских команд\r\n"
           "  {Cконфиг язык русский{w - режим русских команд\r\n"
           "  {Cконфиг язык два{w - режим двух языков\r\n"
           "  {Cконфиг язык один{w - режим одного языка\r\n"
           "  {Cконфиг язык раскладка{w - автоматическое переключение раскладки для второго языка\r\n";
}

std::string english_language_usage()
{
    return "\r\nФормат команды: \r\n"
           "  {Cconfig language english{w - режим английских команд\r\n"
           "  {Cconfig language russian{w - режим русских команд\r\n"
           "  {Cconfig language two{w - режим двух языков\r\n"
           "  {Cconfig language one{w - режим одного языка\r\n"
           "  {Cconfig language layout{w - автоматическое переключение раскладки для второго языка\r\n";
}

TEST_P(ConfigLanguageTest, ExplainsTheMode)
{
    const LanguageCase& c = GetParam();
    words() = c.before;
    const std::string said = handler(config_option::language, c.argument);
    EXPECT_EQ(words(), c.after);
    const bool russian = c.after & CONFIG_RUSCMD;
    const std::string expected =
        std::string(c.sentence) + ", например:\r\nкоманда {Wlook{w - " + c.outcomes[0] + ",\r\nкоманда {Wдщщл{w - " +
        c.outcomes[1] + ",\r\nкоманда {Wсмотреть{w - " + c.outcomes[2] + ",\r\nкоманда {Wcvjnhtnm{w - " +
        c.outcomes[3] + ".\r\n" +
        (russian ? "Английский текст на экране будет по возможности переведён на русский язык.\r\n"
                 : "Английский текст на экране сохраняется без перевода.\r\n") +
        ((c.after & CONFIG_RUSEXITLANG) ? "Выходы показываются по-русски.\r\n" : "Выходы показываются по-английски.\r\n") +
        (russian ? russian_language_usage() : english_language_usage());
    EXPECT_EQ(said, screen(expected));
}

constexpr uint64_t RX = CONFIG_RUSCMD | CONFIG_RUSEXITLANG;

const LanguageCase language_cases[] = {
    {"RussianOne", CONFIG_ONELANG, "russian", RX | CONFIG_ONELANG, "Используются только русские команды", {E, E, P, E}},
    {"RussianLayout", RX | CONFIG_TRANSLITCMD, "", RX | CONFIG_TRANSLITCMD,
     "Используются русские команды, английские автоматически преобразуются", {E, E, P, P}},
    {"RussianTwo", RX | CONFIG_ONELANG, "2", RX, "Используются русские и английские команды", {P, E, P, E}},
    {"EnglishDropsTheLayout", RX | CONFIG_TRANSLITCMD, "английский", 0, "Используются русские и английские команды",
     {P, E, P, E}},
    {"EnglishOneLanguage", 0, "один", CONFIG_ONELANG, "Используются только английские команды", {P, E, E, E}},
    {"EnglishLayout", CONFIG_ONELANG, "layout", CONFIG_TRANSLITCMD,
     "Используются английские команды, русские автоматически преобразуются", {P, P, E, E}},
    {"EnglishTwo", CONFIG_TRANSLITCMD, "both", 0, "Используются русские и английские команды", {P, E, P, E}},
    {"RussianDropsTheLayout", CONFIG_TRANSLITCMD, "russian", RX, "Используются русские и английские команды",
     {P, E, P, E}},
};

INSTANTIATE_TEST_SUITE_P(Config, ConfigLanguageTest, ::testing::ValuesIn(language_cases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerConfigTest, AnUnknownLanguageWordShowsOnlyTheUsage)
{
    words() = R | CONFIG_ONELANG;
    EXPECT_EQ(handler(config_option::language, "klingon"),
              screen("Ошибочная опция: 'klingon'.\r\n" + russian_language_usage()));
    EXPECT_EQ(words(), R | CONFIG_ONELANG);
}

// ---------------------------------------------------------------------------
// oneip and nearip

TEST_F(PlayerConfigTest, AddressRulesFollowTheConnection)
{
    LOGIN_DATA& account = ivan->pcdata->login;
    auto list_line = [&](bool (*option)(CHAR_DATA*, const char*)) {
        cap.take(ivan);
        option(ivan, "show");
        return cap.take(ivan);
    };
    const std::string oneip_no = screen("{Cодинхост      {G   {RНЕТ{w  {wОграничение допустимых адресов одним адресом\r\n");
    const std::string oneip_yes = screen("{Cодинхост      {G    {GДА{w  {wОграничение допустимых адресов одним адресом\r\n");
    const std::string nearip_no = screen("{Cблизхост      {G   {RНЕТ{w  {wОграничение допустимых адресов диапазоном\r\n");
    const std::string nearip_yes = screen("{Cблизхост      {G    {GДА{w  {wОграничение допустимых адресов диапазоном\r\n");
    const std::string usage = screen("Формат команды: {Cконфиг одинхост вкл\r\n                конфиг одинхост выкл\r\n{w");

    // Without an address that parses nothing changes.
    EXPECT_EQ(handler(config_option::oneip, "вкл"), usage);
    EXPECT_EQ(account.max_ip[0], 0xFFFFFFFFu);
    replace_string(d->ip, "not an address");
    EXPECT_EQ(handler(config_option::oneip, "вкл"), usage);

    replace_string(d->ip, "10.1.2.3");
    EXPECT_NE(handler(config_option::oneip, "вкл").find("Правила доступа:"), std::string::npos);
    EXPECT_EQ(account.min_ip[0], 0x0A010203u);
    EXPECT_EQ(account.max_ip[0], 0x0A010203u);
    EXPECT_EQ(list_line(config_option::oneip), oneip_yes);
    EXPECT_EQ(list_line(config_option::nearip), nearip_no);

    handler(config_option::nearip, "-yes");
    EXPECT_EQ(account.min_ip[0], 0x0A010200u);
    EXPECT_EQ(account.max_ip[0], 0x0A0102FFu);
    EXPECT_EQ(list_line(config_option::oneip), oneip_no);
    EXPECT_EQ(list_line(config_option::nearip), nearip_yes);

    handler(config_option::nearip, "выключить");
    EXPECT_EQ(account.min_ip[0], 0u);
    EXPECT_EQ(account.max_ip[0], 0xFFFFFFFFu);
    EXPECT_EQ(list_line(config_option::nearip), nearip_no) << "every address: the lower bound is 0";
    EXPECT_EQ(handler(config_option::nearip, ""),
              screen("Формат команды: {Cконфиг близхост вкл\r\n                конфиг близхост выкл\r\n{w"));
}

// ---------------------------------------------------------------------------
// The short toggles

TEST_F(PlayerConfigTest, TheAliasesToggleTheirOption)
{
    const struct {
        DO_FUN command;
        uint64_t bit;
    } aliases[] = {
        {do_autoassist, CONFIG_AUTOASSIST}, {do_nocancel, CONFIG_CANCEL}, {do_nofollow, CONFIG_CAN_FOLLOW},
        {do_nogive, CONFIG_CAN_GIVE},       {do_nosummon, CONFIG_SUMMON},
    };
    for (const auto& alias : aliases) {
        words() = R;
        run(alias.command, "");
        EXPECT_EQ(words(), R | alias.bit);
        run(alias.command, "что угодно");
        EXPECT_EQ(words(), R);
    }
    words() = R | CONFIG_SUMMON;
    EXPECT_EQ(run(do_nosummon, ""), "Теперь другие игроки не смогут призвать тебя.\r\n");

    EXPECT_EQ(run(do_holylight, ""), screen("{Cholylight{x - нет такой опции.\r\n"));
    ivan->level = ivan->trust = 102;
    EXPECT_EQ(run(do_holylight, ""), "Священный огонь загорается и освещает тебе путь.\r\n");
    EXPECT_EQ(words(), R | CONFIG_HOLYLIGHT);
}

} // namespace
