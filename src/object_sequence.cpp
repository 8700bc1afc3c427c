/*
 * Gives objects of certain item types a rising number and keeps the counter in a text file between
 * runs. The first call of instance() creates the counter, loads the file and registers the
 * periodic save. next() raises the counter and writes the file itself once the count is MARGIN or
 * more above the last write, unless a HoldSaves puts that off until it ends. Loading adds MARGIN
 * to the stored value, to pass over numbers given since the last write.
 */
#include "object_sequence.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "comm.h"
#include "fread.h"
#include "mem.h"
#include "paths.h"
#include "platform/files.h"
#include "services.h"
#include "util.h"

namespace {

ObjectSequencerService* counter = nullptr;

} // namespace

ObjectSequencerService& ObjectSequencerService::instance()
{
    // Never destroyed: nothing is left to do for it at exit.
    if (!counter) {
        counter = new ObjectSequencerService();
        counter->load();
        register_service();
    }
    return *counter;
}

void ObjectSequencerService::register_service()
{
    add_function_service(save, 10, 12, "Сохранение счётчика объектов", true, false);
}

void ObjectSequencerService::load()
{
    snprintf(path_, sizeof path_, "%s%s", mud.path[PATH_DATA_DIR], mud.path[PATH_OBJECT_SEQ_FILE]);
    uint64_t value = 2;
    if (FILE* fp = fopen(path_, "rb")) {
        const char* word = fread_word(fp);
        value = word ? strtoull(word, nullptr, 10) : 0;
        fclose(fp);
    }
    current_ = value + MARGIN;
    start_ = current_;
    // With saved_ at 0 the first number given is already past the margin, so it is written at once
    // unless saves are held. Without a file the counter starts at 102: next() returns 103 and
    // writes it, and its following write comes at 203 if the periodic save does not come sooner.
    saved_ = 0;
    write_failed_ = false;
}

bool ObjectSequencerService::numbered_type(int item_type)
{
    switch (item_type) {
    case ITEM_LIGHT:
    case ITEM_SCROLL:
    case ITEM_WAND:
    case ITEM_STAFF:
    case ITEM_WEAPON:
    case ITEM_TREASURE:
    case ITEM_ARMOR:
    case ITEM_POTION:
    case 11: // clothing
    case ITEM_CONTAINER:
    case ITEM_DRINK_CON:
    case ITEM_PILL:
    case 27: // protect
    case ITEM_PORTAL:
    case 30: // warp stone
    case 31: // room key
    case 32: // gem
    case 33: // jewelry
    case 35: // tattoo
    case ITEM_SEED:
    case ITEM_MANUAL:
    case ITEM_TAIL_WEAPON:
        return true;
    default:
        return false;
    }
}

uint64_t ObjectSequencerService::next(OBJ_INDEX_DATA* prototype)
{
    ObjectSequencerService& self = instance();
    if (!prototype || !numbered_type(prototype->item_type))
        return 1;
    const uint64_t number = ++self.current_;
    // A restart goes on only MARGIN above the file: past that the file must
    // move first, or numbers would be given twice.
    if (number >= self.saved_ + MARGIN && !self.holding_)
        save();
    return number;
}

ObjectSequencerService::HoldSaves::HoldSaves() : previous_(instance().holding_)
{
    // previous_ was read before this line, so an inner hold puts back true and leaves the write to
    // the outermost one.
    instance().holding_ = true;
}

ObjectSequencerService::HoldSaves::~HoldSaves()
{
    instance().holding_ = previous_;
    if (!previous_ && instance().current_ >= instance().saved_ + MARGIN)
        save();
}

bool ObjectSequencerService::is_valid(uint64_t number, OBJ_INDEX_DATA* prototype)
{
    if (!prototype || !numbered_type(prototype->item_type))
        return true;
    return number < instance().current_;
}

void ObjectSequencerService::save()
{
    ObjectSequencerService& self = instance();
    if (self.current_ == self.saved_)
        return;
    ReplacementFile file(self.path_);
    FILE* fp = file.stream();
    bool written = false;
    if (fp) {
        fprintf(fp, "%llu", static_cast<unsigned long long>(self.current_));
        written = file.commit();
    }
    if (!written) {
        // Told once, not on every object made while the disk refuses.
        if (!self.write_failed_)
            log_bug("Cannot write the object counter to %s.", self.path_);
        self.write_failed_ = true;
        // saved_ keeps its old value here, so the next call tries the write again.
        return;
    }
    self.write_failed_ = false;
    self.saved_ = self.current_;
}

void ObjectSequencerService::show(CHAR_DATA* ch)
{
    const ObjectSequencerService& self = instance();
    // 2^64 - 2
    const long double range = 18446744073709551614.0L;
    char line[256];
    snprintf(line, sizeof line, "Счётчик объектов: %llu, с загрузки: +%llu, использовано %.4Lf%%\r\n",
             static_cast<unsigned long long>(self.current_),
             static_cast<unsigned long long>(self.current_ - self.start_),
             static_cast<long double>(self.current_) / range * 100.0L);
    write_to_char(line, ch);
}
