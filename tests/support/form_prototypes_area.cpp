/*
 * Renders the form prototypes as area-file text and adds them to a folder of area files that lacks
 * them. The folder's .are files are searched for the first form's block, and only if none has it
 * are the blocks spliced into limbo.are.
 */
#include "support/form_prototypes.h"

#include "forms.h"
#include "support/files.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool holds_first_form(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The whole line has to match, so "#MOB 190" does not count.
        if (line == "#MOB 19")
            return true;
    }
    return false;
}

} // namespace

std::string form_prototype_blocks(const char* race)
{
    std::ostringstream text;
    for (int n = 0; n < FORM_COUNT; ++n) {
        const TRANSMUTTER_FORM& form = transmutter_forms[n];
        text << "#MOB " << FORM_FIRST_VNUM + n << "\nrace " << race << "\nlevel 1\nkeys " << form.name << " "
             << form.rus_name << "\nname " << form.rus_name << "\n\n";
    }
    return text.str();
}

void add_form_prototypes_to_limbo(const fs::path& area_folder)
{
    // One file with the first form is enough to stop, so a second call adds nothing.
    for (const auto& entry : fs::directory_iterator(area_folder))
        if (entry.path().extension() == ".are" && holds_first_form(entry.path()))
            return;
    const fs::path limbo = area_folder / "limbo.are";
    std::string text = read_file(limbo);
    // The blocks have to stand before the last end marker; a file without one stays as it is.
    const size_t end = text.rfind("#END");
    if (end == std::string::npos)
        return;
    text.insert(end, form_prototype_blocks());
    write_file(limbo, text);
}
