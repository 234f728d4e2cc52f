#pragma once
// Small helpers shared by the benchmark programs: clocks, child processes, statistics, memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

inline std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

/// What a child process printed as "key value" lines, and its exit status.
struct ChildResult {
    std::int64_t startNs = 0;
    int status = -1;
    std::map<std::string, std::string> values;
    std::string output;
};

/// Runs argv[0] with the arguments, reads its standard output to the end and waits for it.
/// startNs is taken just before the process is spawned.
inline ChildResult runChild(const std::vector<std::string>& args) {
    ChildResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    r.startNs = nowNs();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        auto sp = line.find(' ');
        if (sp != std::string::npos) r.values[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return r;
}

/// A field of /proc/self/status in kB ("RssAnon", "RssFile", ...), 0 when absent.
inline long statusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == field + ":") {
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return 0;
}

/// Peak resident memory of this process in kB (VmHWM).
inline long peakRssKb() {
    return statusKb("VmHWM");
}

/// Resident memory of this process now in kB.
inline long rssKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/// Sets an environment variable unless the caller already set it.
inline void defaultEnv(const char* name, const char* value) {
    setenv(name, value, 0);
}

} // namespace bench
