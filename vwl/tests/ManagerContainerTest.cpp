/*
 * Tests ManagerContainer. It finds resources among the built-in set or, when the skin-folder
 * option is on and a skin folder exists, below dir_/skin/<kind>/. It decodes and caches pictures
 * and fonts, and loads stylesheets whose pictures, fonts and imports it fetches the same way. Each
 * test writes the skin files it needs into a fresh temporary folder, then checks the mode, the
 * bytes served, the caching and the exact log lines. Failures return null or false and log one
 * line each.
 */
#include "vwl/src/style/ManagerContainer.h"

#include "FakeElement.h"
#include "ParserFixture.h"
#include "vwl/src/style/Storage.h"
#include "vwl/src/style/StyleDump.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace VWL {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::LogCapture;
namespace fs = std::filesystem;

// Reads a resource stream to its end and returns its bytes as text.
std::string readText(IStorage& stream) {
    auto bytes = stream.readAll();
    return std::string(bytes.begin(), bytes.end());
}

// Reads a whole file as bytes, to compare what the manager serves with the file on disk.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ManagerContainerTest : public ::testing::Test {
protected:
    // Each test gets its own empty folder named after it and switches the skin-folder option on.
    // The option is set on the class, not on a manager, so TearDown switches it off again before
    // the next test.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vwl-skin-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ManagerContainer::setSkinFolderOption(true);
    }
    void TearDown() override {
        ManagerContainer::setSkinFolderOption(false);
        fs::remove_all(dir_);
    }
    // Writes bytes below dir_, creating the folders on the way.
    void write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << bytes;
    }
    fs::path dir_;
};

TEST_F(ManagerContainerTest, WithoutASkinFolderOpensBuiltInResourcesIgnoringCase) {
    LogCapture log;
    // dir_ holds no skin folder, so the manager serves built-in resources.
    ManagerContainer manager(dir_);
    auto stream = manager.getResourceStream("Busywheel.png", ManagerContainer::kPictures);
    ASSERT_TRUE(stream);
    EXPECT_EQ(manager.mode(), ManagerContainer::kBuiltIn);
    EXPECT_EQ(stream->readAll(),
              fileBytes(TestSupport::sourceFile("vwl/tests/data/pictures/wheel.png")));
    // Built-in lookup is made per kind: the font is found as a font but not as a picture, and the
    // failed lookup logs one line.
    EXPECT_TRUE(manager.getResourceStream("raldo.ttf", ManagerContainer::kFonts));
    EXPECT_FALSE(manager.getResourceStream("raldo.ttf", ManagerContainer::kPictures));
    EXPECT_THAT(
        log.messages,
        ElementsAre(
            "VWL::ManagerContainer::getResourceStream - can't load linked resource raldo.ttf"));
}

TEST_F(ManagerContainerTest, TheSkinOptionOffKeepsBuiltInResources) {
    write("skin/pictures/Busywheel.png", "loose");
    // Switching the option off keeps the manager in built-in mode, even though skin/pictures holds
    // the name.
    ManagerContainer::setSkinFolderOption(false);
    ManagerContainer manager(dir_);
    ASSERT_TRUE(manager.getResourceStream("Busywheel.png", ManagerContainer::kPictures));
    EXPECT_EQ(manager.mode(), ManagerContainer::kBuiltIn);
}

