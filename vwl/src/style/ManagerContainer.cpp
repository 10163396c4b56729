/*
 * Finds and loads the toolkit's pictures, stylesheets and fonts by name, either from files in a
 * skin folder beside the program or from resources built into it. The source is chosen on the
 * first lookup, from the skin folder option and whether the folder exists, and is kept after that.
 * Decoded pictures are cached by name, and their variants by name and properties; fonts are cached
 * by description. These caches hold failures too, so a missing resource is warned about once. A
 * loaded stylesheet replaces the current style set only when it parses, and all problems go to the
 * log listeners.
 */
#include "vwl/src/style/ManagerContainer.h"

#include "gp/src/common/ProgramFile.h"
#include "gp/src/common/Resources.h"
#include "vwl/src/style/LogListeners.h"
#include "vwl/src/style/Storage.h"
#include "vwl/src/style/StyleParser2.h"

#include <atomic>
#include <new>
#include <optional>

namespace VWL {

namespace fs = std::filesystem;

namespace {

// Process-wide, and read only when a manager first decides its mode, so changing it later does not
// move a manager that has already decided.
std::atomic<bool> gSkinFolderOption{false};

// The three tables are indexed by resource kind 0 to 2. The stylesheet size limit of 0 is never
// read here, since readResource is only called for pictures and fonts.
const char* const kFolderNames[3] = {"pictures", "stylesheets", "fonts"};
// Far above any real picture or font: a larger file is refused before it is read
// (stylesheets have their parser's own limit).
constexpr std::uint64_t kMaxResourceBytes[3] = {std::uint64_t(64) << 20, 0,
                                                std::uint64_t(64) << 20};
const char* const kResourceTypes[3] = {"PICTURE", "STYLESHEET", "TTFd"};

fs::path programFolder() {
    const std::string self = GP::programFilePath();
    // An unknown program path gives an empty folder, which keeps the manager on built-in
    // resources.
    return self.empty() ? fs::path() : fs::path(self).parent_path();
}

void warn(std::u16string_view pattern, const std::string& argument) {
    notifyLogListeners(GP::formatText(pattern, {GP::fromUtf8(argument)}));
}

// A name must stay inside the skin folder: no absolute path, no "..".
bool isSafeName(const std::string& name) {
    // Leading slashes and backslashes are refused before the path is split, and a NUL byte
    // anywhere is refused too.
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return name.find('\0') == std::string::npos;
}

// Whether the real path of `path` (links resolved) lies inside the real `folder`.
bool isInside(const fs::path& path, const fs::path& folder) {
    // The path may not exist yet, so it is resolved only as far as it does exist, while the folder
    // itself must exist. Parts are compared one by one rather than as text, so /a/skinny/x is not
    // inside /a/skin. At least one part must follow the folder, so the folder itself does not
    // count as inside.
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path realFolder = fs::canonical(folder, error);
    if (error)
        return false;
    auto part = real.begin();
    for (const auto& folderPart : realFolder) {
        if (part == real.end() || *part != folderPart)
            return false;
        ++part;
    }
    return part != real.end();
}

// The bytes of a picture or font, or nothing (with one warning) when the file
// is too large or memory runs out: a skin never stops the program.
std::optional<std::vector<unsigned char>>
readResource(IStorage& stream, int kind, const char* caller, const std::string& name) {
    // The size is checked before reading, so an oversized file is never loaded: with the 64 MiB
    // limit, a 65 MiB file is refused here.
    const std::uint64_t size = stream.size();
    const std::string limit = std::to_string(kMaxResourceBytes[kind] >> 20) + " MiB";
    if (size > kMaxResourceBytes[kind]) {
        warn(GP::fromUtf8(std::string("VWL::ManagerContainer::") + caller +
                          " - refused %1%: larger than " + limit),
             name);
        return std::nullopt;
    }
    try {
        std::vector<unsigned char> bytes = stream.readAll();
        // A file that grew while it was read.
        if (bytes.size() > kMaxResourceBytes[kind]) {
            warn(GP::fromUtf8(std::string("VWL::ManagerContainer::") + caller +
                              " - refused %1%: larger than " + limit),
                 name);
            return std::nullopt;
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        warn(GP::fromUtf8(std::string("VWL::ManagerContainer::") + caller +
                          " - not enough memory for %1%"),
             name);
        return std::nullopt;
    }
}

} // namespace

void ManagerContainer::setSkinFolderOption(bool on) {
    gSkinFolderOption = on;
}
bool ManagerContainer::skinFolderOption() {
    return gSkinFolderOption;
}

ManagerContainer::ManagerContainer(fs::path folder)
    : programFolder_(folder.empty() ? programFolder() : std::move(folder)),
      styles_(std::make_shared<StyleSet>()) {}

void ManagerContainer::decideMode() {
    mode_ = kBuiltIn;
    // With the option off, or with no program folder, the built-in resources are used.
    if (!gSkinFolderOption || programFolder_.empty())
        return;
    std::error_code error;
    fs::path candidate = programFolder_ / "skin";
    if (fs::exists(candidate, error) && !fs::is_directory(candidate, error))
        // A file named "skin" beside the program (a packaged layout): look one level up.
        candidate = programFolder_.parent_path() / "skin";
    // If neither place holds a skin folder, the mode stays built-in; a folder that is found is
    // used for every later lookup.
    if (fs::is_directory(candidate, error)) {
        mode_ = kFiles;
        skinFolder_ = candidate;
    }
}

std::shared_ptr<IStorage> ManagerContainer::getResourceStream(const std::string& name, int kind) {
    if (mode_ == kUndecided)
        decideMode();
    // Kinds outside 0..2 give nothing, but the mode has still been decided first.
    if (kind < 0 || kind > 2)
        return {};
    if (mode_ == kFiles) {
        // The name's form is checked first, and then where the built path really leads, since a
        // link inside the skin folder can point out of it.
        if (!isSafeName(name)) {
            warn(u"VWL::ManagerContainer::getResourceStream - refused resource name outside the "
                 u"skin folder: %1%",
                 name);
            return {};
        }
        // Names use "/" between folders whatever the platform.
        fs::path path = skinFolder_ / kFolderNames[kind];
        for (const auto& part : fs::path(name))
            path /= part;
        // A symbolic link may lead anywhere: what counts is where the file really is.
        if (!isInside(path, skinFolder_)) {
            warn(u"VWL::ManagerContainer::getResourceStream - refused resource outside the skin "
                 u"folder: %1%",
                 path.string());
            return {};
        }
        // A missing file warns and returns empty.
        auto file = FileStorage::open(path.string());
        if (!file)
            warn(u"VWL::ManagerContainer::getResourceStream - can't find resource: %1%",
                 path.string());
        return file;
    }
    if (mode_ == kBuiltIn) {
        // Built-in lookups hand the linked data to a stream directly.
        const GP::BuiltInResource* resource = GP::findResource(kResourceTypes[kind], name);
        if (!resource) {
            warn(u"VWL::ManagerContainer::getResourceStream - can't load linked resource %1%",
                 name);
            return {};
        }
        return std::make_shared<ResourceStream>(resource->data, resource->size);
    }
    // This failure is reported only once for each manager.
    if (!reportedNoPath_) {
        reportedNoPath_ = true;
        notifyLogListeners(
            u"VWL::ManagerContainer::getResourceStream - can't determin proper resource path");
    }
    return {};
}

std::function<std::shared_ptr<const Picture>()>
ManagerContainer::doubleResolutionLoader(const std::string& name) {
    const auto dot = name.rfind('.');
    const auto slash = name.find_last_of("/\\");
    const std::string twice =
        dot == std::string::npos || (slash != std::string::npos && dot < slash)
            ? name + "@2x"
            : name.substr(0, dot) + "@2x" + name.substr(dot);
    // Most skins have none: its absence is no fault.
    if (!hasResource(twice, kPictures))
        return {};
    // The file is known to exist by now, so getResourceStream's missing-resource warning is not
    // given for an absent "@2x" file.
    auto stream = getResourceStream(twice, kPictures);
    if (!stream)
        return {};
    // Read now, while the manager is there; decoded when first drawn.
    auto bytes = std::make_shared<const std::vector<unsigned char>>(stream->readAll());
    // The loader shares the bytes and the name, and each call of it decodes the bytes and warns if
    // decoding fails.
    return [bytes, twice]() -> std::shared_ptr<const Picture> {
        std::string error;
        auto picture = Picture::decodePng(bytes->data(), bytes->size(), &error);
        if (!picture)
            warn(u"VWL::ManagerContainer::picture - can't decode picture %1%",
                 twice + " (" + error + ")");
        return picture;
    };
}

// Works like getResourceStream but silently: a name that would be refused, or that is missing,
// gives false without a warning.
bool ManagerContainer::hasResource(const std::string& name, int kind) {
    if (mode_ == kUndecided)
        decideMode();
    if (kind < 0 || kind > 2)
        return false;
    if (mode_ == kFiles) {
        if (!isSafeName(name))
            return false;
        fs::path path = skinFolder_ / kFolderNames[kind];
        for (const auto& part : fs::path(name))
            path /= part;
        std::error_code error;
        return fs::is_regular_file(path, error) && isInside(path, skinFolder_);
    }
    return mode_ == kBuiltIn && GP::findResource(kResourceTypes[kind], name) != nullptr;
}

std::shared_ptr<const Picture> ManagerContainer::picture(const std::string& name,
                                                         const tPictureProperties& properties) {
    // pictures_ keeps the result for each name and property set, and decodedPictures_ keeps the
    // decoded picture for each name, from which every property set is derived. Both keep empty
    // results too, so a picture that failed is neither decoded nor warned about again.
    auto key = std::make_pair(name, properties);
    auto it = pictures_.find(key);
    if (it != pictures_.end())
        return it->second;
    auto decoded = decodedPictures_.find(name);
    if (decoded == decodedPictures_.end()) {
        std::shared_ptr<Picture> picture;
        const auto cantDecode = [name](const std::string& why) {
            warn(u"VWL::ManagerContainer::picture - can't decode picture %1%",
                 name + " (" + why + ")");
        };
        std::string error;
        if (mode_ == kUndecided)
            decideMode();
        // Built-in pictures are tried only in built-in mode. Skin files go through
        // getResourceStream and through readResource with its size limit.
        if (const GP::BuiltInResource* builtIn =
                mode_ == kBuiltIn ? GP::findResource(kResourceTypes[kPictures], name) : nullptr) {
            // The program's own pictures are tested with it: only their
            // headers are read now, and what the first frame does not show is
            // not decoded before it.
            picture = Picture::decodePngWhenUsed(builtIn->data, builtIn->size, &error, cantDecode);
            ++pictureDecodes_;
        } else if (auto stream = getResourceStream(name, kPictures)) {
            if (auto bytes = readResource(*stream, kPictures, "picture", name)) {
                try {
                    picture = Picture::decodePng(bytes->data(), bytes->size(), &error);
                } catch (const std::bad_alloc&) {
                    error = "not enough memory";
                }
                ++pictureDecodes_;
            }
        }
        // No picture with an empty error means the lookup or the read already warned, so no second
        // warning is given.
        if (!picture && !error.empty())
            cantDecode(error);
        // At a device scale of 1.5 or more, the picture gets a loader for its "@2x" version.
        if (picture && deviceScale_ >= 1.5)
            picture->setDoubleResolutionLoader(doubleResolutionLoader(name));
        decoded = decodedPictures_.emplace(name, std::move(picture)).first;
    }
    std::shared_ptr<const Picture> result =
        decoded->second ? decoded->second->withProperties(properties) : nullptr;
    pictures_.emplace(key, result);
    return result;
}

std::shared_ptr<const Font> ManagerContainer::font(const tFontDescription& description) {
    auto it = fonts_.find(description);
    if (it != fonts_.end())
        return it->second;
    std::shared_ptr<Font> loaded;
    std::string error;
    // An empty name means a resource number, which is looked up among the built-in fonts whatever
    // the mode.
    if (description.name.empty()) {
        // By number: always one of the program's own fonts.
        if (const GP::BuiltInResource* r =
                GP::findResource(kResourceTypes[kFonts], description.resourceId))
            loaded = Font::load(r->data, r->size, description, &error);
        else
            error = "no built-in font number " + std::to_string(description.resourceId);
    } else if (auto stream = getResourceStream(description.name, kFonts)) {
        if (auto read = readResource(*stream, kFonts, "font", description.name)) {
            auto bytes = std::make_shared<const std::vector<unsigned char>>(std::move(*read));
            loaded = Font::load(bytes, description, &error);
        }
    }
    // Fonts are labelled by name, or by "#" and the number, so font 3 appears as "#3".
    if (!loaded && !error.empty())
        warn(u"VWL::ManagerContainer::font - can't load font %1%",
             (description.name.empty() ? "#" + std::to_string(description.resourceId)
                                       : description.name) +
                 " (" + error + ")");
    // A failed load is cached as empty and is not retried.
    fonts_.emplace(description, loaded);
    return loaded;
}

bool ManagerContainer::loadStylesheet(const std::string& name) {
    auto stream = getResourceStream(name, kStylesheets);
    if (!stream)
        return false;
    StyleParser2 parser(this);
    // On a failed read or parse, the current style set stays in place.
    if (!parser.parseStream(*stream, name))
        return false;
    // The new set is built completely, with this manager passed to it, before it replaces the
    // current one.
    auto styles = std::make_shared<StyleSet>();
    styles->setRules(parser.takeStyles(), this);
    styles_ = std::move(styles);
    return true;
}

} // namespace VWL
