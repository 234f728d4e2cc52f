/*
 * Hands each log line to every live Capture and then to a single output: the sink if one is set,
 * otherwise stderr unless echo is off. Captures enter a shared list when built and leave it when
 * destroyed, and write() walks that list for info and error lines alike.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng::log {
namespace {
// A function-local static is built on first use, so logging also works from static initialisers in
// other source files.
std::function<void(const LogLine&)>& sink() {
    static std::function<void(const LogLine&)> s;
    return s;
}
std::vector<Capture*>& captures() {
    static std::vector<Capture*> c;
    return c;
}
bool g_echo = true;
} // namespace

Capture::Capture() {
    captures().push_back(this);
}
Capture::~Capture() {
    // Removal is by address, so captures may end in any order without leaving a dangling pointer
    // for write().
    std::erase(captures(), this);
}

bool Capture::contains(std::string_view needle, LogLevel level) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(needle) != std::string::npos;
    });
}
bool Capture::contains(std::string_view needle) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(needle) != std::string::npos; });
}
int Capture::count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    for (Capture* c : captures())
        c->lines_.push_back(line);
    if (sink()) {
        sink()(line);
    } else if (g_echo) {
        std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "ERROR: " : "", line.text.c_str());
    }
}

void info(std::string_view text) {
    write(LogLevel::Info, text);
}
void error(std::string_view text) {
    write(LogLevel::Error, text);
}
void setSink(std::function<void(const LogLine&)> s) {
    sink() = std::move(s);
}
void setEcho(bool echo) {
    g_echo = echo;
}

} // namespace eng::log
