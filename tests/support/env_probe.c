/* env_probe.c -- a preloaded library that says on standard error every change of the
 * environment a program makes, with the number of its threads at that moment. Another thread
 * may be reading the environment then (getenv takes no lock), and an entry added moves the
 * array it reads: a test starts the game with this and looks for changes made with more than
 * one thread. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Threads(void)
{
    int n = 0;
    DIR* d = opendir("/proc/self/task");
    if (!d) return -1;
    for (struct dirent* e; (e = readdir(d));)
        if (e->d_name[0] != '.') n++;
    closedir(d);
    return n;
}

static void Say(const char* how, const char* name)
{
    char line[512];
    const int n = snprintf(line, sizeof line, "env-probe: %s %.*s with %d threads\n", how,
                           (int)strcspn(name, "="), name, Threads());
    if (n > 0) (void)!write(2, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
}

int setenv(const char* name, const char* value, int replace)
{
    static int (*real)(const char*, const char*, int);
    if (!real) real = (int (*)(const char*, const char*, int))dlsym(RTLD_NEXT, "setenv");
    if (replace || !getenv(name)) Say("set", name);  /* a present name kept is no change */
    return real(name, value, replace);
}

int putenv(char* string)
{
    static int (*real)(char*);
    if (!real) real = (int (*)(char*))dlsym(RTLD_NEXT, "putenv");
    Say("put", string);
    return real(string);
}

int unsetenv(const char* name)
{
    static int (*real)(const char*);
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unsetenv");
    if (getenv(name)) Say("unset", name);
    return real(name);
}

int clearenv(void)
{
    static int (*real)(void);
    if (!real) real = (int (*)(void))dlsym(RTLD_NEXT, "clearenv");
    Say("cleared", "everything");
    return real();
}
