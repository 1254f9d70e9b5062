#pragma once
// Whether a path lies inside a folder, decided on the resolved forms of
// both (symbolic links, "." and ".." followed), so that neither a link nor
// a "../" can lead a checked path out of its folder. Every check of that
// kind (plug-ins, workload programs) uses this one function.

#include <string>

namespace platform {

// The absolute path with every link resolved; empty when it does not exist.
std::string ResolvePath(const std::string& path);

// True when `path` resolves to an existing entry strictly below the
// existing folder `folder` (the folder itself is not inside). False when
// either is empty or does not resolve.
bool IsInsideFolder(const std::string& path, const std::string& folder);

}  // namespace platform
