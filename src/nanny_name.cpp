// The first steps of logging in: the service front end's address, the
// greeting, the client's code page and the character's name, then the ban
// and new-or-existing decision.
#include "nanny.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "ban.h"
#include "codepage.h"
#include "comm.h"
#include "login.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "util.h"

namespace {

// Tested before the account lookup, so none of these four words can be used at the prompt as the
// name of an existing character.
bool asks_for_new_character(const char* line)
{
    for (const char* word : {"new", "create", "новый", "создать"})
        if (!text_differs(line, word))
            return true;
    return false;
}

// The English name a found character is known by: the typed name in name
// case, or the owner of a Russian name as its name file says.
bool english_name_of(const char* typed, char (&out)[MAX_NAME_LENGTH + 1])
{
    snprintf(out, sizeof out, "%s", typed);
    to_name_case(out);
    // The first byte decides. In Windows-1251 the Russian letters start at 0xC0, with Ё apart at
    // 0xA8. A name starting with B (0x42) is returned as typed, while one starting with Б (0xC1)
    // is looked up in its name file. Without the unsigned cast, such bytes could be negative and
    // pass for Latin.
    const unsigned char first = static_cast<unsigned char>(out[0]);
    if (first < 0xC0 && first != 0xA8)
        return true;
    const char* path = rus_name_path(out);
    return path && read_name_file(path, out);
}

} // namespace

void NannyObj::NANNY_SERVICE::enter(NannyObj& n)
{
    n.write_raw(n.session_token());
}

// The line received is the player's address. It replaces the connection's own, so the later
// address checks apply to the player and not to the front end.
void NannyObj::NANNY_SERVICE::handle(NannyObj& n)
{
    if (parse_ip_address(n.line) == BAD_IP_ADDRESS) {
        close_descriptor(n.connection);
        return;
    }
    replace_string(n.connection->ip, n.line);
    // The service port never reaches the code page menu, so its page is fixed here.
    n.connection->codepage = &codepage_table[0];
    n.set_state(&n.GREETING);
}

void NannyObj::NANNY_GREETING::enter(NannyObj& n)
{
    const char* greeting = help_greeting.c_str();
    // The first character of the greeting is left out. The test before it guarantees that greeting
    // + 1 is still inside the string.
    if (greeting && greeting[0])
        n.write_raw(greeting + 1);
    switch (n.connection->port_kind) {
    case PORT_GAME:
        n.set_state(&n.SHOW_CODEPAGES);
        break;
    case PORT_SERVICE:
        n.write_raw("\r\n");
        n.set_state(&n.GET_NAME);
        break;
    default:
        log_bug("WTF?");
        close_descriptor(n.connection);
        break;
    }
}

void NannyObj::NANNY_SHOW_CODEPAGES::enter(NannyObj& n)
{
    // Look-alike Latin letters, so that it reads right in every code page.
    n.write_raw("\r\nBbI6EPuTE HOMEP KOgupoBKu (EC(lu COMHEBAETECb, BBEguTE CuMBO(l '?'): ");
    // The menu has three columns, each as wide as its longest name, so the widths must be known
    // before the first item is written.
    int width[3] = {0, 0, 0};
    for (int i = 0; i < CODEPAGE_COUNT; ++i)
        width[i % 3] = std::max(width[i % 3], int(strlen(codepage_table[i].name)));
    for (int i = 0; i < CODEPAGE_COUNT; ++i) {
        if (i % 3 == 0)
            n.write_raw("\r\n");
        char item[64];
        snprintf(item, sizeof item, "%d. %-30s", i + 1, codepage_table[i].name);
        // Cuts the padding back to the column width. With a one-digit number the name starts at
        // index 3, so for a width of 10 it ends by index 12 and the cut at 16 leaves three blanks
        // between columns.
        item[6 + width[i % 3]] = '\0';
        n.write_raw(item);
    }
    n.write_raw("\r\n");
    n.set_state(&n.GET_CODEPAGE);
}

void NannyObj::NANNY_HELP_CODEPAGES::enter(NannyObj& n)
{
    for (int i = 0; i < CODEPAGE_COUNT; ++i) {
        // The page is switched before each write, so the same sample goes out once in every
        // encoding. The player picks the number in the one that reads correctly; the first page is
        // then restored for the prompt.
        n.connection->codepage = &codepage_table[i];
        char text[256];
        snprintf(text, sizeof text,
                 "Если Вы видите здесь слова 'ФАНТАЗИЯ' и 'фантазия',\r\n"
                 "написанные без ошибок, то введите сейчас цифру '%d'\r\n"
                 "__________________________________________________\r\n",
                 i + 1);
        n.write_raw(text);
    }
    n.connection->codepage = &codepage_table[0];
    n.set_state(&n.GET_CODEPAGE);
}

void NannyObj::NANNY_GET_CODEPAGE::enter(NannyObj& n)
{
    n.write_raw("Codepage: ");
}

