#include "service_standins.h"

#include "mem.h"
#include "fout.h"
#include "objects.h"

AREA_DATA* mansion_area = nullptr;




// ---------------------------------------------------------------------------
// Stand-ins for argument parsing and target words.


// ---------------------------------------------------------------------------
// Stand-ins the look commands and the room display call.




// ---------------------------------------------------------------------------
// Stand-ins the movement rules call.

// Stand-ins a step through an exit calls.



