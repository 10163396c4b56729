#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VWL {

// One input of the picture and skin fuzzer, shared with the test that replays
// the kept inputs. Bytes 0-1: the length L of a stylesheet (little-endian);
// then L bytes of stylesheet; the rest is a picture. The picture is decoded on
// its own, then the stylesheet and the picture are laid out as a skin folder
// below `scratch` and loaded as the program loads a skin.
void runSkinInput(const std::uint8_t* data, std::size_t size, const std::string& scratch);

} // namespace VWL
