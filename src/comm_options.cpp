// The command line of the server.
#include "comm.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Optional sign, then digits only. Values beyond the int range saturate, so
// that they fail the range tests of their users instead of wrapping.
std::optional<long long> number_argument(const char* text)
{
    const char* p = text;
    bool negative = false;
    // The sign alone is stepped over here, so "+4000" and "4000" give the same number.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // An empty text or a bare sign is no number.
    if (!*p)
        return std::nullopt;
    long long value = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        // Past 10,000,000,000 the value stops growing but the digits are still checked. A run of
        // twenty nines stays at 99,999,999,999, far inside long long, so neither the
        // multiplication nor the negation can overflow.
        if (value < 10'000'000'000LL)
            value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

// Has to be asked before a parsed number is narrowed to int, since number_argument can return
// values well outside that range.
bool fits_int(long long value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

constexpr int HIGHEST_PORT = 65535;

} // namespace

// save_for_translate is not tested because the parser sets it only together with a save_area name.
// The test, free-lots, compensate and version options leave the server running as usual.
bool ServerOptions::save_only() const
{
    return check_containers || save_areas || save_helps || save_races || save_clans || !save_area.empty();
}

// A faulty port costs a message and is skipped, and parsing goes on. With errors null the messages
// are dropped and the result is the same. Ports keep the order in which they were given.
ServerOptions parse_command_line(int argc, const char* const* argv, std::vector<std::string>* errors)
{
    ServerOptions options;
    const char* program = argc > 0 && argv[0] ? argv[0] : "";
    auto complain = [&](std::string text) {
        if (errors)
            errors->push_back(std::move(text));
    };

    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (!strcmp(arg, "--help")) {
            // Asked for the usage, the server must not start on a port
            // nobody named; the rest of the line means nothing then.
            options.show_usage = true;
            break;
        }
        if (!strcmp(arg, "-save") || !strcmp(arg, "-savearea") || !strcmp(arg, "-save_for_translate")) {
            // Without its area name the option asks for nothing.
            if (i + 1 < argc) {
                // The next argument is taken as the name whatever it looks like: "-save -test"
                // names an area "-test". The variable arg still points at the option itself, so
                // the comparison below works after the step. A later save option replaces both the
                // name and the form.
                options.save_area = argv[++i];
                options.save_for_translate = !strcmp(arg, "-save_for_translate");
            }
        } else if (!strcmp(arg, "-saveareas")) {
            options.save_areas = true;
        } else if (!strcmp(arg, "-savehelps")) {
            options.save_helps = true;
        } else if (!strcmp(arg, "-saveraces")) {
            options.save_races = true;
        } else if (!strcmp(arg, "-saveclans")) {
            options.save_clans = true;
        } else if (!strcmp(arg, "-cvsignore")) {
            options.keep_versions = false;
        } else if (!strcmp(arg, "-checkcontainers")) {
            options.check_containers = true;
        } else if (!strcmp(arg, "-freelots")) {
            options.free_lots = true;
        } else if (!strcmp(arg, "-test")) {
            options.test_server = true;
        } else if (!strcmp(arg, "-compensate")) {
            // The first argument that is not a number is parsed on its own.
            for (; i + 1 < argc; i++) {
                // Looks one argument ahead, so a stop leaves i on the last number used and the
                // outer loop goes on with the argument that was no number. Every number straight
                // after the option counts as a vnum, therefore ports must stand before it or
                // behind another option.
                std::optional<long long> vnum = number_argument(argv[i + 1]);
                if (!vnum)
                    break;
                // A number outside the int range or beyond the limit is still consumed, so it
                // cannot turn up later as a port.
                if (fits_int(*vnum) && options.compensate_vnums.size() < size_t(MAX_COMPENSATE_VNUMS))
                    options.compensate_vnums.push_back(int(*vnum));
            }
        } else {
            std::optional<long long> port = number_argument(arg);
            // A number past the last TCP port would bind another port.
            if (!port || *port > HIGHEST_PORT) {
                complain(std::string(program) + ": Invalid port number '" + arg + "', ignoring.\n");
                continue;
            }
            // Negative numbers end here too, while an unknown option such as "-foo" has already
            // failed as an invalid port.
            if (*port <= 1024) {
                complain(std::string(program) + ": Port number must be above 1024, ignoring.\n");
                continue;
            }
            // The cast is exact, because the port is between 1025 and 65535 by now.
            if (std::find(options.ports.begin(), options.ports.end(), int(*port)) != options.ports.end()) {
                complain(std::string(program) + ": Duplicate port specified " + std::to_string(*port) +
                         ", ignoring.\n");
                continue;
            }
            // This ends the whole parse, so options behind the surplus port are not read either.
            if (options.ports.size() >= size_t(MAX_GAME_PORTS)) {
                complain("Too many ports specified.\n");
                break;
            }
            options.ports.push_back(int(*port));
        }
    }

    // Also reached when each port given was rejected: "80" alone gives a message and then the
    // default port.
    if (options.ports.empty())
        options.ports.push_back(DEFAULT_GAME_PORT);
    return options;
}

// A null or empty program name is replaced by a fixed one. The port limit and the default port
// come from the constants the parser uses, so the text follows them.
std::string command_line_usage(const char* program)
{
    return std::string("Usage: ") + (program && *program ? program : "zur") +
           " [options] [port ...]\n"
           "Listens on 127.0.0.1 on every port given (above 1024, at most " +
           std::to_string(MAX_GAME_PORTS) + "), on " + std::to_string(DEFAULT_GAME_PORT) +
           " when none is given.\n"
           "Options:\n"
           "  -test                      test server: only testers may create characters\n"
           "  -freelots                  free the single-room mansion plots marked for freeing at boot\n"
           "  -compensate VNUM ...       objects the player files pay back\n"
           "  -cvsignore                 area files get a fixed version line\n"
           "Save-only runs (the files are written, then the server stops):\n"
           "  -save AREA, -savearea AREA write the area with that file name\n"
           "  -save_for_translate AREA   the same, in the form for translation\n"
           "  -saveareas                 write every area\n"
           "  -savehelps, -saveraces, -saveclans\n"
           "                             write the help, race or clan file\n"
           "  -checkcontainers           load and rewrite every persistent container\n"
           "  --help                     print this and stop\n";
}
