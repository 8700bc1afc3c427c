#include "support/player_saving.h"

#include <cstring>

#include "services.h"

Service* saving_switch()
{
    for (Service* service : get_service_list())
        if (service->name && !strcmp(service->name, "player_saving"))
            return service;
    add_switch("player_saving", "Сохранение персонажей", true);
    return saving_switch();
}

SavingScope::SavingScope(bool on) : was_on_(saving_switch()->enabled)
{
    saving_switch()->enabled = on;
}

// Looked up again: the test may have replaced the service list meanwhile.
SavingScope::~SavingScope()
{
    saving_switch()->enabled = was_on_;
}
