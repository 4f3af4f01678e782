// hiscore_write.cpp -- the time a game's end spends on the high-score file: one locked read,
// merge and write with its two flushes to the disk, into a full table, in a scratch folder
// made inside the folder given (default: the current one, as the game writes into its own);
// and the time the frame that ends a game spends on it while another game holds the file's
// lock (RecordRunningGame: the lock tried once, the game kept for later). It prints figures and
// never fails.
//
//   bench_hiscore [folder] [writes, default 200]
#include "rules/Game.h"
#include "rules/GameEnd.h"
#include "rules/HiScoreFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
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

    // Another game holds the lock while games of this one end, a frame each.
    hiScorePath = path.c_str();
    const int holder = open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (holder >= 0 && flock(holder, LOCK_EX) == 0) {
        ms.clear();
        for (int i = 0; i < writes; i++) {
            gameEnd = GE_RUNNING;
            game.score = 5000 + i;
            game.turns = 30;
            const auto a = std::chrono::steady_clock::now();
            RecordRunningGame(GE_BOARD_FULL);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        }
        close(holder);
        std::sort(ms.begin(), ms.end());
        const auto a = std::chrono::steady_clock::now();
        const bool saved = SavePendingGames(false);
        const double later = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
        std::printf("a game's end while another game holds the lock, %d ends: median %.3f ms, max %.3f ms; the "
                    "kept games %s by the next try in %.2f ms\n",
                    writes, ms[ms.size() / 2], ms.back(), saved ? "written" : "NOT written", later);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
