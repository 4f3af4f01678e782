// hiscore_write.cpp -- the time a game's end spends on the high-score file: one locked read,
// merge and write with its two flushes to the disk, into a full table, in a scratch folder
// made inside the folder given (default: the current one, as the game writes into its own).
// It prints figures and never fails.
//
//   bench_hiscore [folder] [writes, default 200]
#include "rules/HiScoreFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    const std::string where = argc > 1 ? argv[1] : ".";
    const int writes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    std::string folder = where + "/quill-bench-hiscore-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror(where.c_str());
        return 0;
    }
    const std::string path = folder + "/hiscore.txt";
    std::vector<double> ms;
    for (int i = 0; i < writes; i++) {
        // Every game better than the last: each write changes the table.
        const HiScoreEntry game = {1000 + i, 20261218, 30};
        HiScoreTable table;
        int rank;
        const auto a = std::chrono::steady_clock::now();
        HiScoreAddToFile(path.c_str(), &game, 1, table, rank);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("entering a game into a full high-score table in %s, %d writes: median %.2f ms, p99 %.2f ms, max %.2f "
                "ms\n",
                where.c_str(), writes, ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
