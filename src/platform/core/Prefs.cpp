#include "platform/core/Prefs.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr int kVersion = 1;
constexpr const char* kFileName = "prefs.json";
constexpr const char* kTempMark = ".tmp-";
#ifndef __EMSCRIPTEN__
constexpr const char* kLockName = "prefs.lock"; // the browser has no such locks (Prefs::lock)
#endif

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A temporary name no other flush uses: two games on one folder must not write into each
// other's file. The process id also lets a later start tell a leftover from a live write.
fs::path temporaryFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    fs::path tmp = target;
    tmp += kTempMark + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return tmp;
}

// Writes `data` to `target` through a synced temporary file and a rename.
bool atomicWrite(const fs::path& target, const std::string& data, std::string& problem) {
    const fs::path tmp = temporaryFor(target);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    if (!ok) problem = std::strerror(errno);
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
        if (ok) problem = std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Writes a new file, never replacing one.
bool writeNew(const fs::path& target, const std::string& data) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) std::remove(target.c_str());
    return ok;
}

// Reads a plain file of at most Prefs::kMaxFileBytes. Anything else (a folder, a device, a named
// pipe, a file too large) is refused without reading it whole: `problem` says why. Opening does
// not wait for a pipe's writer, and a file that grows while it is read stops at the limit.
bool readAll(const fs::path& p, std::string& out, std::string& problem) {
    out.clear();
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a plain file";
        ok = false;
    } else if (st.st_size > static_cast<off_t>(Prefs::kMaxFileBytes)) {
        problem = "larger than " + std::to_string(Prefs::kMaxFileBytes / 1024) + " KB";
        ok = false;
    }
    char buf[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (out.size() + static_cast<size_t>(n) > Prefs::kMaxFileBytes) {
            problem = "larger than " + std::to_string(Prefs::kMaxFileBytes / 1024) + " KB";
            ok = false;
        } else {
            out.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

// What one file holds: damaged (nothing of it counts), or its values with the keys whose values
// did not fit (they read as zero).
struct Reading {
    bool damaged = false;
    std::string problem;
    Prefs::Values values;
    std::vector<std::string> badKeys;
};

Reading parse(const std::string& text) {
    Reading r;
    auto damage = [&r](std::string why) {
        r.damaged = true;
        r.problem = std::move(why);
        r.values.clear();
        return r;
    };
    if (text.empty()) return damage("empty file");
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return damage("not valid JSON");
    auto version = j.find("version");
    if (version == j.end() || !version->is_number_integer() || *version != kVersion)
        return damage("unknown version");
    // A section may be missing (nothing of that kind stored), but one that is there must be an
    // object: anything else means the file is not what this store wrote.
    const char* sections[] = {"int", "float", "string"};
    for (const char* section : sections) {
        auto it = j.find(section);
        if (it != j.end() && !it->is_object())
            return damage(std::string("section \"") + section + "\" is not an object");
    }
    auto bad = [&r](const std::string& k, const char* section, const char* why) {
        r.badKeys.push_back(std::string(section) + " \"" + k + "\" " + why);
    };
    // Sections are read in this order, so a key found in several keeps its last kind.
    if (auto it = j.find("int"); it != j.end())
        for (auto& [k, v] : it->items()) {
            r.values[k] = 0;
            if (!v.is_number_integer()) {
                bad(k, "int", "is not an integer");
            } else if (v.is_number_unsigned()
                           ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                           : v.get<std::int64_t>() < INT_MIN || v.get<std::int64_t>() > INT_MAX) {
                bad(k, "int", "is beyond the int range");
            } else {
                r.values[k] = static_cast<int>(v.get<std::int64_t>());
            }
        }
    if (auto it = j.find("float"); it != j.end())
        for (auto& [k, v] : it->items()) {
            r.values[k] = 0.f;
            if (!v.is_number()) {
                bad(k, "float", "is not a number");
                continue;
            }
            // A value beyond float range would read as infinity and be written back as null.
            const double d = v.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
                bad(k, "float", "is beyond the float range");
            else
                r.values[k] = static_cast<float>(d);
        }
    if (auto it = j.find("string"); it != j.end())
        for (auto& [k, v] : it->items()) {
            r.values[k] = std::string();
            if (v.is_string())
                r.values[k] = v.get<std::string>();
            else
                bad(k, "string", "is not a string");
        }
    return r;
}

// `bytes` gets the file's contents when it could be read.
Reading readFile(const fs::path& p, std::string& bytes) {
    std::string problem;
    if (!readAll(p, bytes, problem)) {
        Reading r;
        r.damaged = true;
        r.problem = problem;
        return r;
    }
    return parse(bytes);
}

void reportBadKeys(const fs::path& file, const std::vector<std::string>& bad) {
    if (bad.empty()) return;
    constexpr size_t kNamed = 5;
    std::string list;
    for (size_t i = 0; i < bad.size() && i < kNamed; ++i)
        list += (i ? ", " : "") + bad[i];
    if (bad.size() > kNamed) list += " and " + std::to_string(bad.size() - kNamed) + " more";
    log::error("Preferences file " + file.string() + ": " + list +
               (bad.size() == 1 ? "; it reads" : "; they read") + " as zero, the other keys are kept");
}

// Temporary files of writes that were cut off (the process ended mid-flush). Those of a process
// that still runs are left alone: it may be writing them right now.
void removeLeftovers(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const size_t mark = name.find(kTempMark);
        if (name.rfind(kFileName, 0) != 0 || mark == std::string::npos) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + mark + std::strlen(kTempMark), &end, 10);
        if (pid <= 0 || *end != '-' || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
    }
}

// Moves a damaged file aside under a name not taken yet; when that fails, keeps a copy. Returns
// what happened, for the error line.
std::string setAside(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    fs::path aside;
    for (int n = 0;; ++n) {
        aside = file;
        aside += ".damaged-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
        if (!fs::exists(fs::symlink_status(aside, ec))) break;
    }
    fs::rename(file, aside, ec);
    if (!ec) return "kept as " + aside.filename().string();
    const std::string why = ec.message();
    if (writeNew(aside, bytes))
        return "it could not be moved aside (" + why + "), a copy is kept as " + aside.filename().string();
    return "it could not be moved or copied aside (" + why + ")";
}
} // namespace

