// Watches the damage that reaches characters through the DAMAGE event their
// scripts would see: who dealt how much to whom, and by what.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CHAR_DATA;
struct Event;

struct DealtDamage {
    CHAR_DATA* attacker;
    CHAR_DATA* victim;
    int amount;
    std::string source; // the skill's or the attack type's English name
    bool operator==(const DealtDamage&) const = default;
};

// One watch at a time; at most 16 characters. Only damage that passes the
// pipeline up to the hit points shows (misses and immunities do not).
class DamageWatch {
public:
    DamageWatch();
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // Records every blow that the character takes from now on (once).
    void watch(CHAR_DATA* victim);
    const std::vector<DealtDamage>& blows() const { return blows_; }
    // The blows the victim took.
    std::vector<DealtDamage> blows_to(CHAR_DATA* victim) const;
    // Who struck the victim, each once, in the order of the first blow.
    std::vector<CHAR_DATA*> strikers_of(CHAR_DATA* victim) const;
    void clear() { blows_.clear(); }
    // Runs for each blow recorded, before the victim loses its hit points.
    std::function<void(const DealtDamage&)> on_blow;

    void record(int slot, CHAR_DATA* attacker, CHAR_DATA* victim, int amount, const char* source);

private:
    struct Watched {
        CHAR_DATA* ch;
        Event* events;
        bool own_events;
    };
    std::vector<Watched> watched_;
    std::vector<DealtDamage> blows_;
};
