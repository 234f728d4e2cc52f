#include "platform/core/Prefs.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr int kVersion = 1;
constexpr const char* kFileName = "prefs.json";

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

// Writes `data` to `target` through a synced temporary file and a rename.
bool atomicWrite(const fs::path& target, const std::string& data, std::string& problem) {
    fs::path tmp = target;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
} // namespace

fs::path Prefs::defaultFolder() {
    if (const char* env = std::getenv("GAME_PREFS_DIR"); env && *env) return fs::path(env);
    char* p = SDL_GetPrefPath("brenvolk", "doctor");
    if (!p) return fs::temp_directory_path() / "doctor-prefs";
    fs::path out(p);
    SDL_free(p);
    return out;
}

void Prefs::open(const fs::path& folder) {
    values_.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    file_ = folder / kFileName;
    fs::path backup = file_;
    backup += ".bak";
    if (!fs::exists(file_, ec) && !fs::exists(backup, ec)) return;

    std::string problem;
    if (fs::exists(file_, ec) && readFile(file_, problem)) return;
    if (fs::exists(file_, ec)) {
        // Keep the damaged file for inspection; a later flush must not overwrite it.
        auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
        fs::path aside = file_;
        aside += ".damaged-" + std::to_string(stamp);
        fs::rename(file_, aside, ec);
        std::string fallback = fs::exists(backup, ec) ? "the last good copy" : "defaults";
        log::error("Preferences file " + file_.string() + " is damaged (" + problem + "); kept as " +
                   aside.filename().string() + ", starting from " + fallback);
    }
    values_.clear();
    std::string backupProblem;
    if (fs::exists(backup, ec) && !readFile(backup, backupProblem)) {
        values_.clear();
        log::error("Preferences backup " + backup.string() + " is damaged too (" + backupProblem + ")");
    }
}

bool Prefs::readFile(const fs::path& p, std::string& problem) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    if (text.empty()) {
        problem = "empty file";
        return false;
    }
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problem = "not valid JSON";
        return false;
    }
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != kVersion) {
        problem = "unknown version";
        return false;
    }
    for (const char* section : {"int", "float", "string"}) {
        if (!j.contains(section) || !j[section].is_object()) {
            problem = std::string("missing section \"") + section + "\"";
            return false;
        }
    }
    for (auto& [k, v] : j["int"].items()) {
        if (!v.is_number_integer()) return problem = "int \"" + k + "\" is not an integer", false;
        values_[k] = v.get<int>();
    }
    for (auto& [k, v] : j["float"].items()) {
        // A value beyond float range would read as infinity and be written back as null.
        if (!v.is_number() || !std::isfinite(v.get<float>()))
            return problem = "float \"" + k + "\" is not a finite number", false;
        values_[k] = v.get<float>();
    }
    for (auto& [k, v] : j["string"].items()) {
        if (!v.is_string()) return problem = "string \"" + k + "\" is not a string", false;
        values_[k] = v.get<std::string>();
    }
    return true;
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

bool Prefs::flush() {
    if (file_.empty()) return false;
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
    const std::string data = j.dump(1);
    std::string problem;
    std::error_code ec;
    fs::path backup = file_;
    backup += ".bak";
    // The previous good file becomes the backup before it is replaced.
    if (fs::exists(file_, ec)) {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        if (!atomicWrite(backup, ss.str(), problem)) {
            log::error("Preferences: cannot write backup " + backup.string() + ": " + problem);
            return false;
        }
    }
    if (!atomicWrite(file_, data, problem)) {
        log::error("Preferences: cannot write " + file_.string() + ": " + problem + " (previous file kept)");
        return false;
    }
    return true;
}

} // namespace eng
