#include "platform/folder_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FolderListing ListOpenFolder(int folder_fd) {
  const int copy = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  FolderListing listing(::fdopendir(copy));
  if (!listing) {
    const int saved = errno;
    ::close(copy);
    errno = saved;
    return nullptr;
  }
  // The copy shares the caller's place in the folder, wherever that is.
  ::rewinddir(listing.get());
  return listing;
}

}  // namespace platform
