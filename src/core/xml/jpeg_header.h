#pragma once
// The picture size a JPEG stream states in its frame header, read without
// decoding anything, so that a "bitmap" document whose stated width and
// height disagree with its picture is refused before the decoder allocates.

#include <cstddef>

namespace core {

// True with the frame's width and height when the bytes begin a JPEG stream
// with a frame header; false for anything else.
bool ReadJpegFrameSize(const unsigned char* data, size_t size, int* width, int* height);

}  // namespace core
