#pragma once
// Resources loaded by name from the assets folder. The folder is found from any working folder:
// the one set by SetAssetRoot, else `share/quillmarch/assets` beside the installed program, else
// the source tree's assets folder that the build knows.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Overrides the search (tests point it at a temporary folder); an empty path restores it.
void SetAssetRoot(std::filesystem::path root);
std::filesystem::path AssetRoot();

// The full path of a resource such as "QuillmarchConfig.json", when it exists.
std::optional<std::filesystem::path> FindResource(std::string_view relativePath);
// The whole text of a resource; nothing when it is missing or cannot be read.
std::optional<std::string> ReadResourceText(std::string_view relativePath);

}  // namespace eng
