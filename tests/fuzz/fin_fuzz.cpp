// Feeds arbitrary bytes, as a file, to the tagged reader: through a reader
// that tries every token reader on its keys, as a tagged area file, and as
// the race, help and clan files through their boot loaders. Whatever the
// bytes, a file is loaded, aborted or left to the classic reader, the file
// context is clear afterwards and every record of an aborted block is gone.
#include "character.h"
#include "fin.h"
#include "flags.h"
#include "mem.h"
#include "newolc.h"
#include "paths.h"
#include "util.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class AnyTokens : public FIN {
public:
    ~AnyTokens() override
    {
        while (extras) {
            EXTRA_DESCR_DATA* next = extras->next;
            delete extras;
            extras = next;
        }
        delete events;
    }

    int tag_kind(const char* name) override
    {
        const std::string tag = name;
        return tag == "head" ? 100 : tag == "item" ? 101 : BLOCK_END;
    }
    int header_kind() override { return 100; }

    bool read_key() override
    {
        const std::string k = key();
        int numbers[4];
        if (k == "num") {
            get_int();
            pass_line();
        } else if (k == "val") {
            get_val(-5, 5);
            pass_line();
        } else if (k == "array") {
            get_int_array(numbers, 4, -100, 100);
        } else if (k == "line") {
            get_str_static(false);
        } else if (k == "tline") {
            check(!is_blank(get_str_static(true)[0]));
        } else if (k == "text") {
            release_string(get_t());
        } else if (k == "word") {
            get_word_static();
        } else if (k == "key") {
            get_key(size_table);
            pass_line();
        } else if (k == "flags") {
            get_flags(form_flag_table, 0x5);
        } else if (k == "skills") {
            check(get_skill_array(numbers, 4) <= 4);
        } else if (k == "ht") {
            get_HT();
        } else if (k == "liquid") {
            get_liquid();
        } else if (k == "material") {
            get_material();
        } else if (k == "extra") {
            get_extra_descr(extras, tail);
        } else if (k == "event") {
            get_event_line(events, 2);
        } else if (k == "door") {
            read_int(get_str_static(true), -1000, 1000);
        } else if (k == "multifile") {
            multifile = true;
        } else {
            return false;
        }
        return true;
    }

private:
    EXTRA_DESCR_DATA* extras = nullptr;
    EXTRA_DESCR_DATA* tail = nullptr;
    Event* events = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    enter_scratch_directory(argc, argv, "zur-fin-fuzz", {"/data"});
    set_default_paths();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file_bytes("fuzz.are", data, size);
    {
        AnyTokens reader;
        const int result = reader.get_file("fuzz.are");
        check(result >= 0 && result <= 2);
        check(current_file_name()[0] == '\0');
    }
    const int area_result = load_tagged_area("fuzz.are");
    check(area_result >= 0 && area_result <= 2);

    write_file_bytes(mud.path[PATH_RACE_FILE], data, size);
    write_file_bytes(mud.path[PATH_HELP_FILE], data, size);
    write_file_bytes((std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_CLAN_FILE]).c_str(), data, size);
    load_races();
    load_helps();
    load_clans();
    check(current_file_name()[0] == '\0');

    // Every record handed over is complete; the lists start empty again.
    for (RACE_DATA* race : race_list)
        check(race->name && (!race->pc_race || race->pc_race->who_name[0]));
    for (HELP_DATA* help = help_first; help; help = help->next)
        check(help->keyword[0]);
    check(clan_first == nullptr); // no rooms, so no clan can be complete
    while (!race_list.empty())
        delete race_list[race_list.size() - 1];
    while (help_first)
        delete help_first;
    check(!default_race && !unique_race);
    help_greeting = "";
    return 0;
}