TEST_F(ManagerContainerTest, ASkinFolderServesFilesBelowItsKindFolder) {
    write("skin/pictures/device/TN49.png", "picture bytes");
    write("skin/stylesheets/Main.txt", "A { w: 1; }");
    LogCapture log;
    ManagerContainer manager(dir_);
    // A name may hold sub-folders below its kind folder: device/TN49.png is read from
    // skin/pictures/device.
    auto stream = manager.getResourceStream("device/TN49.png", ManagerContainer::kPictures);
    ASSERT_TRUE(stream);
    EXPECT_EQ(manager.mode(), ManagerContainer::kFiles);
    EXPECT_EQ(readText(*stream), "picture bytes");
    EXPECT_EQ(stream->size(), 13u);
    // In file mode the built-in set is not consulted. A name missing from the skin fails, and the
    // log gives the full path tried.
    EXPECT_FALSE(manager.getResourceStream("Busywheel.png", ManagerContainer::kPictures));
    EXPECT_THAT(log.messages,
                ElementsAre("VWL::ManagerContainer::getResourceStream - can't find resource: " +
                            (dir_ / "skin/pictures/Busywheel.png").string()));
}

TEST_F(ManagerContainerTest, NamesThatLeaveTheSkinFolderAreRefusedAndLogged) {
    write("skin/pictures/a.png", "a");
    write("secret.txt", "secret");
    LogCapture log;
    ManagerContainer manager(dir_);
    // Parent steps that climb out, an absolute path, a bare ".." and an empty name are each
    // refused with exactly one log line, although secret.txt exists just above the skin.
    for (const char* name :
         {"../../secret.txt", "sub/../../../secret.txt", "/etc/passwd", "..", ""}) {
        log.messages.clear();
        EXPECT_FALSE(manager.getResourceStream(name, ManagerContainer::kPictures)) << name;
        ASSERT_EQ(log.messages.size(), 1u) << name;
        EXPECT_THAT(log.messages[0], ::testing::HasSubstr("refused")) << name;
    }
}

// A link in the skin folder to a file outside it (skin/stylesheets/pw.txt ->
// /etc/passwd) is refused; a link that stays inside the skin is followed.
TEST_F(ManagerContainerTest, LinksOutOfTheSkinFolderAreRefused) {
    write("secret.txt", "secret");
    write("skin/pictures/real.png", "inside");
    fs::create_directories(dir_ / "skin/stylesheets");
    // Three links: a file link from stylesheets to secret.txt outside the skin, a folder link "up"
    // from pictures back to dir_, and a link between two files inside skin/pictures.
    fs::create_symlink(dir_ / "secret.txt", dir_ / "skin/stylesheets/pw.txt");
    fs::create_directory_symlink(dir_, dir_ / "skin/pictures/up");
    fs::create_symlink(dir_ / "skin/pictures/real.png", dir_ / "skin/pictures/alias.png");
    LogCapture log;
    ManagerContainer manager(dir_);
    EXPECT_FALSE(manager.getResourceStream("pw.txt", ManagerContainer::kStylesheets));
    EXPECT_FALSE(manager.getResourceStream("up/secret.txt", ManagerContainer::kPictures));
    // Both lookups that escape the skin fail and log a line each, the first a refusal, so where a
    // name leads is judged after its links are followed.
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_THAT(log.messages[0], ::testing::HasSubstr("refused"));
    // The link that stays inside the skin is followed and serves its target's bytes.
    auto alias = manager.getResourceStream("alias.png", ManagerContainer::kPictures);
    ASSERT_TRUE(alias);
    EXPECT_EQ(readText(*alias), "inside");
}

TEST_F(ManagerContainerTest, AnUnknownModeIsReportedOnce) {
    LogCapture log;
    ManagerContainer manager(dir_);
    // 7 is none of the known modes. Each lookup fails, but the log line appears only once for both
    // calls.
    manager.setMode(7);
    EXPECT_FALSE(manager.getResourceStream("a", 0));
    EXPECT_FALSE(manager.getResourceStream("b", 1));
    EXPECT_THAT(
        log.messages,
        ElementsAre(
            "VWL::ManagerContainer::getResourceStream - can't determin proper resource path"));
}

