#pragma once
// The listing of a folder that is already open as a descriptor, from its
// first entry, read through a copy of it: the caller keeps its own
// descriptor, and the copy goes with the listing, also when no listing can
// be made.

#include <dirent.h>

#include <memory>

namespace platform {

struct FolderListingCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using FolderListing = std::unique_ptr<DIR, FolderListingCloser>;

// Null (errno set) when the listing cannot be had; nothing is left open then.
FolderListing ListOpenFolder(int folder_fd);

}  // namespace platform
