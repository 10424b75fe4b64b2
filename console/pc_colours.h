// SPDX-License-Identifier: MIT
// The IBM PC's 16 text colours (CGA and VGA alike) by attribute number:
// 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
// then the same eight bright, as 0xRRGGBB. Every backend that sets a palette
// takes them from here, in its own order.
#pragma once

#include <array>
#include <cstdint>

namespace pc_colours {

inline constexpr std::array<std::uint32_t, 16> kByAttribute = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace pc_colours
