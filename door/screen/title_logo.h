#pragma once
// The block-letter banner of the product name, over the built-in enter screen and help page.

// Rows 2 to 5 from column 3: the banner in the title style's first two colours with a dark grey
// shadow; then the tagline swept over row 6 from column 23, one blank after each letter.
#include "door/config/settings.h"

void DrawTitleLogo(const Settings& settings);