TEST_F(ManagerContainerTest, PicturesAreDecodedOncePerName) {
    ManagerContainer manager(dir_);
    tPictureProperties twoFrames;
    twoFrames.animations = 2;
    // The built-in Busywheel.png in this test set is a 3 x 4 picture. Two animations make frames
    // of 2 rows, the second starting at row 2.
    auto first = manager.picture("Busywheel.png", twoFrames);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 3);
    EXPECT_EQ(first->height(), 4);
    EXPECT_EQ(first->frameHeight(), 2);
    EXPECT_EQ(first->frameTop(1), 2);
    EXPECT_EQ(first->pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(first->pixel(2, 3), 0x800000FFu);
    // Lookup of the built-in file ignores case, but the cache is keyed on the name as given. The
    // upper-case name is decoded once more, returns the same object when asked twice, and brings
    // the count to 2.
    EXPECT_EQ(manager.picture("BUSYWHEEL.PNG", twoFrames),
              manager.picture("BUSYWHEEL.PNG", twoFrames));
    EXPECT_EQ(manager.picture("Busywheel.png", twoFrames), first);
    EXPECT_EQ(manager.decodedPictureCount(), 2u); // the upper-case name is another key
    // Other properties for a cached name give a separate Picture with its own properties over the
    // same pixel store, so nothing is decoded again.
    tPictureProperties fixed = twoFrames;
    fixed.fixedLeft = 1;
    auto other = manager.picture("Busywheel.png", fixed);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->properties().fixedLeft, 1);
    EXPECT_EQ(first->properties().fixedLeft, 0);
    // Other properties, the same pixels.
    EXPECT_EQ(manager.decodedPictureCount(), 2u);
    EXPECT_EQ(&other->pixels(), &first->pixels());
}

// A skin's NAME@2x.png comes along at high scales; without one the picture
// is used scaled, and its absence is no fault.
TEST_F(ManagerContainerTest, DoubleResolutionPicturesComeAlongFromOneAndAHalf) {
    const auto bytes = [](const char* file) {
        auto b = fileBytes(TestSupport::sourceFile(std::string("vwl/tests/data/pictures/") + file));
        return std::string(b.begin(), b.end());
    };
    // a.png has an @2x file, taken from button.png; b.png has none.
    write("skin/pictures/a.png", bytes("wheel.png"));
    write("skin/pictures/a@2x.png", bytes("button.png"));
    write("skin/pictures/b.png", bytes("wheel.png"));
    LogCapture log;
    // At the default scale the @2x file is not read: one picture is decoded and none is attached.
    ManagerContainer atOne(dir_);
    auto single = atOne.picture("a.png", {});
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->doubleResolution());
    EXPECT_EQ(atOne.decodedPictureCount(), 1u);

    ManagerContainer atTwo(dir_);
    // At scale 2, a.png comes with the 2-pixel-wide drawing from its @2x file. b.png has none, so
    // atScale(2) enlarges its 3-pixel width to 6, and nothing is logged for the missing file.
    atTwo.setDeviceScale(2);
    auto a = atTwo.picture("a.png", {});
    ASSERT_TRUE(a && a->doubleResolution());
    EXPECT_EQ(a->doubleResolution()->width(), 2);
    auto b = atTwo.picture("b.png", {});
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->doubleResolution());
    EXPECT_EQ(b->atScale(2).width(), 6);
    EXPECT_THAT(log.messages, IsEmpty());
}

