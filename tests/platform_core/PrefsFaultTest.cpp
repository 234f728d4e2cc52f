// The preference file under faults: a flush killed at any moment, and a disk that is full.
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace eng;

namespace {

constexpr int kKeys = 400; // large enough that a flush takes a while to write

void fill(Prefs& p, int generation) {
    for (int i = 0; i < kKeys; ++i)
        p.setInt("key" + std::to_string(i), generation * 100000 + i);
    p.setString("generation", std::string(200, static_cast<char>('a' + generation)));
}

// The generation the file holds when it is whole and consistent, or -1.
int generationOf(const std::filesystem::path& folder) {
    log::Capture cap;
    Prefs p;
    p.open(folder);
    if (cap.count(LogLevel::Error) != 0 || !p.hasKey("generation")) return -1;
    int g = p.getString("generation")[0] - 'a';
    for (int i = 0; i < kKeys; ++i)
        if (p.getInt("key" + std::to_string(i), -1) != g * 100000 + i) return -1;
    return g;
}

TEST(PrefsFaults, FlushKilledAtRandomMomentsLeavesTheOldOrTheNewFile) {
    log::setEcho(false);
    std::mt19937 rng(12345);
    int sawOld = 0, sawNew = 0;
    const int trials = 200;
    for (int t = 0; t < trials; ++t) {
        testsupport::TempDir dir;
        {
            Prefs p;
            p.open(dir.path());
            fill(p, 0);
            ASSERT_TRUE(p.flush());
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Prefs p;
            p.open(dir.path());
            fill(p, 1);
            p.flush();
            _exit(0);
        }
        std::uniform_int_distribution<int> delay(0, 3000);
        usleep(static_cast<useconds_t>(delay(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        int g = generationOf(dir.path());
        ASSERT_TRUE(g == 0 || g == 1) << "trial " << t << ": the file is neither the old nor the new one";
        (g == 0 ? sawOld : sawNew)++;
    }
    log::setEcho(true);
    std::printf("killed flushes: %d left the old file, %d the new one\n", sawOld, sawNew);
    EXPECT_EQ(sawOld + sawNew, trials);
}

TEST(PrefsFaults, FullDiskOnFlushKeepsTheOldFile) {
    testsupport::TempDir dir;
    {
        Prefs p;
        p.open(dir.path());
        fill(p, 0);
        ASSERT_TRUE(p.flush());
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A file-size limit makes every write past 1 KiB fail, as a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        log::setEcho(false);
        Prefs p;
        p.open(dir.path());
        fill(p, 1);
        _exit(p.flush() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the flush must report the failure";
    EXPECT_EQ(generationOf(dir.path()), 0);
}

} // namespace