fs::path Prefs::defaultFolder(const AppFolder& names) {
    if (const char* env = std::getenv("GAME_PREFS_DIR"); env && *env) return fs::path(env);
    const std::string app = names.app.empty() ? AppFolder{}.app : names.app;
    char* p = SDL_GetPrefPath(names.organisation.c_str(), app.c_str());
    if (!p) return fs::temp_directory_path() / (app + "-prefs");
    fs::path out(p);
    SDL_free(p);
    return out;
}

Prefs::~Prefs() {
    unlock();
}

void Prefs::unlock() {
    if (lockFd_ >= 0) ::close(lockFd_); // closing drops the lock
    lockFd_ = -1;
}

// One running game per folder: each writes its whole map, so a second one would put back what
// the first has since changed. The lock goes with the process, however it ends. The browser
// runs one page's game per storage and has no such locks.
bool Prefs::lock(const fs::path& folder) {
#ifdef __EMSCRIPTEN__
    (void)folder;
    return true;
#else
    const fs::path lockFile = folder / kLockName;
    lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) return true; // a folder that cannot be written: every write says so itself
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    const bool taken = errno == EWOULDBLOCK;
    unlock();
    return !taken;
#endif
}

void Prefs::open(const fs::path& folder) {
    unlock();
    values_.clear();
    unsaved_ = false;
    failedSince_ = false;
    readOnly_ = false;
    writes_ = {};
    onDisk_.reset();
    backupHolds_.reset();
    lastFailure_.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    file_ = folder / kFileName;
    fs::path backup = file_;
    backup += ".bak";
    if (!lock(folder)) {
        readOnly_ = true;
        log::error("Preferences folder " + folder.string() +
                   " is in use by another running game; this one plays without saving");
    } else {
        removeLeftovers(folder);
    }
    const bool haveFile = fs::exists(fs::symlink_status(file_, ec));
    const bool haveBackup = fs::exists(backup, ec);
    if (!haveFile && !haveBackup) return;

    std::string backupBytes;
    if (haveFile) {
        std::string bytes;
        Reading r = readFile(file_, bytes);
        if (!r.damaged) {
            values_ = std::move(r.values);
            onDisk_ = std::move(bytes);
            reportBadKeys(file_, r.badKeys);
            // What the backup holds, so that a flush writes it only when it is not that file.
            if (haveBackup && !readFile(backup, backupBytes).damaged) backupHolds_ = std::move(backupBytes);
            return;
        }
        // The other game owns the folder: what lies in it is left for that one to handle.
        const std::string outcome = readOnly_ ? "left in place" : setAside(file_, bytes);
        std::string fallback = "defaults";
        Reading b;
        if (haveBackup) {
            b = readFile(backup, backupBytes);
            if (b.damaged)
                fallback = "defaults (the backup is damaged too: " + b.problem + ")";
            else
                fallback = "the last good copy";
        }
        log::error("Preferences file " + file_.string() + " is damaged (" + r.problem + "); " + outcome +
                   ", starting from " + fallback);
        if (haveBackup && !b.damaged) {
            values_ = std::move(b.values);
            backupHolds_ = std::move(backupBytes);
            reportBadKeys(backup, b.badKeys);
        }
        // The file on disk is not what the store holds: the next chance to write replaces it.
        unsaved_ = true;
        return;
    }
    Reading b = readFile(backup, backupBytes);
    if (b.damaged) {
        log::error("Preferences backup " + backup.string() + " is damaged (" + b.problem +
                   "); starting from defaults");
        return;
    }
    values_ = std::move(b.values);
    backupHolds_ = std::move(backupBytes);
    reportBadKeys(backup, b.badKeys);
    unsaved_ = true;
}

