/*
 * Plays the player's side of login and character creation over a connection. Received bytes gather
 * in pending_; expect() searches there and cuts off everything up to the match, so successive
 * calls walk through the stream in order. Arguments are cp1251 and are turned into UTF-8 before
 * they are sent or searched for, which fits only after choose_utf8_codepage(). The free functions
 * read weapons and points out of received prompts and make bytes readable for failure messages.
 */
#include "support/tcp_dialogue.h"

#include <chrono>
#include <cstdlib>
#include <iconv.h>

const char* const CODEPAGE_PROMPT = "Codepage: ";
const char* const NAME_PROMPT = "Введите имя Вашего персонажа";
const char* const OLD_PASSWORD_PROMPT = "Введите пароль (";
const char* const PRESS_ENTER = "[Нажмите Enter для продолжения]";
const char* const GAME_PROMPT = "hp ";

namespace {

using Clock = std::chrono::steady_clock;

std::string converted(const char* to, const char* from, const std::string& text)
{
    iconv_t cd = iconv_open(to, from);
    // A cp1251 byte takes at most three bytes in UTF-8, and the way back only shrinks the text, so
    // the buffer cannot run out.
    std::string out(text.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* o = out.data();
    size_t out_left = out.size();
    // iconv() stops at a byte it cannot convert with all four variables moved up to it. One
    // question mark replaces that byte and the loop goes on behind it.
    while (in_left > 0 && iconv(cd, &in, &in_left, &o, &out_left) == size_t(-1)) {
        *o++ = '?'; // a byte the source leaves undefined
        --out_left;
        ++in;
        --in_left;
    }
    iconv_close(cd);
    // Cuts the unused tail: two Cyrillic letters get a buffer of 7, fill 4 and leave 3, so 4
    // remain.
    out.resize(out.size() - out_left);
    return out;
}

int milliseconds_left(Clock::time_point deadline)
{
    return int(std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

} // namespace

std::string utf8(const std::string& cp1251)
{
    return converted("UTF-8", "CP1251", cp1251);
}

std::string plain(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        // Skips from the escape through the letter that ends the sequence: "\x1b[1;32mok" becomes
        // "ok". A sequence cut off at the end of the text is dropped as well.
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
                i++;
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {

// The current points before the mark ("97/100mv") in the last prompt.
int points_in_prompt(const std::string& text, const char* mark_text)
{
    const std::string shown = plain(text);
    // Works from the end so that the last prompt counts. In "97/100mv" the mark is at 6, the slash
    // at 2, the digits reach back to 0 and atoi() stops at the slash with 97.
    const size_t mark = shown.rfind(mark_text);
    const size_t slash = mark == std::string::npos ? mark : shown.rfind('/', mark);
    if (slash == std::string::npos)
        return -1;
    size_t start = slash;
    while (start > 0 && shown[start - 1] >= '0' && shown[start - 1] <= '9')
        --start;
    return start == slash ? -1 : atoi(shown.c_str() + start);
}

} // namespace

int moves_in_prompt(const std::string& text)
{
    return points_in_prompt(text, "mv");
}

int hit_points_in_prompt(const std::string& text)
{
    return points_in_prompt(text, "hp");
}

int mana_in_prompt(const std::string& text)
{
    return points_in_prompt(text, "mana");
}

std::string visible(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\x1b')
            out += "\\e";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string first_offered_weapon(const std::string& prompt)
{
    const std::string offer = plain(prompt);
    const std::string head = utf8("Возможные варианты ответов:\r\n");
    const size_t list = offer.rfind(head);
    if (list == std::string::npos)
        throw DialogueBroken("no weapon list in:\n" + visible(offer));
    const size_t begin = list + head.size();
    // The name ends at the first comma or full stop, or with the text when neither comes. It goes
    // back to cp1251 because say() converts it again.
    return converted("CP1251", "UTF-8", offer.substr(begin, offer.find_first_of(",.", begin) - begin));
}

TcpDialogue::TcpDialogue(int port, const char* from) : client_(port, from) {}

std::string TcpDialogue::expect(const std::string& what, int timeout_ms)
{
    return expect_bytes(utf8(what), timeout_ms);
}

std::string TcpDialogue::expect_bytes(const std::string& what, int timeout_ms)
{
    if (timeout_ms < 0)
        timeout_ms = patience_ms_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Looked up before the deadline is tested, so text already kept is found even with a
        // timeout of 0, and bytes that came with the closing are still searched.
        const size_t at = pending_.find(what);
        if (at != std::string::npos) {
            std::string text = pending_.substr(0, at + what.size());
            pending_.erase(0, at + what.size());
            return text;
        }
        if (client_.peer_closed() || milliseconds_left(deadline) == 0)
            break;
        pending_ += client_.read_available(std::min(milliseconds_left(deadline), 100));
    }
    throw DialogueBroken("awaited \"" + visible(what) + "\"" + (client_.peer_closed() ? " (connection closed)" : "") +
                         ", got:\n" + visible(pending_));
}

void TcpDialogue::say(const std::string& line)
{
    client_.send(utf8(line) + "\r\n");
}

std::string TcpDialogue::answer(const std::string& line, const std::string& what, int timeout_ms)
{
    say(line);
    return expect(what, timeout_ms);
}

std::string TcpDialogue::expect_closed(int timeout_ms)
{
    if (timeout_ms < 0)
        timeout_ms = patience_ms_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!client_.peer_closed() && milliseconds_left(deadline) > 0)
        pending_ += client_.read_available(std::min(milliseconds_left(deadline), 100));
    if (!client_.peer_closed())
        throw DialogueBroken("the connection stays open, got:\n" + visible(pending_));
    // Hands over the text and leaves pending_ empty in one step; after a throw above it would
    // still be kept.
    std::string text;
    text.swap(pending_);
    return text;
}

std::string TcpDialogue::drain(int timeout_ms)
{
    // Unlike expect(), this waits out the whole time unless the connection closes, however quiet
    // it is.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!client_.peer_closed() && milliseconds_left(deadline) > 0)
        pending_ += client_.read_available(std::min(milliseconds_left(deadline), 100));
    std::string text;
    text.swap(pending_);
    return text;
}

std::string TcpDialogue::next_bytes(int timeout_ms)
{
    std::string text;
    text.swap(pending_);
    if (text.empty())
        text = client_.read_available(timeout_ms);
    return text;
}

void TcpDialogue::choose_utf8_codepage()
{
    expect(CODEPAGE_PROMPT);
    answer("10", NAME_PROMPT);
}

void TcpDialogue::create(const NewCharacter& c)
{
    answer("создать", "(Да/Нет/Yes/No): ");
    if (c.joins.empty()) {
        answer("нет", "Введите номер (1..5) ");
        answer("5", "Введите имя (английский вариант) ");
    } else {
        answer("да", "Введите имя одного из Ваших прежних персонажей: ");
        answer(c.joins, "Введите пароль прежнего персонажа: ");
        answer(c.password, "Введите имя (английский вариант) ");
    }
    answer(c.name, "Введите имя (русский вариант) ");
    answer(c.rus_name, "Выберите язык команд ");
    // A new account sets its password here, typed twice; a joining character has already given the
    // account's.
    if (c.joins.empty()) {
        answer("русский", "Введите пароль ");
        answer(c.password, "Введите пароль повторно ");
        answer(c.password, "Выберите расу ");
    } else {
        answer("русский", "Выберите расу ");
    }
    answer("human", "Введите пол ");
    answer("мужской", "Введите профессию (класс) ");
    answer(c.profession, "Определите мораль ");
    answer("нейтральный", "Определите этос ");
    answer("нейтральный", "стандартный набор умений ");
    // The weapon is taken from the server's own offer, so any profession can be created without
    // naming one that suits it.
    const std::string weapon = first_offered_weapon(answer("да", "Оружие "));
    answer(weapon, PRESS_ENTER);
    expect(GAME_PROMPT);
}

std::string TcpDialogue::log_in(const std::string& name, const std::string& password)
{
    answer(name, OLD_PASSWORD_PROMPT);
    return answer(password, GAME_PROMPT);
}
