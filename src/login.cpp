// Accounts: the record and its password. Account files and the account's
// bookkeeping are stand-ins until accounts are built.
#include "login.h"

#include <crypt.h>
#include <sys/random.h>

#include <cstring>

#include "util.h"

namespace {

constexpr int SALT_BYTES = 16;

// Compares without leaving the position of the first difference in the time.
bool same_bytes(const char* a, const char* b)
{
    const size_t length = strlen(a);
    if (length != strlen(b))
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The hash of text under setting, or an empty string when libcrypt refuses.
String hash_with(const char* text, const char* setting)
{
    struct crypt_data data;
    memset(&data, 0, sizeof data);
    const char* hashed = crypt_rn(text, setting, &data, sizeof data);
    String result = hashed && hashed[0] != '*' ? String(hashed) : String();
    explicit_bzero(&data, sizeof data);
    return result;
}

} // namespace

LOGIN_DATA::LOGIN_DATA() = default;

bool LOGIN_DATA::load(const char* account_name, const char*, bool)
{
    *this = LOGIN_DATA();
    name = account_name ? account_name : "";
    loaded = true;
    return true;
}

bool LOGIN_DATA::save()
{
    return true;
}

bool LOGIN_DATA::repair_addresses(CHAR_DATA*)
{
    return true;
}

void LOGIN_DATA::set_password(const char* text)
{
    if (name.length() == 0) {
        log_bug("Unknown 'name' in set_password()");
        name = "Tarvik";
    }
    char random[SALT_BYTES];
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random) ||
        !crypt_gensalt_rn("$y$", 0, random, sizeof random, setting, sizeof setting)) {
        log_bug("set_password: no salt for the account %s.", name.c_str());
        password.clear();
        return;
    }
    explicit_bzero(random, sizeof random);
    password = hash_with(text ? text : "", setting);
}

bool LOGIN_DATA::check_password(const char* text) const
{
    if (!text || password.length() == 0)
        return false;
    const String hashed = hash_with(text, password.c_str());
    return hashed.length() > 0 && same_bytes(hashed.c_str(), password.c_str());
}

bool note_exit(CHAR_DATA*)
{
    return true;
}

bool update_multi_rus_name(CHAR_DATA*)
{
    return false;
}

// Stand-ins until account files and the account views are built.
int LOGIN_DATA::load_by_char(const char*)
{
    return 0;
}

void LOGIN_DATA::show_access_rules(CHAR_DATA*) const {}
void LOGIN_DATA::show_history(CHAR_DATA*) const {}
void LOGIN_DATA::show_history_brief(CHAR_DATA*) const {}