TEST_F(ManagerContainerTest, CorruptOrTruncatedPicturesAreLoggedAndAbsent) {
    std::vector<unsigned char> png =
        fileBytes(TestSupport::sourceFile("vwl/tests/data/pictures/wheel.png"));
    std::string good(png.begin(), png.end());
    // Four broken files: one with its last 20 bytes cut off, one with the byte at offset 40
    // flipped by 0x55, one of plain text, and one empty.
    std::string flipped = good;
    flipped[40] = static_cast<char>(flipped[40] ^ 0x55); // inside the compressed pixels
    write("skin/pictures/truncated.png", good.substr(0, good.size() - 20));
    write("skin/pictures/flipped.png", flipped);
    write("skin/pictures/text.png", "not a picture at all");
    write("skin/pictures/empty.png", "");
    write("skin/pictures/good.png", good);
    LogCapture log;
    ManagerContainer manager(dir_);
    // Each broken file fails with exactly one log line that names it, and a good picture still
    // decodes afterwards.
    for (const char* name : {"truncated.png", "flipped.png", "text.png", "empty.png"}) {
        log.messages.clear();
        EXPECT_FALSE(manager.picture(name, {})) << name;
        ASSERT_EQ(log.messages.size(), 1u) << name;
        EXPECT_THAT(
            log.messages[0],
            ::testing::StartsWith(
                std::string("VWL::ManagerContainer::picture - can't decode picture ") + name));
    }
    EXPECT_TRUE(manager.picture("good.png", {}));
}

// A sparse file of a terabyte, a good picture and font at its start: refused by
// its size before a byte is read, with one warning, and the program goes on.
TEST_F(ManagerContainerTest, AHugeSkinFileIsRefusedBeforeItIsRead) {
    const std::vector<unsigned char> png =
        fileBytes(TestSupport::sourceFile("vwl/tests/data/pictures/wheel.png"));
    write("skin/pictures/huge.png", std::string(png.begin(), png.end()));
    write("skin/fonts/huge.ttf", "");
    // resize_file grows both files to 2^40 bytes without writing the new bytes, and the picture's
    // valid bytes stay at its start.
    fs::resize_file(dir_ / "skin/pictures/huge.png", std::uintmax_t(1) << 40);
    fs::resize_file(dir_ / "skin/fonts/huge.ttf", std::uintmax_t(1) << 40);
    write("skin/pictures/good.png", std::string(png.begin(), png.end()));
    LogCapture log;
    ManagerContainer manager(dir_);
    EXPECT_FALSE(manager.picture("huge.png", {}));
    // Both refusals log the 64 MiB limit, and nothing is added to the picture cache.
    EXPECT_FALSE(manager.font({"huge.ttf", -1, 12, 0}));
    EXPECT_THAT(log.messages,
                ElementsAre("VWL::ManagerContainer::picture - refused huge.png: larger than 64 MiB",
                            "VWL::ManagerContainer::font - refused huge.ttf: larger than 64 MiB"));
    EXPECT_EQ(manager.decodedPictureCount(), 0u);
    EXPECT_TRUE(manager.picture("good.png", {}));
}

TEST_F(ManagerContainerTest, FontsByNameAndByNumberAreCached) {
    ManagerContainer manager(dir_);
    // Fonts are asked for by file name with number -1, or by number with an empty name.
    tFontDescription byName{"raldo.ttf", -1, 13, 0};
    auto font = manager.font(byName);
    ASSERT_TRUE(font);
    EXPECT_GT(font->glyphCount(), 10);
    EXPECT_GT(font->ascender(), 0);
    // The same description returns the same cached font object.
    EXPECT_EQ(manager.font(byName), font);
    auto numbered = manager.font({"", 1, 12, 0});
    ASSERT_TRUE(numbered);
    EXPECT_NE(numbered, font);
    LogCapture log;
    EXPECT_FALSE(manager.font({"nothing.ttf", -1, 12, 0}));
    // Number 9 finds no font. That and the missing name each log one line.
    EXPECT_FALSE(manager.font({"", 9, 12, 0}));
    EXPECT_EQ(log.messages.size(), 2u); // the missing resource, and the missing number
}

