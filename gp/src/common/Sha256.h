#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace GP {

// The SHA-256 digest (FIPS 180-4) of a block of memory, as 64 lower-case hex digits.
std::string sha256Hex(const std::uint8_t* data, std::size_t size);

} // namespace GP
