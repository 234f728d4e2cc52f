#pragma once
// Console log: info and error lines, plain text. Tests capture the lines through a sink.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {
void info(std::string_view text);
void error(std::string_view text);

/// Replaces the output sink (stderr by default); pass an empty function to restore it.
void setSink(std::function<void(const LogLine&)> sink);
/// When false, lines still reach captures but are not printed (tests keep their output quiet).
void setEcho(bool echo);

/// Captures every line written while it lives (nestable); lines still reach the sink.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view needle, LogLevel level) const;
    bool contains(std::string_view needle) const;
    int count(LogLevel level) const;
    void clear() { lines_.clear(); }

  private:
    friend void write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
};

void write(LogLevel level, std::string_view text);
} // namespace log

} // namespace eng
