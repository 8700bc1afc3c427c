// The liquids of drink containers and fountains. Rows 1 (elixir) and 2
// (essention) are made by alchemy and cannot be drunk.
#include "tables.h"

namespace {

// An ordinary liquid's alchemical base: the essence kind (bits 24..26),
// the colour (bits 3..6), clarity, thickness or temperature bits, and the
// strength (bits 9..11).
constexpr int essence(int kind, int colour, int bits, int strength)
{
    // Shifts bind tighter than |, so each field lands in its own bits. Beer, essence(0, 14, 0x80,
    // 2), is 0x70 | 0x80 | 0x400 = 0x4F0; whisky adds kind 4 as 0x4000000. Nothing is masked, so
    // kind and strength must stay within 0..7 and colour within 0..15: a colour of 16 would set
    // bit 7, the 0x80 that other rows pass in bits. That argument in turn must avoid the colour
    // and strength bits; the table uses only 0x2, 0x4, 0x80, 0x100 and their mixtures. Being
    // constexpr, the result can stand in the constinit table.
    return kind << 24 | colour << 3 | bits | strength << 9;
}

} // namespace

// name, colour, Russian name, drunk, full, thirst, hunger, serving, alchemical base
constinit const LIQUID_TYPE liquid_table[LIQUID_COUNT] = {
    {"water", "clear", "вод|а|ы|е|у|ой|е", 0, 1, 10, 0, 32, 0}, // 0
    {"elixir", "clear", "эликсир||а|у||ом|е", 0, 0, 0, 0, 0, 0}, // 1
    {"essention", "clear", "эссенци|я|и|и|ю|ей|и", 0, 0, 0, 0, 0, 0}, // 2
    {"beer", "amber", "{yпив|о|а|у|о|ом|е", 8, 1, 8, 1, 24, essence(0, 14, 0x80, 2)}, // 3
    {"red wine", "burgundy", "{Rкрасн|ое|ого|ому|ое|ым|ом вин|о|а|у|о|ом|е", 30, 1, 8, 1, 10, essence(5, 4, 0x0, 3)}, // 4
    {"ale", "brown", "{yэл|ь|я|ю|ь|ем|е", 12, 1, 8, 1, 24, essence(1, 6, 0x0, 2)}, // 5
    {"dark ale", "dark", "{rтемн|ый|ого|ому|ый|ым|ом эл|ь|я|ю|ь|ем|е", 15, 1, 8, 1, 24, essence(3, 0, 0x100, 3)}, // 6
    {"whisky", "golden", "{yвиски", 120, 1, 5, 0, 4, essence(4, 14, 0x80, 3)}, // 7
    {"lemonade", "pink", "{Mлимонад||а|у||ом|е", 0, 1, 9, 0, 24, essence(6, 13, 0x80, 2)}, // 8
    {"firebreather", "boiling", "огненн|ая|ой|ой|ую|ой|ой вод|а|ы|е|у|ой|е", 190, 0, 4, 0, 4, essence(3, 12, 0x2, 4)}, // 9
    {"local specialty", "clear", "как|ой|ого|ому|ой|им|ом-то напит|ок|ка|ку|ок|ком|ке", 151, 1, 3, 0, 4, essence(7, 7, 0x0, 2)}, // 10
    {"slime mold juice", "green", "{Gвонюч|ая|ей|ей|ую|ей|ей слиз|ь|и|и|ь|ью|и", 0, 2, 0, 0, 4, essence(4, 10, 0x100, 2)}, // 11
    {"milk", "white", "{Wмолок|о|а|у|о|ом|е", 0, 2, 9, 0, 24, essence(2, 15, 0x100, 2)}, // 12
    {"tea", "tan", "{rча|й|я|ю|й|ем|е", 0, 1, 8, 0, 12, essence(1, 6, 0x82, 2)}, // 13
    {"coffee", "black", "{Dкофе", 0, 1, 8, 0, 12, essence(7, 0, 0x2, 3)}, // 14
    {"blood", "red", "{Rкров|ь|и|и|ь|ью|и", 0, 2, 5, 0, 12, essence(2, 4, 0x100, 3)}, // 15
    {"salt water", "clear", "солён|ая|ой|ой|ую|ой|ой вод|а|ы|е|у|ой|е", 0, 1, 0, 0, 2, essence(6, 8, 0x80, 2)}, // 16
    {"coke", "brown", "{rкок|а|и|е|у|ой|е", 0, 2, 9, 0, 24, essence(5, 6, 0x0, 2)}, // 17
    {"root beer", "brown", "{rнастойк|а|и|е|у|ой|е на корнях", 0, 2, 9, 0, 24, essence(0, 6, 0x100, 2)}, // 18
    {"elvish wine", "green", "{gэльфийск|ое|ого|ому|ое|им|ом вин|о|а|у|о|ом|е", 35, 2, 8, 1, 10, essence(0, 10, 0x80, 3)}, // 19
    {"white wine", "golden", "{yбел|ое|ого|ому|ое|ым|ом вин|о|а|у|о|ом|е", 28, 1, 8, 1, 10, essence(1, 14, 0x80, 2)}, // 20
    {"champagne", "golden", "{yшампанск|ое|ого|ому|ое|им|ом", 22, 1, 8, 1, 10, essence(6, 14, 0x80, 3)}, // 21
    {"mead", "honey-colored", "{Yмедовух|а|и|е|у|ой|е", 12, 2, 8, 2, 24, essence(5, 14, 0x100, 3)}, // 22
    {"rose wine", "pink", "{Mрозов|ое|ого|ому|ое|ым|ом вин|о|а|у|о|ом|е", 20, 1, 8, 1, 10, essence(2, 13, 0x80, 2)}, // 23
    {"benedictine wine", "burgundy", "{Rликёр||а|у||ом|е", 30, 1, 8, 1, 10, essence(7, 4, 0x100, 3)}, // 24
    {"vodka", "clear", "водк|а|и|е|у|ой|е", 55, 1, 5, 0, 10, essence(4, 8, 0x80, 3)}, // 25
    {"cranberry juice", "red", "{Mклюквенн|ый|ого|ому|ый|ым|ом сок||а|у||ом|е", 0, 1, 9, 0, 24, essence(2, 12, 0x0, 2)}, // 26
    {"orange juice", "orange", "{Yапельсинов|ый|ого|ому|ый|ым|ом сок||а|у||ом|е", 0, 2, 9, 0, 24, essence(5, 14, 0x0, 2)}, // 27
    {"absinthe", "green", "{gабсент||а|у||ом|е", 100, 1, 4, 0, 4, essence(7, 10, 0x80, 4)}, // 28
    {"cognac", "golden", "{yконьяк||а|у||ом|е", 40, 1, 5, 0, 8, essence(1, 6, 0x80, 3)}, // 29
    {"aquavit", "clear", "аквавит||а|у||ом|е", 80, 1, 5, 0, 4, essence(6, 8, 0x80, 3)}, // 30
    {"schnapps", "clear", "шнапс||а|у||ом|е", 90, 1, 5, 0, 4, essence(3, 8, 0x80, 3)}, // 31
    {"icewine", "purple", "{mледян|ое|ого|ому|ое|ым|ом вин|о|а|у|о|ом|е", 30, 2, 6, 1, 10, essence(1, 5, 0x4, 3)}, // 32
    {"amontillado", "burgundy", "{Rамонтильядо", 35, 2, 8, 1, 10, essence(0, 4, 0x0, 3)}, // 33
    {"sherry", "red", "{Rшерри", 38, 2, 7, 1, 10, essence(3, 12, 0x0, 2)}, // 34
    {"framboise", "red", "{Mмалинов|ая|ой|ой|ую|ой|ой настойк|а|и|е|у|ой|е", 50, 1, 7, 1, 10, essence(4, 13, 0x0, 2)}, // 35
    {"rum", "amber", "{yром||а|у||ом|е", 130, 1, 4, 0, 4, essence(5, 6, 0x80, 3)}, // 36
    {"cordial", "clear", "наливк|а|и|е|у|ой|е", 100, 1, 5, 0, 4, essence(0, 8, 0x80, 2)}, // 37
};
