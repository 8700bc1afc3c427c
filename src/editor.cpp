// The line editor: typed lines are appended to a working copy
// kept in the connection; lines starting with '-' are editor commands.
#include "editor.h"

#include "comm.h"
#include "mem.h"
#include "std/string.h"
#include "strutil.h"
#include "util.h"

#include <cstring>

namespace {

constexpr int EDITOR_BUFFER_SIZE = 4608;
// A typed line is taken while the copy and the line stay below this.
constexpr unsigned EDITOR_TEXT_LIMIT = 4604;

const char* const BANNER =
    "-=============- Режим редактирования текста -=============-\r\n"
    " Введите '{W-q{x', если Вы попали в этот режим по ошибке.  \r\n"
    " Введите '{W-h{x', чтобы получить список команд редактора. \r\n"
    "-=========================================================-\r\n";

const char* const HELP =
    "Встроенный редактор текста (команды набираются в начале строки):   \r\n"
    "-h или -?        - Помощь (этот текст)\r\n"
    "-s               - Показать редактируемый текст\r\n"
    "-c               - Очистить редактируемый текст\r\n"
    "-f               - Отформатировать текст\r\n"
    "-i  <num> <str>  - Вставить строку {Wперед{w строкой с номером num\r\n"
    "-r  <num> <str>  - Заменить строку на строку с номером num\r\n"
    "-d  <num>        - Удалить строку с номером num\r\n"
    "-n               - Показать редактируемый текст с номерами строк\r\n"
    "-e               - Завершить редактирование и сохранить текст\r\n"
    "-q               - Завершить редактирование и оставить текст без изменений\r\n";

const char* const TOO_BIG = "Слишком большой текст, команда отменена.\r\n";

bool is_space(char c)
{
    return c == ' ' || c == '\t';
}

// Where line n (from 1) begins; the end of the text when it has fewer lines.
// A line ends at '\n'; a '\r' right after it belongs to that line end.
const char* line_start(const char* text, int n)
{
    const char* p = text;
    for (int i = 1; i < n && *p; ++i) {
        const char* end = strchr(p, '\n');
        if (!end)
            return p + strlen(p);
        p = end + 1;
        if (*p == '\r')
            ++p;
    }
    return p;
}

// Just after the line end of the line that begins at p (or the text's end).
const char* line_after(const char* p)
{
    const char* end = strchr(p, '\n');
    if (!end)
        return p + strlen(p);
    ++end;
    if (*end == '\r')
        ++end;
    return end;
}

// The number word of a command: its leading decimal digits, 0 when none.
// *rest gets the text after the word and the blanks behind it.
int parse_number_word(const char* p, const char** rest)
{
    while (is_space(*p))
        ++p;
    int n = 0;
    const char* q = p;
    for (; *q >= '0' && *q <= '9'; ++q)
        if (n < 1000000)
            n = n * 10 + (*q - '0');
    while (*p && !is_space(*p))
        ++p;
    while (is_space(*p))
        ++p;
    *rest = p;
    return n;
}

void close_editor(DESCRIPTOR_DATA* d)
{
    d->editor_text = nullptr;
    d->editor_buffer.clear(true);
}

} // namespace

int count_lines(const char* text)
{
    int n = 0;
    for (const char* p = text; p && *p; ++p)
        if (*p == '\n')
            ++n;
    return n;
}

const char* skip_lines(const char* text, int n)
{
    if (!text)
        return nullptr;
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        const char* end = strchr(p, '\n');
        if (!end)
            return p + strlen(p);
        p = end + 1;
    }
    return p;
}

const char* insert_line(const char* text, const char* line, int n)
{
    static char result[EDITOR_BUFFER_SIZE];
    if (!text)
        text = "";
    if (!line)
        line = "";
    if (n < 1)
        n = 1;
    const size_t text_length = strlen(text);
    const size_t line_length = strlen(line);
    if (text_length + line_length + 2 >= sizeof result)
        return nullptr;
    const size_t at = size_t(line_start(text, n) - text);
    char* out = result;
    memcpy(out, text, at);
    out += at;
    memcpy(out, line, line_length);
    out += line_length;
    memcpy(out, "\r\n", 2);
    out += 2;
    memcpy(out, text + at, text_length - at);
    out += text_length - at;
    *out = '\0';
    return result;
}

