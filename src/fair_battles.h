// The fair-battle graph: who hurt and who healed whom among players, and
// the two sides of a player kill.
#pragma once

#include <string>
#include <vector>

struct CHAR_DATA;

struct FAIR_BATTLES {
    // Records that a acted on b with the weight (harm positive, help
    // negative).
    static void add_relation(CHAR_DATA* a, CHAR_DATA* b, int weight);
    // The display names of a's side and of b's side.
    static void get_groups(CHAR_DATA* a, CHAR_DATA* b, std::vector<std::string>& out_a,
                           std::vector<std::string>& out_b);
    // Appends everyone of c's battle on neither side; returns out's size.
    static int other_participants(CHAR_DATA* c, std::vector<std::string>& out, const std::vector<std::string>& side_b,
                                  const std::vector<std::string>& side_a);
};
