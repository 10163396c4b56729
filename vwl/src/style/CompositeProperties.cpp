/*
 * Reads the written declarations of a style rule and adds composite ones built from them. Picture
 * and dye-mask references are loaded through the resources with shared stretch borders. Font
 * settings become a loaded font, and separate x and y offsets become points. append makes each
 * derived value replace any declaration of the same name, so later lookups with find see the
 * derived one. Pictures and fonts need resources, while displacements are derived either way.
 */
#include "vwl/src/style/CompositeProperties.h"

#include "vwl/src/style/StyleResources.h"

#include <algorithm>
#include <optional>

namespace VWL {

namespace {

struct tNames {
    Name image{"image"}, picture{"picture"}, dyeMask{"dye-mask"},
        dyeMaskPicture{"dye-mask-picture"}, animations{"animations"},
        dyeMaskAnimations{"dye-mask-animations"}, fixed{"fixed"}, fixedTop{"fixed-top"},
        fixedBottom{"fixed-bottom"}, fixedLeft{"fixed-left"}, fixedRight{"fixed-right"},
        relativeLeft{"relative-left"}, relativeTop{"relative-top"},
        foregroundRelativeLeft{"foreground-relative-left"},
        foregroundRelativeTop{"foreground-relative-top"},
        pictureDisplacement{"picture-displacement"}, textDisplacement{"text-displacement"},
        fontName{"font-name"}, fontFamily{"font-family"}, fontResid{"font-resid"},
        fontSize{"font-size"}, fontStyle{"font-style"}, font{"font"};
};
// The names are built once, on first use, and shared by every call.
const tNames& names() {
    static const tNames n;
    return n;
}

// The last declaration of a name in the rule wins, as a later line would.
const tPropertyValue* find(const tStyle& rule, Name name) {
    const tPropertyValue* found = nullptr;
    for (const tDeclaration& d : rule.declarations)
        if (d.name == name)
            found = &d.value;
    return found;
}

// Plain numbers and pixel values; anything else is not a setting.
std::optional<int> number(const tStyle& rule, Name name) {
    // A number with any other unit, or a value that is not a number, gives no setting.
    const tPropertyValue* v = find(rule, name);
    if (!v || !v->isNumber() || (v->unit != Property::None && v->unit != Property::Pixels))
        return std::nullopt;
    return v->toInt();
}

// A count of frames is a plain number: "3px" frames means nothing.
std::optional<int> plainNumber(const tStyle& rule, Name name) {
    // The unit is checked here because number alone would also accept pixel values.
    const tPropertyValue* v = find(rule, name);
    if (!v || v->unit != Property::None)
        return std::nullopt;
    return number(rule, name);
}

int fontStyleBits(const std::string& word) {
    // The whole text must be one of the three words. Any other text, including a combination of
    // words, gives no style bits.
    if (word == "bold")
        return tFontDescription::Bold;
    if (word == "italic")
        return tFontDescription::Italic;
    if (word == "underline")
        return tFontDescription::Underline;
    return 0;
}

void append(tStyle& rule, Name name, tPropertyValue value) {
    // A written declaration of a derived name would shadow the derived one.
    rule.declarations.erase(std::remove_if(rule.declarations.begin(), rule.declarations.end(),
                                           [&](const tDeclaration& d) { return d.name == name; }),
                            rule.declarations.end());
    // Every earlier declaration of the name has been removed, so this is the only one find can
    // return.
    rule.declarations.push_back({name, std::move(value)});
}

std::optional<tPoint> displacement(const tStyle& rule, Name x, Name y) {
    // Either offset alone is enough, and the missing axis becomes 0: relative-left of 5 on its own
    // gives the point (5, 0).
    auto dx = number(rule, x), dy = number(rule, y);
    if (!dx && !dy)
        return std::nullopt;
    return tPoint{dx.value_or(0), dy.value_or(0)};
}

} // namespace

void deriveCompositeProperties(tStyle& rule, IStyleResources* resources) {
    const tNames& n = names();

    // Settings shared by the picture and the dye mask.
    tPictureProperties shared;
    // "fixed" sets all four borders first, and the side-specific names override it whatever their
    // written order. With fixed 4 and fixed-top 10, the top is 10 and the other sides 4. Any
    // border setting also makes its direction resizable.
    if (auto fixed = number(rule, n.fixed)) {
        shared.fixedTop = shared.fixedBottom = shared.fixedLeft = shared.fixedRight = *fixed;
        shared.resizableHorizontally = shared.resizableVertically = true;
    }
    if (auto v = number(rule, n.fixedTop))
        shared.fixedTop = *v, shared.resizableVertically = true;
    if (auto v = number(rule, n.fixedBottom))
        shared.fixedBottom = *v, shared.resizableVertically = true;
    if (auto v = number(rule, n.fixedLeft))
        shared.fixedLeft = *v, shared.resizableHorizontally = true;
    if (auto v = number(rule, n.fixedRight))
        shared.fixedRight = *v, shared.resizableHorizontally = true;

    if (resources) {
        // The written name is tried first and the alias second, each only if it holds a url; an
        // empty url gives no picture. The frame count is used only when it is a plain number above
        // 0.
        auto derivePicture = [&](Name written, Name alias, Name frames, Name derived) {
            const tPropertyValue* reference = find(rule, written);
            if (!reference || reference->unit != Property::UrlKind)
                reference = find(rule, alias);
            if (!reference || reference->unit != Property::UrlKind || reference->toText().empty())
                return;
            tPictureProperties properties = shared;
            if (auto v = plainNumber(rule, frames); v && *v > 0)
                properties.animations = *v;
            // A picture the resources can't supply adds nothing and leaves the written
            // declarations as they were.
            if (auto picture = resources->picture(reference->toText(), properties)) {
                tPropertyValue value;
                value.value = picture;
                value.unit = Property::PictureKind;
                append(rule, derived, std::move(value));
            }
        };
        // The image reference may also be written under the derived name itself; append then
        // replaces that url declaration with the loaded picture.
        derivePicture(n.image, n.picture, n.animations, n.picture);
        derivePicture(n.dyeMask, n.dyeMaskPicture, n.dyeMaskAnimations, n.dyeMaskPicture);

        tFontDescription font;
        // font-name is preferred to font-family, and a font by name is preferred to font-resid. A
        // font-name that is present but empty hides font-family and falls back to the resource
        // number.
        const tPropertyValue* name = find(rule, n.fontName);
        if (!name)
            name = find(rule, n.fontFamily);
        bool haveFont = false;
        if (name && !name->toText().empty()) {
            font.name = name->toText();
            haveFont = true;
        } else if (auto id = number(rule, n.fontResid)) {
            font.resourceId = *id;
            haveFont = true;
        }
        // Size and style are used only once a font has been named or numbered.
        if (haveFont) {
            if (auto size = number(rule, n.fontSize))
                font.size = *size;
            if (const tPropertyValue* style = find(rule, n.fontStyle))
                font.style = fontStyleBits(style->toText());
            if (auto loaded = resources->font(font)) {
                tPropertyValue value;
                value.value = loaded;
                value.unit = Property::FontKind;
                append(rule, n.font, std::move(value));
            }
        }
    }

    // The displacements need no resources, so they are derived even when pictures and fonts are
    // not.
    for (auto [x, y, derived] :
         {std::tuple{n.relativeLeft, n.relativeTop, n.pictureDisplacement},
          std::tuple{n.foregroundRelativeLeft, n.foregroundRelativeTop, n.textDisplacement}})
        if (auto point = displacement(rule, x, y)) {
            tPropertyValue value;
            value.value = *point;
            value.unit = Property::PointKind;
            append(rule, derived, std::move(value));
        }
}

} // namespace VWL
