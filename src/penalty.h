// Penalties: timed prohibitions kept in a player's list and saved with him.
// Each imposition raises his penalty points, which lengthen the censor's
// later punishments.
#pragma once

#include <cstdint>

struct CHAR_DATA;

constexpr int64_t PENALTY_NO_END = -1;

// Told to an imposer whose penalty ends before the one already there.
constexpr const char* PENALTY_SHORTER_TEXT =
    "Срок наказания меньше чем тот, что уже есть. Необходимо удалить (remove) старое.\r\n";
// Who imposed a penalty without an imposer, and the reason of one given none.
constexpr const char* PENALTY_CENSOR_IMPOSER = "{Yцензором{x";
constexpr const char* PENALTY_DEFAULT_REASON = "Эх, шалишь, шалишь..";

// Whether the player's list holds a penalty of the kind (expired or not);
// false for a mobile.
bool has_penalty(CHAR_DATA* ch, int kind);
// Imposes the kind until end (PENALTY_NO_END: none). An entry of the kind
// that ends later refuses it (an entry without end counts as the earliest);
// otherwise that entry is reused, or a new one is put first and raises the
// penalty points. With save the player is saved at once.
bool add_penalty(CHAR_DATA* ch, CHAR_DATA* imposer, int64_t end, int kind, const char* reason, bool save);
// Every entry of the kind goes; with lower the points drop by one. Returns
// the result of saving the player.
bool remove_penalty(CHAR_DATA* ch, int kind, bool lower);
// The penalties whose time has come are lifted, with their texts.
void expire_penalties(CHAR_DATA* ch);
