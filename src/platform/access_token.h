#pragma once
// The access token with which the program unlocks its companion libraries
// (the logger library and the power meter server library): the first 32
// characters must equal the installation's "library_token" secret.

namespace platform {

constexpr unsigned kAccessTokenLength = 32;

// False for a null or short token, a token that differs, or secrets that
// cannot be read. The comparison takes the same time wherever it differs.
bool AccessTokenMatches(const char* token);

}  // namespace platform
