#pragma once
// A temporary assets folder for resource-backed tests: files are written under it, the resource
// store points at it while it lives, and the previous root comes back afterwards.
#include "platform/core/Resources.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

class TempAssets {
  public:
    TempAssets() : previous_(eng::resources::root()) {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("data_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        eng::resources::setRoot(dir_);
    }
    ~TempAssets() {
        eng::resources::setRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    /// Writes `content` to `relative` (with its extension) under the folder.
    void write(const std::string& relative, std::string_view content) const {
        std::filesystem::path file = dir_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};
