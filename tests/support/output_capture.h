// Gives characters a connection without a socket and reads what the code
// under test wrote into its output buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
struct PC_DATA;
struct ROOM_INDEX_DATA;

class OutputCapture {
public:
    OutputCapture() = default;
    // Detaches and releases the connections it made.
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // A connection for ch: text stays cp1251, colour as the character's
    // settings give it, no leading line feed, no socket.
    DESCRIPTOR_DATA* attach(CHAR_DATA* ch);
    // The same, and the connection joins the connection list as a playing
    // one (it leaves the list when the capture goes).
    DESCRIPTOR_DATA* attach_playing(CHAR_DATA* ch);

    // Everything written to ch's connection since it was attached (or last taken).
    std::string text(CHAR_DATA* ch) const;
    // The same, then forgotten.
    std::string take(CHAR_DATA* ch);

private:
    std::vector<DESCRIPTOR_DATA*> attached_;
    std::vector<DESCRIPTOR_DATA*> listed_;
};

// An immortal on a playing captured connection who follows the wiznet
// channels given (WIZ_ON is added), alone in a room of his own unless one
// is given. He is on no list of players.
class WiznetListener {
public:
    explicit WiznetListener(int64_t channels, int trust = 110, ROOM_INDEX_DATA* room = nullptr);
    ~WiznetListener();
    WiznetListener(const WiznetListener&) = delete;
    WiznetListener& operator=(const WiznetListener&) = delete;

    // The notices that reached him since the last call.
    std::string take() { return capture_.take(ch); }

private:
    // Released in the reverse order: the connection before the character,
    // the character before its player data.
    std::unique_ptr<ROOM_INDEX_DATA> own_room_;
    std::unique_ptr<PC_DATA> pc_;
    std::unique_ptr<CHAR_DATA> ch_;
    OutputCapture capture_;

public:
    CHAR_DATA* const ch;
};
