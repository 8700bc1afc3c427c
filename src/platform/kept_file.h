// A file the server writes again and again (the debug log, the last command
// line), kept open between writes instead of opened for each one. When its
// path stops naming the open file (renamed or deleted by an operator), the
// next write after a second at most opens the path again, so the file comes
// back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

class KeptFile {
public:
    // How often the path is compared with the open file.
    static constexpr uint64_t RECHECK_MICROSECONDS = 1000000;

    enum class Use {
        append,   // lines are added at the end
        overwrite // the whole file is one text, replaced each time
    };

    // The path is kept, not copied: a literal, or text that outlives this.
    KeptFile(const char* path, Use use);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // Use::append: adds the bytes at the end of the file.
    // Use::overwrite: leaves the file holding exactly these bytes. They are
    // written over the old ones from the start and the file is cut only
    // when it was longer, so it is never empty in between, not even to a
    // crash. A text that fits a page is copied into a shared mapping of the
    // file, which asks nothing of the kernel unless the length changes; a
    // file cut from outside under the mapping is opened and written again.
    // False when the bytes could not all be written.
    bool write(const char* data, size_t size);
    // Closes the file; the next write opens the path again.
    void close();

private:
    const char* path_;
    Use use_;
    int descriptor_ = -1;
    off_t size_ = 0;
    char* mapping_ = nullptr; // Use::overwrite: the file's first page
    uint64_t checked_at_ = 0;

    bool ready();
    bool still_at_path() const;
    bool write_mapped(const char* data, size_t size);
};
