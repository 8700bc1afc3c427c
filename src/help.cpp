#include "help.h"

#include "comm.h"
#include "mem.h"
#include "strutil.h"

void help_to_descriptor(DESCRIPTOR_DATA* d, const char* keyword, bool mortals_only)
{
    const String words(keyword ? keyword : "");
    for (HELP_DATA* help = help_first; help; help = help->next) {
        if (mortals_only && help->level > 101)
            continue;
        if (!string_matches_keywords(words, String(help->keyword ? help->keyword : "")))
            continue;
        const char* text = help->text.c_str();
        // A leading dot keeps the blanks that follow it in the file.
        write_text_to_desc(text[0] == '.' ? text + 1 : text, d);
        return;
    }
    write_to_desc("Справок по этой теме не найдено.\r\n", d);
}
