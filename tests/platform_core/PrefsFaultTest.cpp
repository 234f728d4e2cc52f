// The preference file under faults: a flush killed at any moment, and a disk that is full.
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Microseconds of one flush of generation 1 over generation 0, the median of a few.
long flushMicros() {
    std::vector<long> runs;
    for (int i = 0; i < 7; ++i) {
        testsupport::TempDir dir;
        Prefs p;
        p.open(dir.path());
        fill(p, 0);
        p.flush();
        fill(p, 1);
        const auto t0 = std::chrono::steady_clock::now();
        p.flush();
        runs.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                .count()));
    }
    std::sort(runs.begin(), runs.end());
    return std::max(runs[runs.size() / 2], 1L);
}

bool hasLeftovers(const std::filesystem::path& folder) {
    for (auto& f : std::filesystem::directory_iterator(folder))
        if (f.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

// The child tells through a pipe when its flush starts and when it has returned; the kill comes
// at a random moment after the start, within about one and a half flushes, so most kills land
// inside a save. Every trial must then read back exactly the old or the new content: a flush
// that wrote in place, or renamed before its data was whole, leaves something else.
TEST(PrefsFaults, FlushKilledAtRandomMomentsLeavesTheOldOrTheNewFile) {
    log::setEcho(false);
    const unsigned seed = 12345;
    std::mt19937 rng(seed);
    // The window is the parent's measure of a flush; a child on a loaded machine may flush faster
    // than that, so the window narrows while too few kills land inside a save, and the trials go
    // on (up to a limit) until enough have.
    long span = flushMicros() * 3 / 2;
    int sawOld = 0, sawNew = 0, midSave = 0, recentMid = 0;
    std::vector<int> invalid, lostFinished, leftovers;
    const int trials = 200, maxTrials = 1000, batch = 20;
    int t = 0;
    for (; t < maxTrials && (t < trials || midSave < trials / 4); ++t) {
        if (t > 0 && t % batch == 0) {
            if (recentMid < batch / 4) span = std::max(10L, span * 2 / 3);
            recentMid = 0;
        }
        testsupport::TempDir dir;
        {
            Prefs p;
            p.open(dir.path());
            fill(p, 0);
            ASSERT_TRUE(p.flush());
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Prefs p;
            p.open(dir.path());
            fill(p, 1);
            (void)!write(fds[1], "S", 1);
            p.flush();
            (void)!write(fds[1], "F", 1);
            _exit(0);
        }
        close(fds[1]);
        char c = 0;
        ASSERT_EQ(read(fds[0], &c, 1), 1) << "the child never started its flush";
        std::uniform_int_distribution<long> delay(0, span);
        usleep(static_cast<useconds_t>(delay(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const bool finished = read(fds[0], &c, 1) == 1 && c == 'F';
        close(fds[0]);
        if (!finished) {
            ++midSave;
            ++recentMid;
        }
        const int g = generationOf(dir.path());
        if (g == 0)
            ++sawOld;
        else if (g == 1)
            ++sawNew;
        else
            invalid.push_back(t);
        if (finished && g != 1) lostFinished.push_back(t);
        if (hasLeftovers(dir.path())) leftovers.push_back(t);
    }
    log::setEcho(true);
    std::printf(
        "killed flushes (seed %u, %d trials, last window %ld us): %d inside a save; %d left the old file, %d "
        "the new one\n",
        seed, t, span, midSave, sawOld, sawNew);
    auto list = [](const std::vector<int>& v) {
        std::string s;
        for (int trial : v)
            s += " " + std::to_string(trial);
        return s;
    };
    EXPECT_TRUE(invalid.empty()) << "neither the old nor the new file after trials" << list(invalid);
    EXPECT_TRUE(lostFinished.empty())
        << "a flush that returned was not on disk after trials" << list(lostFinished);
    EXPECT_TRUE(leftovers.empty()) << "temporary files left after the next start, trials" << list(leftovers);
    EXPECT_EQ(sawOld + sawNew, t);
    EXPECT_GE(midSave, trials / 4) << "too few kills landed inside a save to show anything";
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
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

// Runs `body` in a child process as the unprivileged user "nobody" (the tests run as root, to
// whom no folder is read-only); returns its exit code, or -1 when it did not exit.
int asNobody(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        log::setEcho(false);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A good file becomes the backup, then the file itself is damaged.
std::string damagedOverAGoodBackup(const testsupport::TempDir& dir) {
    {
        Prefs p;
        p.open(dir.path());
        p.setInt("maxLevel", 3);
        p.flush();
        p.setInt("maxLevel", 4);
        p.flush();
    }
    dir.write("prefs.json", "{\"version\":1,\"int\":{\"max");
    return dir.read("prefs.json.bak");
}

// A damaged file that cannot be moved aside (here: a folder where only the owner of a file may
// rename it) must be reported as it is, and must never become the backup: the next start still
// has the last good copy.
TEST(PrefsFaults, DamagedFileThatCannotBeMovedAsideNeverReplacesTheGoodBackup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the files to different users";
    testsupport::TempDir dir;
    const std::string good = damagedOverAGoodBackup(dir);
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    ASSERT_EQ(chown((dir.path() / "prefs.json.bak").c_str(), 65534, 65534), 0);
    const int code = asNobody([&] {
        log::Capture cap;
        Prefs p;
        p.open(dir.path());
        int bad = 0;
        if (p.getInt("maxLevel") != 3) bad |= 1;
        if (cap.count(LogLevel::Error) != 1 || !cap.contains("could not be moved aside", LogLevel::Error))
            bad |= 2;
        if (cap.contains("; kept as", LogLevel::Error)) bad |= 4;
        p.setInt("level0", 3);
        p.flush();
        p.flush();
        return bad;
    });
    ASSERT_EQ(code, 0)
        << "1: not the backup's values, 2: no line saying the file stayed, 4: claims it was moved";
    EXPECT_EQ(dir.read("prefs.json.bak"), good) << "damaged bytes replaced the good backup";
    bool copied = false;
    for (auto& f : std::filesystem::directory_iterator(dir.path()))
        if (f.path().filename().string().rfind("prefs.json.damaged-", 0) == 0)
            copied = dir.read(f.path().filename().string()) == "{\"version\":1,\"int\":{\"max";
    EXPECT_TRUE(copied) << "the damaged bytes are kept in a copy";
    log::Capture cap;
    Prefs next;
    next.open(dir.path());
    EXPECT_EQ(next.getInt("maxLevel"), 3);
}

// A folder the game may not write to: every flush fails, the line is said once.
TEST(PrefsFaults, ReadOnlyFolderIsReportedOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a user who may not write the folder";
    testsupport::TempDir dir;
    {
        Prefs p;
        p.open(dir.path());
        p.setInt("a", 0);
        ASSERT_TRUE(p.flush());
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const int errors = asNobody([&] {
        log::Capture cap;
        Prefs p;
        p.open(dir.path());
        for (int i = 1; i <= 20; ++i) {
            p.setInt("a", i);
            if (p.flush()) return 99;
        }
        return cap.count(LogLevel::Error);
    });
    EXPECT_EQ(errors, 1);
}

// Two games on one folder: each writes its whole map, so the second would put back what the
// first changed since. The second says so in one line, reads the progress and never writes; the
// folder is free again once the first ends, however it ends.
TEST(PrefsFaults, ASecondGameOnOneFolderPlaysWithoutSaving) {
    testsupport::TempDir dir;
    {
        Prefs p;
        p.open(dir.path());
        fill(p, 0);
        p.setInt("maxLevel", 5);
        ASSERT_TRUE(p.flush());
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        log::setEcho(false);
        Prefs p;
        p.open(dir.path());
        p.setInt("maxLevel", 9);
        const char ok = p.flush() ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        for (;;)
            pause(); // plays on until it is killed
    }
    // Ended however the test ends, so that it holds no output open.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{first};
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');
    const std::string before = dir.read("prefs.json");
    {
        log::Capture cap;
        Prefs second;
        second.open(dir.path());
        ASSERT_EQ(cap.count(LogLevel::Error), 1);
        EXPECT_NE(
            cap.lines().back().text.find("in use by another running game; this one plays without saving"),
            std::string::npos)
            << cap.lines().back().text;
        EXPECT_TRUE(second.readOnly());
        EXPECT_EQ(second.getInt("maxLevel"), 9);
        second.setInt("maxLevel", 2);
        EXPECT_FALSE(second.flush());
        EXPECT_FALSE(second.flushChanges(true));
        EXPECT_EQ(cap.count(LogLevel::Error), 1) << "said once";
        EXPECT_EQ(dir.read("prefs.json"), before);
    }
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    reaper.pid = 0;
    log::Capture cap;
    Prefs next;
    next.open(dir.path());
    EXPECT_EQ(cap.count(LogLevel::Error), 0);
    EXPECT_FALSE(next.readOnly());
    EXPECT_EQ(next.getInt("maxLevel"), 9);
    {
        // In one process too: a second store on the folder while the first is open.
        Prefs again;
        again.open(dir.path());
        EXPECT_TRUE(again.readOnly());
    }
    next.setInt("maxLevel", 10);
    EXPECT_TRUE(next.flush());
    EXPECT_FALSE(hasLeftovers(dir.path()));
}

} // namespace
