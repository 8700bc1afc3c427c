// Limited objects and their owners.
#pragma once

class LimitTable {
public:
    static LimitTable& instance();
    // Expires the limited objects whose time is over.
    void update();
};
