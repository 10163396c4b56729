#pragma once

#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/Picture.h"
#include "vwl/src/style/StyleResources.h"
#include "vwl/src/style/StyleSet.h"
#include "vwl/src/style/StylesheetSource.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace VWL {

class IStorage;

// Opens pictures, fonts and stylesheets, either from the program's built-in
// resources or from a "skin" folder beside the program, and keeps the caches
// of decoded pictures, loaded fonts and the current styles.
class ManagerContainer : public IStyleResources, public IStylesheetSource {
public:
    enum eKind { kPictures = 0, kStylesheets = 1, kFonts = 2 };
    enum eMode { kUndecided = 0, kBuiltIn = 1, kFiles = 2 };

    // The library's skin-folder option; start-up switches it on.
    static void setSkinFolderOption(bool on);
    static bool skinFolderOption();

    // programFolder: where to look for "skin"; empty means the running program's folder.
    explicit ManagerContainer(std::filesystem::path programFolder = {});

    int mode() const { return mode_; }
    // For tests of the undecided and unknown modes.
    void setMode(int mode) { mode_ = mode; }
    const std::filesystem::path& skinFolder() const { return skinFolder_; }

    std::shared_ptr<IStorage> getResourceStream(const std::string& name, int kind);
    // Whether getResourceStream would find the resource; logs nothing.
    bool hasResource(const std::string& name, int kind);

    // The scale the windows draw at (device pixels per unit). From 1.5 on, a
    // picture NAME.png loaded afterwards brings its NAME@2x.png along when
    // the same source (built in, or the skin) has one, decoded when first drawn.
    void setDeviceScale(double scale) { deviceScale_ = scale; }
    double deviceScale() const { return deviceScale_; }
    std::shared_ptr<IStorage> openStylesheet(const std::string& name) override {
        return getResourceStream(name, kStylesheets);
    }

    std::shared_ptr<const Picture> picture(const std::string& name,
                                           const tPictureProperties& properties) override;
    std::shared_ptr<const Font> font(const tFontDescription& description) override;
    std::size_t decodedPictureCount() const { return pictureDecodes_; }

    // Parses and compiles the named stylesheet; on failure the previous styles stay.
    bool loadStylesheet(const std::string& name);
    const StyleSet& styles() const { return *styles_; }
    std::shared_ptr<const StyleSet> sharedStyles() const { return styles_; }

private:
    void decideMode();
    // What decodes NAME@2x.EXT of a picture NAME.EXT; empty when there is none.
    std::function<std::shared_ptr<const Picture>()> doubleResolutionLoader(const std::string& name);

    int mode_ = kUndecided;
    std::filesystem::path programFolder_;
    std::filesystem::path skinFolder_;
    bool reportedNoPath_ = false;
    double deviceScale_ = 1;
    std::map<std::pair<std::string, tPictureProperties>, std::shared_ptr<const Picture>> pictures_;
    std::map<tFontDescription, std::shared_ptr<const Font>> fonts_;
    std::size_t pictureDecodes_ = 0;
    // Decoded once per name; each set of properties shares those pixels.
    std::map<std::string, std::shared_ptr<const Picture>> decodedPictures_;
    std::shared_ptr<StyleSet> styles_;
};

} // namespace VWL
