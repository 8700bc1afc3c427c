// Atomic replacement of a file: the new contents go to a temporary file in
// the target's directory, which is renamed over the target only once it is
// complete and on disk. A reader sees the old file or the new one, never a
// half-written one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class ReplacementFile {
public:
    // Creates the temporary file (empty, named after the target with a
    // leading '.' so directory readers skip it). is_open() tells whether
    // that worked.
    explicit ReplacementFile(const char* target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    // The errno of the first failure: the temporary file not made, or the
    // commit that failed; 0 while none.
    int error() const { return error_; }
    // The temporary file, for writers that open it by name.
    const char* path() const { return temporary_.c_str(); }
    // A binary stdio stream on the temporary file, made on first use; NULL
    // when the file is not open.
    FILE* stream();

    // Flushes the temporary file to disk and renames it over the target.
    // On any failure the temporary file is removed, the target is left as
    // it was, false is returned and errno tells why (EIO for a stream
    // write that had failed earlier and whose cause is gone).
    bool commit();
    // Gives up: the temporary file is removed.
    void discard();

private:
    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    FILE* stream_ = nullptr;
    int error_ = 0;

    bool close_file(bool sync);
};

// While the settler runs (the game loop starts it), a commit renames the
// complete file over its target at once and hands the two syncs, the
// file's and its directory's, to a thread beside the loop: a slow disk
// then delays when the file is durable, never the loop, and every reader
// sees the new file as soon as the commit returns. A sync that fails there
// is logged. Stopping waits for every handed sync; at exit the settler
// stops on its own.
void start_replacement_settler();
void stop_replacement_settler();
// The disk syncs go through this; a test puts a slow disk in its place.
extern int (*sync_file_descriptor)(int descriptor);

// Copies the file's bytes to the target through a replacement file; false
// when either side fails, the target then as it was.
bool copy_file(const char* from, const char* to);
// Both files can be read and hold the same bytes.
bool same_file_bytes(const char* first, const char* second);
// Removes the temporary files of replacements that never finished (a kill
// in the middle of a write) from the directory; the names removed.
std::vector<std::string> remove_unfinished_replacements(const char* directory);
