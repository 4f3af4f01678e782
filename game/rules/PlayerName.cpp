// PlayerName.cpp -- the player's name from the system's user database.
#include "rules/PlayerName.h"

#include <cstring>

#include <pwd.h>
#include <unistd.h>

void PlayerNameFrom(const char* gecos, const char* login, char (&name)[kHiScoreNameBytes])
{
    name[0] = 0;
    if (gecos) HiScoreCleanName(gecos, std::strcspn(gecos, ","), name);
    if (!name[0] && login) HiScoreCleanName(login, std::strlen(login), name);
}

namespace {

struct Name {
    char text[kHiScoreNameBytes];
};

Name LookUp()
{
    Name name = {};
    passwd entry{};
    passwd* found = nullptr;
    char lines[16384];  // more than any entry of a real database holds
    if (getpwuid_r(getuid(), &entry, lines, sizeof lines, &found) == 0 && found)
        PlayerNameFrom(found->pw_gecos, found->pw_name, name.text);
    return name;
}

}  // namespace

const char* PlayerName()
{
    static const Name name = LookUp();  // once, whichever thread asks first
    return name.text;
}
