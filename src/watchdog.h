// A thread beside the game loop that tells when one pass runs too long: a
// stalled pass sends nothing to anyone, so the log must say where it was.
#pragma once

// Default for the operator's LongPassSeconds setting.
constexpr double DEFAULT_LONG_PASS_SECONDS = 5.0;
extern double long_pass_seconds;

// Started and stopped by the loop's own thread: that thread is the one
// watched, and the one whose stack the sanitizer and debug builds show.
void start_loop_watchdog(double limit_seconds);
void stop_loop_watchdog();

// The loop's side: cheap enough to call for every service and command.
void watchdog_pass_begins();
void watchdog_pass_ends();
// What the pass does now, e.g. ("service", "Бои") or ("command", "look");
// both texts are copied.
void watchdog_where(const char* what, const char* detail = nullptr);
