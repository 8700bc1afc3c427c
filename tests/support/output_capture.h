// Gives characters a connection without a socket and reads what the code
// under test wrote into its output buffer.
#pragma once

#include <string>
#include <vector>

struct CHAR_DATA;
struct DESCRIPTOR_DATA;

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
