// Manuals of ancient power and the ancient knowledge they teach.
#pragma once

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