const char* delete_line(const char* text, int n)
{
    static char result[EDITOR_BUFFER_SIZE];
    if (!text)
        text = "";
    const size_t text_length = strlen(text);
    size_t from = text_length, to = text_length; // nothing removed
    if (n >= 1) {
        const char* start = line_start(text, n);
        if (*start) {
            from = size_t(start - text);
            to = size_t(line_after(start) - text);
        }
    }
    if (text_length - (to - from) >= sizeof result)
        return nullptr;
    memcpy(result, text, from);
    memcpy(result + from, text + to, text_length - to);
    result[text_length - (to - from)] = '\0';
    return result;
}

void start_text_editor(CHAR_DATA* ch, String* target)
{
    if (!ch || !ch->desc)
        return;
    if (!target) {
        log_bug("start_text_editor: NULL target!");
        return;
    }
    DESCRIPTOR_DATA* d = ch->desc;
    write_to_char(BANNER, ch);
    d->editor_buffer = *target;
    d->editor_text = target;
}

void editor_input(CHAR_DATA* ch, const char* line)
{
    if (!ch || !ch->desc || !ch->desc->editor_text || !line)
        return;
    DESCRIPTOR_DATA* d = ch->desc;
    String& copy = d->editor_buffer;

    if (line[0] != '-') {
        if (copy.length() + strlen(line) >= EDITOR_TEXT_LIMIT) {
            write_to_char(TOO_BIG, ch);
            return;
        }
        char buffer[EDITOR_BUFFER_SIZE];
        strzcpy(buffer, sizeof buffer, copy.c_str());
        strzcat(buffer, sizeof buffer, line);
        strzcat(buffer, sizeof buffer, "\r\n");
        copy = buffer;
        return;
    }

    const char* text = "";
    const int number = line[1] ? parse_number_word(line + 2, &text) : 0;

    switch (line[1]) {
    case 'h':
    case '?':
        write_to_char(HELP, ch);
        break;
    case 's':
        write_text_to_char(copy.c_str(), ch);
        break;
    case 'c':
        copy.clear();
        write_to_char("Текст очищен.\r\n", ch);
        break;
    case 'f':
        copy = format_text(copy.c_str());
        write_to_char("Текст отформатирован.\r\n", ch);
        break;
    case 'i': {
        const char* result = insert_line(copy.c_str(), text, number);
        if (!result) {
            write_to_char(TOO_BIG, ch);
            break;
        }
        copy = result;
        write_to_char("Строка вставлена.\r\n", ch);
        break;
    }
    case 'r': {
        const char* removed = delete_line(copy.c_str(), number);
        if (!removed) {
            write_to_char(TOO_BIG, ch);
            break;
        }
        // A line that does not exist is not replaced (nothing was removed).
        if (strlen(removed) != copy.length()) {
            const char* result = insert_line(removed, text, number);
            if (!result) {
                write_to_char(TOO_BIG, ch);
                break;
            }
            copy = result;
        }
        write_to_char("Строка заменена.\r\n", ch);
        break;
    }
    case 'd': {
        const char* result = delete_line(copy.c_str(), number);
        if (!result) {
            write_to_char(TOO_BIG, ch);
            break;
        }
        copy = result;
        write_to_char("Строка удалена.\r\n", ch);
        break;
    }
    case 'n':
        write_text_to_char(numbered_text(copy.c_str()), ch);
        break;
    case 'e':
        *d->editor_text = copy;
        close_editor(d);
        write_to_char("Изменения сохранены.\r\n", ch);
        break;
    case 'q':
        close_editor(d);
        write_to_char("Изменения отменены.\r\n", ch);
        break;
    default:
        write_to_char("Нет такой команды. Смотри -h\r\n", ch);
        break;
    }
}

void release_text_editors(const String* target)
{
    if (!target)
        return;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (d->editor_text == target)
            close_editor(d);
}