void NannyObj::NANNY_GET_CODEPAGE::handle(NannyObj& n)
{
    if (!n.line[0]) {
        n.set_state(&n.SHOW_CODEPAGES);
        return;
    }
    if (n.line[0] == '?') {
        n.set_state(&n.HELP_CODEPAGES);
        return;
    }
    // Starts at 0, outside the valid range, so a line without a number is refused. The menu counts
    // from 1: an answer of 3 selects codepage_table[2].
    int number = 0;
    read_leading_number(n.line, &number, nullptr);
    if (number < 1 || number > CODEPAGE_COUNT) {
        n.write_raw("Invalid codepage, try again.\r\n");
        n.set_state(&n.SHOW_CODEPAGES);
        return;
    }
    n.connection->codepage = &codepage_table[number - 1];
    n.set_state(&n.GET_NAME);
}

void NannyObj::NANNY_GET_NAME::enter(NannyObj& n)
{
    // The word for creating a character is offered only while creation is open. These are the same
    // two conditions on which handle() turns such a request down.
    if (mud.test_server || (mud_state & MUD_NEWBIELOCK))
        n.write("Введите имя Вашего персонажа: ");
    else if (n.transliterating())
        n.write("Введите имя Вашего персонажа (\"{Wcreate{x\" для создания нового): ");
    else
        n.write("Введите имя Вашего персонажа (\"{Wcreate{x\" или \"{Wсоздать{x\" для создания нового): ");
}

void NannyObj::NANNY_GET_NAME::handle(NannyObj& n)
{
    DESCRIPTOR_DATA* d = n.connection;
    // Goes back to the code page menu, which only the game port has.
    if (d->port_kind == PORT_GAME && n.line[0] == '-') {
        n.set_state(&n.SHOW_CODEPAGES);
        return;
    }
    if (asks_for_new_character(n.line)) {
        if (mud.test_server) {
            n.write_raw("Извините, но тестовый сервер открыт только для тестеров.\r\n");
            close_descriptor(d);
        } else if (mud_state & MUD_NEWBIELOCK) {
            n.write_raw("\r\nВ данный момент появление новых игровых персонажей приостановлено.\r\n"
                         "Пожалуйста, попробуйте через 10-15 минут.\r\n");
            close_descriptor(d);
        } else {
            // No character is made here. NANNY_CHECK takes the absence of one as the sign of a
            // newcomer.
            n.set_state(&n.RESOLV);
        }
        return;
    }

    LOGIN_DATA account;
    if (!load_account_by_name(account, d, n.line)) {
        n.set_state(this);
        return;
    }
    char english[MAX_NAME_LENGTH + 1];
    CHAR_DATA* ch = english_name_of(n.line, english) ? create_player_char(english, d) : nullptr;
    if (!ch) {
        // The name file changed under us, or no record could be made.
        log_bug("nanny GET_NAME: cannot make the character of %s", english);
        n.write_raw("Обнаружены повреждения в файлах персонажа.\r\n\r\n");
        n.set_state(this);
        return;
    }
    // The loaded account passes to the character here; from now on it is reached through
    // n.account(), not the local variable.
    account.hand_over(ch);
    // The account's own address limits are applied before the password is asked for, so a refused
    // address gets no chance to try one.
    if (!n.account()->ip_allowed(parse_ip_address(d->ip))) {
        n.account()->report_refusal(d, "IP security RANGE defence at NANNY_GET_NAME");
        n.write_raw("Сработала защита: сервер запретил вход данным персонажем с данного адреса.\r\n"
                     "Возможно, Вы сами включили эту защиту, а теперь входите с другого компьютера\r\n"
                     "или через другого провайдера. Войдите с того компьютера, где Вы её включили,\r\n"
                     "и отключите или измените её. Если это невозможно, создайте временного персонажа\r\n"
                     "и напишите бессмертным (письмом или по каналу pray), назвав этого персонажа\r\n"
                     "и, если помните, адрес, с которого входили раньше.\r\n");
        close_descriptor(d);
        return;
    }
    n.set_state(&n.RESOLV);
}

void NannyObj::NANNY_RESOLV::enter(NannyObj& n)
{
    DESCRIPTOR_DATA* d = n.connection;
    // Writes a log line only when no host name is known, using the character's name or, for a
    // newcomer, the typed line. Login goes on either way.
    if (!d->host || !d->host[0]) {
        CHAR_DATA* ch = n.character();
        log("%s@%s\n", ch ? ch->name : (n.line ? n.line : ""), d->ip ? d->ip : "");
    }
    n.set_state(&n.CHECK);
}

void NannyObj::NANNY_CHECK::enter(NannyObj& n)
{
    DESCRIPTOR_DATA* d = n.connection;
    // The order matters: a full ban stops everyone, an existing character then goes on to its
    // password, and only a newcomer meets the BAN_NEWBIE test. BAN_PERMIT waits for
    // enter_checks().
    if (check_ban(d, BAN_ALL)) {
        n.write_raw("Вы забанены.\r\n");
        close_descriptor(d);
        return;
    }
    if (n.character()) {
        n.set_state(&n.GET_OLD_PASSWORD);
        return;
    }
    if (check_ban(d, BAN_NEWBIE)) {
        n.write_raw("\r\nВам запрещено создавать новых персонажей.\r\n");
        close_descriptor(d);
        return;
    }
    n.set_state(&n.GET_MULTIS);
}