void Prefs::set(const std::string& key, Value v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    unsaved_ = true;
    failedSince_ = false;
}

void Prefs::deleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    unsaved_ = true;
    failedSince_ = false;
}

void Prefs::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    unsaved_ = true;
    failedSince_ = false;
}

int Prefs::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return def;
    return std::get<int>(it->second);
}
float Prefs::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<float>(it->second)) return def;
    return std::get<float>(it->second);
}
std::string Prefs::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return def;
    return std::get<std::string>(it->second);
}

void Prefs::failed(const std::string& line) {
    failedSince_ = true;
    if (line == lastFailure_) return;
    log::error(line);
    lastFailure_ = line;
}

bool Prefs::flush() {
    if (file_.empty() || readOnly_) return false;
    // Inside a frame the write waits for the frame's end, where the run loop writes once what
    // the whole frame changed.
    if (held_) return true;
    json j = {{"version", kVersion},
              {"int", json::object()},
              {"float", json::object()},
              {"string", json::object()}};
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            j["int"][k] = *i;
        else if (auto* f = std::get_if<float>(&v))
            j["float"][k] = *f;
        else
            j["string"][k] = std::get<std::string>(v);
    }
    std::string data = j.dump(1);
    if (onDisk_ && *onDisk_ == data) { // changed and changed back
        unsaved_ = false;
        failedSince_ = false;
        return true;
    }
    std::string problem;
    fs::path backup = file_;
    backup += ".bak";
    // The good file becomes the backup before it is replaced, unless the backup holds it
    // already. Only a good one: a damaged file that could not be moved aside must never take the
    // place of the last good copy. What the file holds is known from reading or writing it, so
    // nothing is read again.
    if (onDisk_ && backupHolds_ != onDisk_) {
        if (!atomicWrite(backup, *onDisk_, problem)) {
            failed("Preferences: cannot write backup " + backup.string() + ": " + problem +
                   " (previous file kept)");
            return false;
        }
        backupHolds_ = onDisk_;
        ++writes_.backup;
    }
    if (!atomicWrite(file_, data, problem)) {
        failed("Preferences: cannot write " + file_.string() + ": " + problem + " (previous file kept)");
        return false;
    }
    onDisk_ = std::move(data);
    ++writes_.file;
    unsaved_ = false;
    failedSince_ = false;
#ifdef __EMSCRIPTEN__
    // In a browser the file lasts only once it is copied into the page's persistent storage.
    EM_ASM({
        if (Module.persistPrefs) Module.persistPrefs();
    });
#endif
    if (!lastFailure_.empty()) {
        log::info("Preferences: " + file_.string() + " written again");
        lastFailure_.clear();
    }
    return true;
}

bool Prefs::kept() const {
    if (failedSince_) return false;
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({
               return Module.progressKept == false && typeof Module.progressKept == 'boolean' ? 0 : 1;
           }) != 0;
#else
    return true;
#endif
}

bool Prefs::flushChanges(bool retry) {
    if (!unsaved_) return true;
    if (readOnly_) return false;
    if (failedSince_ && !retry) return false;
    return flush();
}

} // namespace eng
