#pragma once
// The resource store: files under the assets folder, addressed by a path without extension
// ("xml/levels" is assets/xml/levels.xml). Paths that are absolute, contain "..", or would
// leave the assets folder are refused with an error line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

enum class ResourceKind { Text, Picture, Sound, Scene, Font };

namespace resources {
/// The assets folder: $GAME_ASSETS when set, else found beside the running program (installed:
/// ../share/<program>/assets from its bin folder; in the build tree: the build folder's "assets").
void setRoot(const std::filesystem::path& root);
const std::filesystem::path& root();

/// True when `path` is an acceptable resource path (relative, no "..", no NUL or backslash).
bool isSafePath(std::string_view path);

/// Finds the file for `path` of the given kind, trying that kind's extensions in order.
/// Logs an error and returns nothing for a refused path; returns nothing silently when absent.
std::optional<std::filesystem::path> find(std::string_view path, ResourceKind kind);

/// `text` without a UTF-8 byte-order mark at its start. Every reader of text uses it (the store's
/// text reads do it already), so that a file saved by an editor that writes one reads the same.
std::string_view withoutBom(std::string_view text);

/// Whole text of a text resource (of `kind`, by its extensions), without a byte-order mark at its
/// start, or nothing when there is none.
std::optional<std::string> loadText(std::string_view path, ResourceKind kind = ResourceKind::Text);

/// Whole bytes of a resource of any kind, or nothing.
std::optional<std::string> loadBytes(std::string_view path, ResourceKind kind);
/// The whole of `file` (any path), read in large blocks; nullopt when it cannot be opened.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);
} // namespace resources

} // namespace eng