TEST_F(ManagerContainerTest, LoadsTheUpdaterStylesheetWithItsPicturesAndFonts) {
    LogCapture log;
    ManagerContainer manager(dir_);
    // Loading resolves the stylesheet's pictures and fonts through this manager, so the resolved
    // values are already pictures and fonts.
    ASSERT_TRUE(manager.loadStylesheet("FirmwareUpdaterStyles.txt"));
    TestSupport::FakeElement wheel("Bar", "", "FirmwareUpdaterSpinningProgressWheel");
    const tPropertyValue* picture = manager.styles().resolve(wheel, Name("picture"));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->toPicture());
    EXPECT_EQ(picture->toPicture()->frameCount(), 12);
    TestSupport::FakeElement headline("Label", "", "FirmwareUpdaterTitlePanelHeadline");
    const tPropertyValue* font = manager.styles().resolve(headline, Name("font"));
    ASSERT_TRUE(font && font->toFont());
    EXPECT_EQ(font->toFont()->description().size, 13);
    // This test's resource set holds only two pictures; the others are reported missing.
    EXPECT_THAT(log.messages,
                ::testing::Contains("VWL::ManagerContainer::getResourceStream - can't load linked "
                                    "resource Bg_Header_FU.png"));
}

TEST_F(ManagerContainerTest, AFailedLoadKeepsThePreviousStyles) {
    write("skin/stylesheets/good.txt", "Label { w: 1; }");
    // A UTF-16 little-endian byte order mark followed by "L" and a NUL. The length 4 is given
    // because the NUL would otherwise end the string.
    write("skin/stylesheets/utf16.txt", std::string("\xFF\xFE"
                                                    "L\0",
                                                    4));
    ManagerContainer manager(dir_);
    TestSupport::FakeElement label("Label");
    ASSERT_TRUE(manager.loadStylesheet("good.txt"));
    // sharedStyles returns the style set in force. The failed loads must leave that same object in
    // place, so the old rules go on resolving.
    auto before = manager.sharedStyles();
    LogCapture log;
    EXPECT_FALSE(manager.loadStylesheet("utf16.txt"));
    EXPECT_FALSE(manager.loadStylesheet("missing.txt"));
    EXPECT_EQ(manager.sharedStyles(), before);
    EXPECT_EQ(valueText(*manager.styles().resolve(label, Name("w"))), "1 none");
    EXPECT_THAT(log.messages,
                ElementsAre("Stylesheet error: utf16.txt:0 - Unsupported buffer encoding",
                            "VWL::ManagerContainer::getResourceStream - can't find resource: " +
                                (dir_ / "skin/stylesheets/missing.txt").string()));
}

TEST_F(ManagerContainerTest, AMissingBuiltInStylesheetIsLogged) {
    LogCapture log;
    ManagerContainer manager(dir_);
    EXPECT_FALSE(manager.loadStylesheet("Nope.txt"));
    EXPECT_THAT(
        log.messages,
        ElementsAre(
            "VWL::ManagerContainer::getResourceStream - can't load linked resource Nope.txt"));
    // Even with no stylesheet loaded, the styles resolve a Bar's background-color to #FF202020.
    TestSupport::FakeElement bar("Bar");
    EXPECT_EQ(valueText(*manager.styles().resolve(bar, Name("background-color"))),
              "#FF202020 color");
}

TEST_F(ManagerContainerTest, ImportsOfASkinStylesheetGoThroughTheManager) {
    // The import path is taken below the stylesheets folder, and a variable defined in the
    // imported file is usable in the file that imports it.
    write("skin/stylesheets/main.txt", "@import \"parts/colors.txt\";\nLabel { c: $c; }\n");
    write("skin/stylesheets/parts/colors.txt", "@define $c #010203;\n");
    ManagerContainer manager(dir_);
    ASSERT_TRUE(manager.loadStylesheet("main.txt"));
    TestSupport::FakeElement label("Label");
    EXPECT_EQ(valueText(*manager.styles().resolve(label, Name("c"))), "#FF010203 color");
}

