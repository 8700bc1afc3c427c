// The "player_saving" switch, which tests that read back player and account
// files turn on (and restore afterwards).
#pragma once

class Service;

// The switch, created (on) when the server has not registered it.
Service* saving_switch();
