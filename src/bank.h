// Players' bank accounts.
#pragma once

struct PC_DATA;

// A player's way to his bank account. Until accounts exist the balance is
// the one his file carried (standins_player_file.cpp).
struct BankRef {
    const PC_DATA* pc;
    long balance() const;
};
