// Stand-ins that loading and saving players call in the account, clan,
// bank, container and mansion components. Each moves to its owner, with
// its real behaviour, when that is built.
#include "mem.h"
#include "bank.h"
#include "service_standins.h"

void save_bank_account(CHAR_DATA*) {}
long BankRef::balance() const
{
    return pc ? pc->bank_balance : 0;
}
