#pragma once
// A game that holds one character while it runs: everyone else is free of
// it. Tests use it to show what a running game keeps its players from.
#include "game.h"

struct HoldingGame : GAME {
    explicit HoldingGame(CHAR_DATA* held) : held(held) {}
    const char* name() const override { return "holding"; }
    const char* russian_name() const override { return "удержание"; }
    const char* tag() const override { return ""; }
    void tick() override {}
    void finish() override {}
    void info(CHAR_DATA*) override {}
    void join(CHAR_DATA*, const char*) override {}
    void leave(CHAR_DATA*) override {}
    GAME* spawn() override { return nullptr; }
    bool is_unrestricted(CHAR_DATA* ch) override { return ch != held; }
    CHAR_DATA* held;
};
