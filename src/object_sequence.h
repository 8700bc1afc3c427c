// Unique numbers of objects: the counter that gives them and keeps itself
// in a file, so that numbers go on rising across restarts.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct OBJ_INDEX_DATA;

class ObjectSequencerService {
public:
    // Numbers a crash may have given after the last save; a restart goes on
    // this far above the saved value.
    static constexpr uint64_t MARGIN = 100;

    // The counter; the first call reads the file and registers the periodic
    // service that saves it.
    static ObjectSequencerService& instance();
    // The next number of an object of the prototype; 1 for item types that
    // are not numbered.
    static uint64_t next(OBJ_INDEX_DATA* prototype);
    // Whether a stored number may stand for an object of the prototype.
    static bool is_valid(uint64_t number, OBJ_INDEX_DATA* prototype);
    // Writes the file when the counter moved since the last write.
    static void save();
    // One line on the counter for an administrator.
    static void show(CHAR_DATA* ch);
    static bool numbered_type(int item_type);
    // Adds the periodic service that saves the counter (done by the first
    // instance() call).
    static void register_service();

    // While one lives, numbers past the margin do not write the file each
    // time; its end writes it once. For work whose objects reach no file
    // before it ends (the boot's first resets): a crash within it loses
    // only numbers that nothing kept.
    class HoldSaves {
    public:
        HoldSaves();
        ~HoldSaves();
        HoldSaves(const HoldSaves&) = delete;
        HoldSaves& operator=(const HoldSaves&) = delete;

    private:
        bool previous_;
    };

    // Reads the file again as at the first use: the file's value plus the
    // margin, or 2 plus the margin without a file.
    void load();
    uint64_t current() const { return current_; }

private:
    ObjectSequencerService() = default;

    uint64_t current_ = 0;
    uint64_t saved_ = 0; // what the file holds; 0 until this run wrote it
    uint64_t start_ = 0;
    bool write_failed_ = false;
    bool holding_ = false;
    char path_[1024] = {};
};
