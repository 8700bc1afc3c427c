// Stand-in until the immortals' channels exist: nobody listens yet.
#include "wiznet.h"

void (*wiznet_broadcast_answer)(const char* format, CHAR_DATA* ch, const void* arg, int64_t channels,
                                int64_t excluded, int min_level) = nullptr;

void wiznet_broadcast(const char* format, CHAR_DATA* ch, const void* arg, int64_t channels, int64_t excluded,
                      int min_level)
{
    if (wiznet_broadcast_answer)
        wiznet_broadcast_answer(format, ch, arg, channels, excluded, min_level);
}
