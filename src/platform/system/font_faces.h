#pragma once

#include <QString>
#include <span>
#include <string_view>

namespace pordex::sys {

// A face the windows and forms were designed with, and the installed metric-compatible face that
// stands in for it. Windows and printed pages use the same list, so a form looks on paper as it
// looks on screen.
struct FontStandIn {
    std::string_view face;
    std::string_view family;
};

std::span<const FontStandIn> fontStandIns();

// The installed family for a face (matched ignoring case, as font names are); a face not in the
// list is returned as it is and left to the font matcher.
QString installedFontFamily(std::string_view face);

}  // namespace pordex::sys
