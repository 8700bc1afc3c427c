/*
 * Reads the resident page count from the second field of /proc/self/statm and multiplies it by the
 * page size.
 */
#include "platform/process.h"

#include <cstdio>
#include <unistd.h>

uint64_t resident_memory_bytes()
{
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long size_pages = 0, resident_pages = 0;
    int fields = fscanf(statm, "%llu %llu", &size_pages, &resident_pages);
    fclose(statm);
    if (fields != 2)
        return 0;
    return uint64_t(resident_pages) * uint64_t(sysconf(_SC_PAGESIZE));
}
