// Alchemy: the amounts of liquid in drink containers.
#include "alchemy.h"

#include <algorithm>

#include "mem.h"
#include "objects.h"

void container_add_amount(OBJ_DATA* container, int delta)
{
    if (!container)
        return;
    const long long amount = (long long)container->value[1] + delta;
    container->value[1] = int(std::clamp<long long>(amount, 0, std::max(container->value[0], 0)));
    update_carried_totals(container, true);
    if (container->value[1] == 0)
        alchemy_discharge(container);
}
