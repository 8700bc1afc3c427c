// Stand-ins for the later components that the world boot calls: none of
// them is built yet, so each only reports its call and does nothing. The
// real ones replace them, component by component, in their own files.
#include "boot_standins.h"

#include "comm.h"
#include "db.h"
#include "druid.h"
#include "mem.h"
#include "periodic_standins.h"








void alchemy_init() { note_boot_step("alchemy_init"); }



