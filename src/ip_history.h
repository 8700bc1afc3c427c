// The addresses an account's characters played from, one record per host
// or network, kept in the account file after "#HISTORY".
#pragma once

#include <cstdint>
#include <cstdio>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;
struct LOGIN_DATA;

struct IpRecord {
    uint32_t ip = 0;           // 0 when not known
    uint32_t mask = 0xFFFFFF00;
    String host;               // "-" when never resolved
    int domain = 0;            // where the domain begins in host
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = 0;         // seconds played from here
    int64_t visit_start = 0;   // 0 when no visit is open
};

class IpHistory {
public:
    static constexpr int MAX_RECORDS = 50;

    // Records a connection from the host (its text) and address; false when
    // the history is full.
    bool add(const char* host, uint32_t ip);
    // The current record's open visit ends now.
    void close_visit(int64_t now);
    // Folds another account's history into this one.
    void merge(IpHistory& other);
    // This history's records move to other, which is emptied first.
    void take(IpHistory& other);
    void Clear();
    // The index of the host's record (count() when none); *dotted tells
    // whether the text was a dotted address.
    int find(const char* host, bool* dotted) const;
    // The block after the "#HISTORY" line: text is the rest of the account
    // file. False when a value is malformed.
    bool read(const char* text);
    // False when a write fails.
    bool write(FILE* fp) const;

    int count() const { return int(records.size()); }

    Vector<IpRecord> records;
    int current = -1;
};

// The ipsec command on the account; true when the account must be saved.
bool ipsec_edit(CHAR_DATA* ch, LOGIN_DATA* account, const char* argument);
