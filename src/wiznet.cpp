// Stand-in until the immortals' channels exist: nobody listens yet.
#include "wiznet.h"

void wiznet_broadcast(const char*, CHAR_DATA*, const void*, int64_t, int64_t, int) {}
