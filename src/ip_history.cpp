// Stand-ins until the address history is built: an empty history that
// reads and writes as "#".
#include "ip_history.h"

bool IpHistory::add(const char*, uint32_t) { return true; }
void IpHistory::close_visit(int64_t) {}
void IpHistory::merge(IpHistory&) {}
void IpHistory::take(IpHistory& other)
{
    other.Clear();
    other.current = current;
    Clear();
    current = 0;
}
void IpHistory::Clear() { records.clear(); }
int IpHistory::find(const char*, bool* dotted) const
{
    if (dotted)
        *dotted = false;
    return count();
}
bool IpHistory::read(const char*) { return true; }
bool IpHistory::write(FILE* fp) const { return fputs("#\n", fp) >= 0; }
bool ipsec_edit(CHAR_DATA*, LOGIN_DATA*, const char*) { return false; }
