// The login dialogue of a connection that is not yet playing.
#pragma once

struct DESCRIPTOR_DATA;

// Login status as the connection list reports it to others.
constexpr int LOGIN_STATUS_LOGIN = 1;      // choosing a code page or name, or the password
constexpr int LOGIN_STATUS_CREATING = 2;   // any other state
constexpr int LOGIN_STATUS_RECONNECT = 3;  // deciding whether to break in

class Nanny {
public:
    virtual ~Nanny() = default;
    virtual void handle_input(char* line) = 0;
    virtual bool is_resolving() = 0;
    virtual void restart_check() = 0;
    virtual int login_status() = 0;
};

class NannyObj : public Nanny {
public:
    explicit NannyObj(DESCRIPTOR_DATA* d) : d_(d) {}
    void handle_input(char* line) override;
    bool is_resolving() override { return false; }
    void restart_check() override {}
    int login_status() override { return LOGIN_STATUS_LOGIN; }

    DESCRIPTOR_DATA* descriptor() const { return d_; }

private:
    DESCRIPTOR_DATA* d_;
    bool codepage_chosen_ = false;
};

// Builds the dialogue for a new game-port or service-port connection and
// sends its first prompt.
NannyObj* create_login_nanny(DESCRIPTOR_DATA* d);
