#pragma once

#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/Picture.h"

#include <memory>
#include <string>

namespace VWL {

// Where compiled stylesheets get their pictures and fonts (the resource manager).
class IStyleResources {
public:
    virtual ~IStyleResources() = default;
    virtual std::shared_ptr<const Picture> picture(const std::string& name,
                                                   const tPictureProperties& properties) = 0;
    virtual std::shared_ptr<const Font> font(const tFontDescription& description) = 0;
};

} // namespace VWL
