// The "player_saving" switch, which the harness registers on, as the server
// does, before the first test.
#pragma once

class Service;

// The switch, created (on) when the service list lacks it.
Service* saving_switch();

// The switch set for the life of the scope; its previous setting comes back
// on every exit.
class SavingScope {
public:
    explicit SavingScope(bool on);
    ~SavingScope();
    SavingScope(const SavingScope&) = delete;
    SavingScope& operator=(const SavingScope&) = delete;

private:
    bool was_on_;
};
