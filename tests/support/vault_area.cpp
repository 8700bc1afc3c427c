/*
 * Puts a small area into a working folder as vault.are and enters it in area.lst there. The folder
 * must already hold an area.lst with a '$' in it, and each call adds one more entry to the list.
 */
#include "support/vault_area.h"

#include <string>

#include "support/files.h"

namespace {

// Bars split a name into a stem and its case endings: монет|а|ы gives монета, then монеты, and an
// empty ending, as in сундук||а, leaves the stem bare. The vnums of the objects and the room must
// stay within vnum_min and vnum_max.
const char* const vault_area = "#AREAQEV\n"
                               "eng Vault\n"
                               "rus Хранилищ|е|а|у|е|ем|е\n"
                               "level_min 0\n"
                               "level_max 110\n"
                               "vnum_min 7000\n"
                               "vnum_max 7099\n"
                               "flag fullsave\n"
                               "\n"
                               "#OBJ 7000\n"
                               "type container\n"
                               "keys сундук chest\n"
                               "name сундук||а|у||ом|е\n"
                               "uid 7\n"
                               "\n"
                               "#OBJ 7001\n"
                               "type trash\n"
                               "keys монета coin\n"
                               "name монет|а|ы|е|у|ой|е\n"
                               "\n"
                               "#OBJ 7002\n"
                               "type weapon\n"
                               "keys меч sword\n"
                               "name меч||а|у||ом|е\n"
                               "hittype slash\n"
                               "limit 1\n"
                               "\n"
                               "#ROOM 7000\n"
                               "name Хранилище\n"
                               "desc\n"
                               "Тесная комната с толстыми стенами.\n"
                               "~\n"
                               "flag indoors\n"
                               "drop 7000\n"
                               "\n"
                               "#END\n";

} // namespace

void add_vault_area(const std::filesystem::path& area_folder)
{
    write_file(area_folder / "vault.are", vault_area);
    std::string list = read_file(area_folder / "area.lst");
    // The entry goes right before the last '$', so "x.are\n$\n" becomes "x.are\nvault.are\n$\n".
    // Without a '$' the position would be npos and insert would throw.
    list.insert(list.rfind('$'), "vault.are\n");
    write_file(area_folder / "area.lst", list);
}
