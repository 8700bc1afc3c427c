// Facts about the running process.
#pragma once

#include <cstdint>

// Resident memory of the process in bytes; 0 when it cannot be read.
uint64_t resident_memory_bytes();
