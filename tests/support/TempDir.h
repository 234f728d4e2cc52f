#pragma once
// A temporary folder for a test, removed when it goes out of scope, with helpers to write files.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testsupport {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("doctor-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& rel, const std::string& content) const {
        auto p = path_ / utf8(rel);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(path_ / utf8(rel), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    // Names are UTF-8 whatever the platform's narrow encoding (u8path is deprecated).
    static std::filesystem::path utf8(const std::string& s) { return std::u8string(s.begin(), s.end()); }
    std::filesystem::path path_;
};

/// Points the resource store at a folder for the life of the object.
class AssetRoot {
  public:
    explicit AssetRoot(const std::filesystem::path& p);
    ~AssetRoot();
    AssetRoot(const AssetRoot&) = delete;
    AssetRoot& operator=(const AssetRoot&) = delete;

  private:
    std::filesystem::path old_;
};

} // namespace testsupport

#include "platform/core/Resources.h"
inline testsupport::AssetRoot::AssetRoot(const std::filesystem::path& p) : old_(eng::resources::root()) {
    eng::resources::setRoot(p);
}
inline testsupport::AssetRoot::~AssetRoot() {
    eng::resources::setRoot(old_);
}
