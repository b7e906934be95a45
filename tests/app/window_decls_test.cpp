// What every declared window must satisfy, whatever its table says: its controls lie inside it
// and have names of their own, and what they show is a field of the window's file at that
// field's width.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "app/ui/main_menu.h"
#include "app/ui/sign_on.h"
#include "calendar/ui/calendar_window.h"
#include "data/file_layouts.h"
#include "exchange/ui/bank_export_window.h"
#include "lists/ui/kbp_tab.h"
#include "lists/ui/knn_tab.h"
#include "lists/ui/pol_tab.h"
#include "orders/ui/rew_tab.h"
#include "orders/ui/update_rew.h"

namespace pordex {
namespace {

using ui::ControlDecl;
using ui::ControlKind;

struct DeclaredWindow {
    ui::WindowDecl decl;
    const files::FileDesc* file;  // the file its fields and lists belong to; null: none
};

std::vector<DeclaredWindow> declaredWindows() {
    return {
        {UpdateRewWindow::decl(), &rewFile()},   {RewTab::decl(), &rewFile()},
        {lists::KbpTab::decl(), &kbpFile()},     {lists::KbpForm::decl(), &kbpFile()},
        {lists::PolTab::decl(), &polFile()},     {lists::UpdatePolWindow::decl(), &polFile()},
        {lists::KnnTab::decl(), &knnFile()},     {lists::KnnForm::decl(), &knnFile()},
        {CalendarWindow::decl(), nullptr},       {app::SignOn::declaration(), nullptr},
        {app::MainMenu::declaration(), nullptr}, {exchange::BankExport::decl(), nullptr},
    };
}

bool hasGeometry(const ControlDecl& c) {
    return c.kind != ControlKind::Menu && c.kind != ControlKind::Item && c.kind != ControlKind::Tab;
}

// "REW:N_SC_A" -> the field N_SC_A of the window's file; null with a failure otherwise.
const files::FieldDesc* fieldOf(const files::FileDesc* file, std::string_view use) {
    const auto colon = use.find(':');
    if (!file || use.substr(0, colon) != file->label) {
        ADD_FAILURE() << use << " is not a field of the window's file";
        return nullptr;
    }
    for (const files::FieldDesc& f : file->fields)
        if (f.name == use.substr(colon + 1)) return &f;
    ADD_FAILURE() << use << " names no field";
    return nullptr;
}

// "s20" -> 20; 0 for a picture that is not a text's.
std::size_t textWidth(std::string_view picture) {
    if (!picture.starts_with('s')) return 0;
    return std::stoul(std::string(picture.substr(1)));
}

TEST(DeclaredWindows, ControlsLieInsideTheirWindowWithNamesOfTheirOwn) {
    for (const DeclaredWindow& w : declaredWindows()) {
        SCOPED_TRACE(std::string(w.decl.procedure));
        std::set<std::string_view> names;
        for (const ControlDecl& c : w.decl.controls) {
            SCOPED_TRACE(std::string(c.name.empty() ? c.text : c.name));
            if (!c.name.empty()) {
                EXPECT_TRUE(names.insert(c.name).second) << "a second control of that name";
            }
            if (!hasGeometry(c)) continue;
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.x + std::max(c.w, 0), w.decl.w);
            EXPECT_LE(c.y + std::max(c.h, 0), w.decl.h);
        }
    }
}

TEST(DeclaredWindows, FieldsShownAreFieldsOfTheWindowsFileAtTheirWidth) {
    for (const DeclaredWindow& w : declaredWindows()) {
        SCOPED_TRACE(std::string(w.decl.procedure));
        for (const ControlDecl& c : w.decl.controls) {
            SCOPED_TRACE(std::string(c.name));
            if (c.kind == ControlKind::List) {
                ASSERT_NE(w.file, nullptr);
                EXPECT_EQ(c.use, w.file->label);
                if (!c.key.empty()) {
                    EXPECT_TRUE(std::ranges::any_of(w.file->keys, [&](const files::KeyDesc& k) {
                        return k.name == c.key;
                    })) << c.key;
                }
                int before = 0;  // the columns before the last
                for (const ui::ColumnDecl& col : c.columns) {
                    const files::FieldDesc* f = fieldOf(w.file, col.field);
                    // A column may show the first characters of a longer text.
                    if (f && textWidth(col.picture) > 0) {
                        EXPECT_LE(textWidth(col.picture), f->width) << col.field;
                    }
                }
                for (std::size_t i = 0; i + 1 < c.columns.size(); ++i) before += c.columns[i].width;
                // The last column may run on (a long name scrolls); the others are seen whole.
                EXPECT_LT(before, c.w) << "a column lies beyond its list";
                continue;
            }
            if (c.use.find(':') == std::string_view::npos) continue;  // a variable, not a field
            const files::FieldDesc* f = fieldOf(w.file, c.use);
            if (!f) continue;
            if (textWidth(c.picture) > 0) {
                EXPECT_EQ(textWidth(c.picture), f->width) << c.use;
            }
        }
    }
}

}  // namespace
}  // namespace pordex
