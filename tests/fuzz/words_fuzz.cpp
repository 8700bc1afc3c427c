// Feeds arbitrary typed words to the paths that read them: keyword matching
// in every keyboard-layout mode, flag lists as immortals type them, and
// template fields filled with text that may hold markup. This file is not
// converted to cp1251, so its Russian words are written as cp1251 bytes.
#include "flags.h"
#include "keywords.h"
#include "mem.h"
#include "template.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));

    static const uint64_t modes[] = {
        0,
        CONFIG_TRANSLITCMD,
        CONFIG_TRANSLITCMD | CONFIG_RUSCMD,
        CONFIG_ONELANG,
        CONFIG_ONELANG | CONFIG_RUSCMD,
    };
    static PC_DATA settings; // outlives player
    static CHAR_DATA player;
    player.act = 0;
    player.pcdata = &settings;
    for (uint64_t mode : modes) {
        settings.config = mode;
        keyword_matches(&player, text.c_str(), "information|statistic|\xE8\xED\xF4\xEE\xF0\xEC\xE0\xF6\xE8\xFF|-all");
        const NAME_PAIR pair = {"smoke", "\xEA\xF3\xF0\xE8\xF2\xFC"};
        pair_name_matches(&pair, &player, text.c_str());
        std::string corrected = text;
        correct_layout(&player, corrected.data());
        if (corrected.size() != text.size())
            __builtin_trap();
    }

    const uint64_t value = social_flag_table.list2flag(text.c_str(), 0x5, nullptr);
    char list[512];
    social_flag_table.flag2list(value, list, 0x3);
    if (strlen(list) >= sizeof list)
        __builtin_trap();

    static const TextTemplate form("[$A____] [$B_] [$C__________]\n");
    TextTemplate sheet(form);
    sheet.set_string('A', text.c_str(), 0);
    sheet.set_string('B', text.c_str(), 1);
    sheet.set_string('C', text.c_str(), 2);
    sheet.print_line(0, true, false);
    return 0;
}
