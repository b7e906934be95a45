#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <set>
#include <string>

#include "data/file_layouts.h"
#include "orders/ui/update_rew_layout.h"
#include "orders/update_rew_controls.h"
#include "platform/system/qt_text.h"

namespace pordex {
namespace {

const files::FieldDesc* rewField(std::string_view use) {
    if (!use.starts_with("REW:")) return nullptr;
    for (const auto& f : rewFile().fields)
        if (f.name == use.substr(4)) return &f;
    return nullptr;
}

TEST(UpdateRewLayout, NinetySevenControlsWithUniqueNamesInTheirPlaces) {
    const auto controls = updateRewControls();
    ASSERT_EQ(controls.size(), 97u);
    std::set<std::string_view> names;
    for (const auto& c : controls) {
        if (!c.name.empty()) {
            EXPECT_TRUE(names.insert(c.name).second) << c.name;
        }
    }
    // The numbers the form's code refers to.
    EXPECT_EQ(controls[3 - 1].name, rew_form::kRememberPayer);
    EXPECT_EQ(controls[17 - 1].name, rew_form::kCalculator);
    EXPECT_EQ(controls[67 - 1].name, rew_form::kMessage);
    EXPECT_EQ(controls[84 - 1].name, rew_form::D_DOK);
    EXPECT_EQ(controls[90 - 1].name, "?OK");
    EXPECT_TRUE(controls[90 - 1].hidden);
    EXPECT_EQ(controls[92 - 1].text, "Готово???");
    EXPECT_EQ(controls[94 - 1].name, rew_form::UIN);
    EXPECT_EQ(controls[94 - 1].tooltip.back(), "0, если УИН нет");
    EXPECT_EQ(controls[96 - 1].name, rew_form::NAZ_PL);
    EXPECT_EQ(controls[97 - 1].text, "ЕНП");
}

// A text picture wider or narrower than its field is a transcription fault.
TEST(UpdateRewLayout, EveryDataControlIsBoundToAFieldOfItsWidth) {
    for (const auto& c : updateRewControls()) {
        if (c.use.empty() || c.use == "MES_REW") continue;
        const files::FieldDesc* f = rewField(c.use);
        ASSERT_NE(f, nullptr) << c.name;
        if (c.picture.starts_with("s")) {
            EXPECT_EQ(std::stoul(std::string(c.picture.substr(1))), f->width) << c.name;
        } else {
            EXPECT_NE(f->type, files::FieldType::String) << c.name;
        }
    }
}

// A spin writes its chosen value into the field the entry beside it shows. A code is exactly as
// wide as its field (a blank code is padded to the width, so it stays a choice of its own); a
// named choice fits its field, except the underscore line that is cut to the field. Every code
// a tooltip explains ("ТР-...") is one of the list's, in the same alphabet, and every code but
// the blank and the default "00" is explained.
TEST(UpdateRewLayout, SpinListsFitTheFieldsTheyWrite) {
    const auto controls = updateRewControls();
    const QRegularExpression explained(QStringLiteral("(?:^|[\\s:;.])(\\w\\w)-"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    int lists = 0;
    for (const auto& c : controls) {
        if (c.kind != ui::ControlKind::Spin || c.values.empty()) continue;
        SCOPED_TRACE(std::string(c.name));
        ++lists;
        const files::FieldDesc* f = rewField(c.use);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(std::ranges::any_of(controls, [&](const ui::ControlDecl& e) {
            return e.kind == ui::ControlKind::Entry && e.use == c.use;
        }));
        const QStringList values = qs(c.values).split(u'|');
        EXPECT_GE(values.size(), 4u);
        EXPECT_EQ(std::set<QString>(values.begin(), values.end()).size(), values.size());
        const bool codes = f->width == 2;
        for (const QString& v : values) {
            if (codes) {
                EXPECT_EQ(v.size(), qsizetype(f->width)) << v.toStdString();
            } else if (v.count(u'_') != v.size()) {
                EXPECT_LE(v.size(), qsizetype(f->width)) << v.toStdString();
            }
        }
        if (c.tooltip.empty()) continue;
        std::set<QString> named;
        for (std::string_view line : c.tooltip) {
            auto it = explained.globalMatch(qs(line));
            while (it.hasNext()) named.insert(it.next().captured(1));
        }
        for (const QString& code : named)
            EXPECT_NE(std::ranges::find(values, code), values.end())
                << code.toStdString() << " is explained but not in the list";
        for (const QString& v : values) {
            if (!v.trimmed().isEmpty() && v != u"00") {
                EXPECT_TRUE(named.contains(v)) << v.toStdString() << " is not explained";
            }
        }
    }
    EXPECT_EQ(lists, 6);  // 101, 106, 107, 108, 110 and the kind of payment
}

// The tax-rate entry explains its three cases over five lines.
TEST(UpdateRewLayout, TheTaxRateTooltipHasFiveLines) {
    const auto controls = updateRewControls();
    const auto nds = std::ranges::find(controls, rew_form::NDS, &ui::ControlDecl::name);
    ASSERT_NE(nds, controls.end());
    EXPECT_EQ(nds->tooltip.size(), 5u);
}

}  // namespace
}  // namespace pordex
