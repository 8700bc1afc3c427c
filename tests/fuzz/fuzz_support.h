// What several fuzz targets share: a failed invariant stops the run, and a
// scratch directory (removed at exit) that the target works in.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "skills.h"

// Writes the bytes as the whole file; a file that cannot be written stops
// the run.
inline void write_file_bytes(const char* path, const void* data, size_t size)
{
    FILE* file = fopen(path, "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
}

inline void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Makes /tmp/<name>-XXXXXX with the given subfolders and enters its "area"
// subfolder, as the server runs from there. The corpus folders and input
// files named on the command line are made absolute first, so that they are
// still found from there; artifact prefixes must be absolute paths.
inline void enter_scratch_directory(int* argc, char*** argv, const char* name,
                                    std::initializer_list<const char*> subfolders)
{
    for (int i = 1; i < *argc; i++) {
        const char* argument = (*argv)[i];
        if (argument[0] == '-' || argument[0] == '/' || argument[0] == '\0')
            continue;
        // Kept for the whole run: the fuzzer reads its arguments after this.
        (*argv)[i] = strdup(std::filesystem::absolute(argument).c_str());
    }

    static std::string root;
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        abort();
    root = pattern;
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    mkdir((root + "/area").c_str(), 0700);
    for (const char* sub : subfolders)
        mkdir((root + sub).c_str(), 0700);
    if (chdir((root + "/area").c_str()) != 0)
        abort();
    // As the boot does, before anything reads a skill number.
    init_skill_table();
}
