/*
 * Checks that StretchedPictureCache::get runs the supplied render callback only when it holds no
 * entry for the key, and returns a shared buffer of width times height pixels. It also checks that
 * least recently used entries are dropped, both as new keys arrive and once the cached pixels pass
 * a budget. Each callback counts its calls, so the render tally shows which gets were served from
 * the cache.
 */
#include "vwl/src/gfx/StretchedPictureCache.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace VWL {
namespace {

// Only size and tint vary; a nonzero tint also sets dye, so a tinted key differs from a plain key
// of the same size.
tStretchKey keyOfSize(int width, int height, std::uint32_t tint = 0) {
    tStretchKey key;
    key.frame = {0, 0, 10, 10};
    key.horizontal = key.vertical = true;
    key.width = width;
    key.height = height;
    key.dye = tint != 0;
    key.tint = tint;
    return key;
}

TEST(StretchedPictureCache, RendersOncePerKeyAndDropsTheLeastRecentlyUsed) {
    StretchedPictureCache cache;
    int renders = 0;
    // The buffer arrives sized and zero-filled. Filling it with the current render count lets a
    // held pointer show later which render produced it.
    auto render = [&](std::vector<std::uint32_t>& out) {
        ++renders;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint32_t p) { return p == 0; }));
        out.assign(out.size(), 0xff000000u | std::uint32_t(renders));
    };
    const auto first = cache.get(keyOfSize(20, 10), render);
    ASSERT_EQ(first->size(), 200u);
    EXPECT_EQ(cache.get(keyOfSize(20, 10), render), first);
    EXPECT_EQ(renders, 1);
    const auto tinted = cache.get(keyOfSize(20, 10, 0xffff0000), render); // another rendering
    EXPECT_EQ(renders, 2);

    // Eight more sizes, the first one used again in between: the tinted one,
    // least recently used, is the one dropped.
    for (int i = 0; i < 8; ++i) {
        cache.get(keyOfSize(30 + i, 10), render);
        cache.get(keyOfSize(20, 10), render);
    }
    // One render for the first key, one for the tinted key and eight for the new sizes; every
    // 20x10 get after the first was a hit.
    EXPECT_EQ(renders, 10);
    cache.get(keyOfSize(20, 10), render);
    EXPECT_EQ(renders, 10);
    EXPECT_NE(cache.get(keyOfSize(20, 10, 0xffff0000), render), tinted);
    EXPECT_EQ(renders, 11);
    // The second render filled tinted, and its holder still reads that data after the cache has
    // let the entry go.
    EXPECT_EQ(tinted->front(), 0xff000002u) << "a dropped rendering stays valid for its holder";
}

TEST(StretchedPictureCache, LargeRenderingsPushOutTheOldestPastAPixelBudget) {
    StretchedPictureCache cache;
    int renders = 0;
    auto render = [&](std::vector<std::uint32_t>&) {
        ++renders;
    };
    cache.get(keyOfSize(512, 512), render); // 256 K pixels
    cache.get(keyOfSize(512, 384), render); // 192 K
    // 256 K plus 192 K fit but adding 128 K (576 K) does not, so the budget lies between 448 K and
    // 576 K pixels.
    cache.get(keyOfSize(512, 256), render); // 128 K: past the budget, the oldest goes
    EXPECT_EQ(renders, 3);
    cache.get(keyOfSize(512, 384), render);
    EXPECT_EQ(renders, 3);
    // 512x512 is rendered again, and its 256 K push out 512x256, now least recently used; 512x384,
    // used just before, stays.
    cache.get(keyOfSize(512, 512), render);
    EXPECT_EQ(renders, 4);
    cache.get(keyOfSize(512, 384), render);
    EXPECT_EQ(renders, 4);
    cache.get(keyOfSize(512, 256), render);
    EXPECT_EQ(renders, 5);
}

} // namespace
} // namespace VWL
