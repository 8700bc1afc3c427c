// Manuals of ancient power and the ancient knowledge they teach.
#pragma once

#include <stdexcept>
#include <vector>

struct CHAR_DATA;

// One kind of manual: the skill whose knowledge it raises.
struct MANUAL_ROW {
    const char* short_name; // declinable
    bool pk_only;
    const int* skill;       // the skill number variable; null ends the table
};
extern const MANUAL_ROW manual_table[];
// The rows before the table's empty end.
extern const int manual_table_size;

// Whether the player's ancient knowledge of the skill helps this use; it is
// spent when it does. With roll set the knowledge must first win a roll.
bool use_ancient_knowledge(CHAR_DATA* ch, int skill, bool roll);

struct OBJ_DATA;

// Where a manual lies: carried, invisibly, by the holder (an entry, not an
// object).
struct BonusLocationData {
    CHAR_DATA* holder = nullptr;
    int row = 0; // of manual_table
};

// The error of an index outside the generator's entries.
class ItemGeneratorError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Entries made one by one by the derived generator.
template <typename T>
class ItemGenerator {
public:
    virtual T GenItem() = 0;
    virtual ~ItemGenerator() = default;

    // Empties the entries, then makes count new ones; an entry the
    // generator could not place is left out.
    void GenItems(int count)
    {
        items_.clear();
        for (int i = 0; i < count; ++i) {
            T item = GenItem();
            if (Placed(item))
                items_.push_back(item);
        }
    }
    T PeekItem(int index) const
    {
        if (index < 0 || index >= Count())
            throw ItemGeneratorError("ItemGenerator::PeekItem() - invalid index");
        return items_[size_t(index)];
    }
    // The last entry takes the freed place.
    T ExtractItem(int index)
    {
        if (index < 0 || index >= Count())
            throw ItemGeneratorError("ItemGenerator::ExtractItem() - invalid index");
        T item = items_[size_t(index)];
        items_[size_t(index)] = items_.back();
        items_.pop_back();
        return item;
    }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

protected:
    virtual bool Placed(const T&) const { return true; }
    std::vector<T> items_;
};

// The manuals mobiles of the world carry. Every area with an eligible
// mobile is equally likely, whatever its number of mobiles.
class ManualsGenerator : public ItemGenerator<BonusLocationData> {
public:
    static ManualsGenerator& instance();

    // A new holder for a manual of the row; none when no mobile qualifies.
    BonusLocationData PlaceItem(int row);
    BonusLocationData GenItem() override;
    // A new holder for the entry, the row kept; an entry nobody can hold
    // any more is taken out.
    void ReGenItem(int index);
    // The mobile that never becomes a holder while it leaves the world.
    CHAR_DATA* leaving = nullptr;

protected:
    bool Placed(const BonusLocationData& item) const override;
};

// The 35 manuals of the world, placed after the mobiles are loaded.
void boot_manuals();
// A character leaves the world: a player killer gets the manuals it
// carried (as far as his PK status allows), other entries move on.
void check_manual_holder(CHAR_DATA* killer, CHAR_DATA* leaving);
// A reward object, not yet placed: one of the reward prototypes or a manual.
OBJ_DATA* create_random_manual(CHAR_DATA* ch);
// The immortals' list of the manuals' places.
void show_bonus_locations(CHAR_DATA* viewer);
// What identify tells of a manual after its "Заклинание"/"Умение".
void show_manual_details(CHAR_DATA* viewer, OBJ_DATA* manual);
