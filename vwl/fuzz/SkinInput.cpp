/*
 * Implements one input of the skin fuzzer. The leading length splits the bytes into a stylesheet
 * and a picture. The picture is decoded directly and probed through a framed view of it. Both
 * parts are then written into a skin folder under `scratch`, beside a fixed stylesheet that uses
 * the picture and imports the fuzzed stylesheet. The folder is loaded by a ManagerContainer with
 * the global skin-folder option switched on, and the option is set back afterwards. Each call
 * overwrites the same three files.
 */
#include "vwl/fuzz/SkinInput.h"

#include "vwl/src/gfx/Picture.h"
#include "vwl/src/style/ManagerContainer.h"

#include <filesystem>
#include <fstream>

namespace VWL {

namespace {

// The truncating mode matters because every input reuses the same paths: a shorter input must not
// leave trailing bytes from a longer earlier one. If the file cannot be opened, the write does
// nothing and nothing is reported.
void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The picture is used whole, and as frames with borders, as the stylesheet would.
const char kSkinPrefix[] = "Bar { image: url(p.png); animations: 3; fixed: 2; }\n"
                           "Button { picture: url(p.png); }\n"
                           "@import \"more.txt\";\n";

} // namespace

void runSkinInput(const std::uint8_t* data, std::size_t size, const std::string& scratch) {
    if (size < 2)
        return;
    // The first two bytes are a little-endian length: 0x05, 0x01 gives 261.
    std::size_t styleSize = data[0] | std::size_t(data[1]) << 8;
    // The length is clamped to the bytes that follow. With size 10, a declared 261 becomes 8 and
    // the picture is empty.
    styleSize = std::min(styleSize, size - 2);
    const std::uint8_t* style = data + 2;
    const std::uint8_t* picture = style + styleSize;
    const std::size_t pictureSize = size - 2 - styleSize;

    // The direct decode checks the picture decoder on its own, before the skin loader sees the
    // same bytes.
    if (auto decoded = Picture::decodePng(picture, pictureSize)) {
        tPictureProperties frames;
        frames.animations = 3;
        auto framed = decoded->withProperties(frames);
        // The probe reads the last column at the top of the frame with index 2, the third of the 3
        // animation frames. It runs only when the frames have a height, so a zero-height frame is
        // never indexed.
        if (framed->frameHeight() > 0)
            (void)framed->pixel(framed->width() - 1, framed->frameTop(2));
    }

    namespace fs = std::filesystem;
    const fs::path skin = fs::path(scratch) / "skin";
    fs::create_directories(skin / "stylesheets");
    fs::create_directories(skin / "pictures");
    const std::string prefix = kSkinPrefix;
    writeFile(skin / "stylesheets" / "main.txt",
              reinterpret_cast<const std::uint8_t*>(prefix.data()), prefix.size());
    writeFile(skin / "stylesheets" / "more.txt", style, styleSize);
    writeFile(skin / "pictures" / "p.png", picture, pictureSize);

    // The option is static state shared by every ManagerContainer, so its previous value is saved
    // here and set back below.
    const bool wasOn = ManagerContainer::skinFolderOption();
    ManagerContainer::setSkinFolderOption(true);
    {
        // The manager lives in its own scope so it is destroyed before the option is restored.
        ManagerContainer manager(scratch);
        manager.loadStylesheet("main.txt");
    }
    ManagerContainer::setSkinFolderOption(wasOn);
}

} // namespace VWL
