// Note board benchmark: boots a copy of the shipped world in this process,
// fills each of the seven boards with 5,000 notes, and times two things as
// fractions of the 250 ms pulse: rebuilding one player's seven read lists,
// and posting one note to "all" with 200 players in the game (the post
// rewrites the board's spool and files the note in every list).
//
//   note_bench [--runs N]   (default 50)

#include <cstdio>
#include <string>

#include "comm.h"
#include "db.h"
#include "in_process_bench.h"
#include "mem.h"
#include "note.h"
#include "util.h"

namespace {

constexpr int NOTES_PER_BOARD = 5000;
constexpr int PLAYERS = 200;

// A one-line note from the same writer, stamped now and numbered next.
NOTE_DATA* bench_note(int board, const char* to_list, const char* subject)
{
    NOTE_DATA* note = NEW_RECORD NOTE_DATA;
    note->board = board;
    note->vnum = ++note_last_vnum;
    note->sender = "Writer";
    note->russian_sender = "Писател|ь|я|ю|я|ем|е";
    note->to_list = to_list;
    note->subject = subject;
    note->text = "строка\r\n";
    note->stamp = current_time;
    return note;
}

void fill_boards()
{
    static const char* const recipients[] = {"all", "immortal", "Reader0 Reader1", "clans", "pk", "Somebody"};
    for (int board = 0; board < NOTE_BOARDS; ++board) {
        for (int i = 0; i < NOTES_PER_BOARD; ++i) {
            NOTE_DATA* note = bench_note(board, recipients[i % 6], "тема");
            note->extra = "male";
            NOTE_DATA** link = &note_board_lists[board];
            static NOTE_DATA* last[NOTE_BOARDS] = {};
            if (last[board])
                link = &last[board]->next;
            *link = note;
            last[board] = note;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 50;
    if (!read_count_options(argc, argv, "note_bench", {{"--runs", &runs, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    fill_boards();

    ROOM_INDEX_DATA* room = nullptr;
    for_each_room([&](ROOM_INDEX_DATA* r) {
        if (!room)
            room = r;
    });
    CHAR_DATA* players[PLAYERS];
    for (int i = 0; i < PLAYERS; ++i) {
        const std::string name = "Reader" + std::to_string(i);
        players[i] = bench_player(room, unsigned(1000 + i), name.c_str(), "Читател|ь|я|ю|я|ем|е", 0, 30, 18);
        rebuild_note_lists(players[i]);
    }

    const PassCost rebuild = time_passes(runs, [&] { rebuild_note_lists(players[0]); });
    print_pass_cost(figures, "rebuilding one player's seven lists (5,000 notes a board)", rebuild);

    int posted = 0;
    const PassCost post = time_passes(runs, [&] {
        note_append(bench_note(NOTE_IDEA, "all", "новая"), false);
        ++posted;
    });
    print_pass_cost(figures, "posting one note to 200 players (spool rewritten)", post);
    fprintf(figures, "notes posted: %d\n", posted);
    return 0;
}
