#include "platform/system/font_faces.h"

#include "platform/system/qt_text.h"

namespace pordex::sys {

std::span<const FontStandIn> fontStandIns() {
    // Liberation's faces have the widths of Arial, Times New Roman and Courier New, so text fills
    // the boxes it was laid out for; the old bitmap faces take the nearest of the three.
    static constexpr FontStandIn table[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"},
        {"Courier", "Liberation Mono"},       {"Courier New", "Liberation Mono"},
        {"MS Serif", "Liberation Serif"},     {"Times New Roman", "Liberation Serif"},
    };
    return table;
}

QString installedFontFamily(std::string_view face) {
    const QString wanted = qs(face);
    for (const FontStandIn& s : fontStandIns())
        if (qs(s.face).compare(wanted, Qt::CaseInsensitive) == 0) return qs(s.family);
    return wanted;
}

}  // namespace pordex::sys
