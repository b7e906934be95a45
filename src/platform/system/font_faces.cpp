#include "platform/system/font_faces.h"

#include "platform/system/qt_text.h"

namespace pordex::sys {

std::span<const FontStandIn> fontStandIns() {
    // Liberation's faces keep the widths of the Windows faces, so text fills the boxes it was
    // laid out for.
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
