// Stand-in: switches only, until the periodic services are built.
#include "services.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Switch {
    std::string name;
    std::string description;
    bool enabled;
};

std::vector<Switch>& switches()
{
    static std::vector<Switch> list;
    return list;
}

} // namespace

void add_switch(const char* name, const char* description, bool enabled)
{
    switches().push_back({name, description, enabled});
}

bool is_service_enabled(const char* name)
{
    for (const Switch& entry : switches())
        if (entry.name == name)
            return entry.enabled;
    return false;
}

void delete_all_services()
{
    switches().clear();
}