// Imports through the manager open the name as written, below the skin's
// stylesheet folder, while their resolved path grows with each level: a
// stylesheet in a sub-folder that imports itself by that name is known as the
// same file and read once.
TEST_F(ManagerContainerTest, ImportsNestedWithoutEndAreCutOff) {
    // d/x.txt imports "d/x.txt" again. Opened as written, that is the same file, but its resolved
    // name grows to d/d/x.txt.
    write("skin/stylesheets/d/x.txt", "@import \"d/x.txt\";\nX { w: 1; }\n");
    write("skin/stylesheets/main.txt", "@import \"d/x.txt\";\nLabel { w: 2; }\n");
    LogCapture log;
    ManagerContainer manager(dir_);
    EXPECT_TRUE(manager.loadStylesheet("main.txt"));
    TestSupport::FakeElement label("Label"), x("X");
    EXPECT_EQ(valueText(*manager.styles().resolve(label, Name("w"))), "2 none");
    EXPECT_EQ(valueText(*manager.styles().resolve(x, Name("w"))), "1 none");
    // Exactly one message reports the recursive import and cuts it off, and the rules of both
    // files still apply.
    ASSERT_FALSE(log.messages.empty());
    EXPECT_THAT(log.messages[0], ::testing::HasSubstr("recursive import of stylesheet d/d/x.txt"));
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(ManagerContainerTest, CompositePropertiesAreDerivedPerRule) {
    std::vector<unsigned char> png =
        fileBytes(TestSupport::sourceFile("vwl/tests/data/pictures/wheel.png"));
    write("skin/pictures/p.png", std::string(png.begin(), png.end()));
    // Four rules: A sets two fixed borders and a picture offset, B the fixed shorthand and a text
    // offset, C an empty image with a dye mask, and D a frame count written with a unit.
    write("skin/stylesheets/s.txt",
          "A { image: url(\"p.png\"); animations: 2; fixed-left: 1px; fixed-top: 1; relative-left: "
          "3; }\n"
          "B { image: url(\"p.png\"); fixed: 2; foreground-relative-top: -4px; }\n"
          "C { image: url(\"\"); dye-mask: url('p.png'); dye-mask-animations: 4; }\n"
          "D { image: url(\"p.png\"); animations: 3px; }\n");
    ManagerContainer manager(dir_);
    ASSERT_TRUE(manager.loadStylesheet("s.txt"));
    TestSupport::FakeElement a("A"), b("B"), c("C"), d("D");
    const StyleSet& s = manager.styles();
    auto pa = s.resolve(a, Name("picture"))->toPicture();
    EXPECT_EQ(pa->frameCount(), 2);
    // With fixed-left and fixed-top set, the picture is resizable both ways. relative-left 3
    // becomes picture-displacement 3,0, and A has no text-displacement.
    EXPECT_EQ(pa->properties().fixedLeft, 1);
    EXPECT_EQ(pa->properties().fixedTop, 1);
    EXPECT_TRUE(pa->properties().resizableHorizontally);
    EXPECT_TRUE(pa->properties().resizableVertically);
    EXPECT_EQ(s.resolve(a, Name("picture-displacement"))->toPoint(), (tPoint{3, 0}));
    EXPECT_EQ(s.resolve(a, Name("text-displacement")), nullptr);
    auto pb = s.resolve(b, Name("picture"))->toPicture();
    // The fixed shorthand reaches fixedBottom. foreground-relative-top -4px becomes
    // text-displacement 0,-4, with the px unit accepted.
    EXPECT_EQ(pb->properties().fixedBottom, 2);
    EXPECT_EQ(s.resolve(b, Name("text-displacement"))->toPoint(), (tPoint{0, -4}));
    // An empty url gives no picture, while the dye mask is built from p.png with its own four
    // frames.
    EXPECT_EQ(s.resolve(c, Name("picture")), nullptr);
    EXPECT_EQ(s.resolve(c, Name("dye-mask-picture"))->toPicture()->frameCount(), 4);
    // A frame count takes a plain number only; pixels are no count.
    EXPECT_EQ(s.resolve(d, Name("picture"))->toPicture()->frameCount(), 1);
}

} // namespace
} // namespace VWL
