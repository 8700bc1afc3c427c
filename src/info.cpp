// The information commands: what a character learns of itself and the world.
#include "handlers.h"
#include "comm.h"
#include "mem.h"
#include "weather.h"

bool CHAR_DATA::can_see_things(bool tell)
{
    if (!is_npc() && pcdata && (pcdata->config & CONFIG_HOLYLIGHT))
        return true;
    if (!(affected_by & int64_t(AFF_BLIND)))
        return true;
    if (tell)
        write_to_char("Ты не можешь видеть вещи!\r\n", this);
    return false;
}

bool do_time(CHAR_DATA* ch, char*)
{
    time_command(ch);
    return false;
}

bool do_weather(CHAR_DATA* ch, char*)
{
    weather_command(ch);
    return false;
}
