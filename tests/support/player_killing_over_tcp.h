// The real program on the shipped world over TCP with player killing open
// to whoever enters, and players made ready to fight one another.
#pragma once

#include "support/tcp_dialogue.h"
#include "support/world_over_tcp.h"

class PlayerKillingOverTcp : public WorldOverTcp {
protected:
    // The start script gives every player the PK status the shop would
    // sell.
    void SetUp() override;

    // A player without colours, of PK group 3, with the hit points given,
    // standing in the room.
    void make_fighter(const NewCharacter& c, int hit_points, const char* room);
};
