// Periodic services and on/off switches: all time-driven work of the server,
// registered once at boot and counted down by the update phase.
#pragma once

#include "std/vector.h"

struct CHAR_DATA;

class Service {
public:
    Service(const char* name, int period, bool randomise, const char* description,
            int countdown, bool enabled);
    virtual ~Service() = default;

    virtual void start() {}
    virtual void switched_on() {}
    virtual void run() {}
    virtual void switched_off() {}

    const char* name;        // a switch's name; null for periodic services
    int period;              // pulses between runs; 0 for switches
    bool randomise;          // draw each countdown from period/2 .. period*3/2
    const char* description; // shown by the command, and the profiler mark
    int countdown;           // pulses until the next run
    bool enabled;
};

class FunctionService : public Service {
public:
    FunctionService(void (*function)(), int first_countdown, int period, const char* description,
                    bool enabled, bool randomise);
    void run() override;

private:
    void (*function_)();
};

class DummyService : public Service {
public:
    DummyService(const char* name, const char* description, bool enabled);
};

Vector<Service*>& get_service_list();

void add_function_service(void (*function)(), int first_countdown, int period,
                          const char* description, bool enabled, bool randomise);
void add_switch(const char* name, const char* description, bool enabled);
// Takes ownership of the service.
void add_service(Service* service);

// The services and switches of the game, in their numbered order.
void register_services();
void start_all_services();
void stop_all_services();
void delete_all_services();

// The state of the first switch of that name (exact match); false for an
// unknown name, also before anything is registered.
bool is_service_enabled(const char* name);

// Counts every enabled periodic service down by one pulse, running those due.
void tick_services();
// Switches service number (from 1) on or off, answering the character.
void set_service(int number, bool on, CHAR_DATA* ch);
bool do_service(CHAR_DATA* ch, char* argument);
