// process_files.h -- what the benchmarks that start the real program share: the monotonic clock,
// a sleep that outlasts signals, and whole-file reading, writing and folder copies for the game
// folders they make.
#pragma once

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace bench {

inline double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

inline void Sleep(double seconds)
{
    timespec ts{(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

inline std::string ReadText(const std::string& file)
{
    std::string s;
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

inline bool WriteBytes(const std::string& file, const void* bytes, size_t size)
{
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline bool WriteBytes(const std::string& file, const std::string& bytes)
{
    return WriteBytes(file, bytes.data(), bytes.size());
}

inline bool WriteBytes(const std::string& file, const std::vector<unsigned char>& bytes)
{
    return WriteBytes(file, bytes.data(), bytes.size());
}

// The plain files of a folder (not its dot files), into a folder made for them.
inline void CopyFolder(const std::string& from, const std::string& to)
{
    mkdir(to.c_str(), 0755);
    DIR* d = opendir(from.c_str());
    if (!d) return;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') WriteBytes(to + "/" + e->d_name, ReadText(from + "/" + e->d_name));
    closedir(d);
}

}  // namespace bench
