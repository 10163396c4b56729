#pragma once

#include "vwl/src/style/StyleRecords.h"

namespace VWL {

class IStyleResources;

// Appends the derived "picture", "dye-mask-picture", "picture-displacement",
// "text-displacement" and "font" declarations to a rule, so that they compete
// like written ones. Without resources, pictures and fonts are not derived.
void deriveCompositeProperties(tStyle& rule, IStyleResources* resources);

} // namespace VWL
