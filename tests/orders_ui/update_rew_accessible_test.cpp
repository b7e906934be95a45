#include <gtest/gtest.h>

#include <QAccessible>
#include <QPointer>
#include <map>

#include "orders/ui/update_rew.h"
#include "orders/update_rew_controls.h"
#include "orders_ui/order_window_test.h"
#include "platform/ui/accessible_names.h"
#include "platform/ui/browse_list.h"

namespace pordex {
namespace {

class UpdateRewAccessibleTest : public test::OrderWindowTest {
  protected:
    WindowThread thread_;  // outlives the form, which the fixture ends after the test
};

QString accessible(QWidget* w, QAccessible::Text t) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(t) : QString();
}

// A screen reader tells every field of the form from every other: none is nameless, no two
// share a name, and automation finds each by the control's own name.
TEST_F(UpdateRewAccessibleTest, EveryControlOfTheFormHasANameOfItsOwn) {
    thread_.GlobalRequest = Request::Insert;
    QPointer<UpdateRewWindow> form = UpdateRew(thread_, nullptr, {});
    ASSERT_TRUE(form);
    std::map<QString, std::string_view> seen;
    int named = 0;
    for (const ui::Control& c : form->controls()) {
        if (!c.widget || !ui::mustBeNamed(*c.decl)) continue;
        const QString name = accessible(c.widget, QAccessible::Name).trimmed();
        EXPECT_FALSE(name.isEmpty()) << c.decl->name;
        const auto [it, fresh] = seen.emplace(name, c.decl->name);
        EXPECT_TRUE(fresh) << c.decl->name << " and " << it->second << " are both "
                           << name.toStdString();
        EXPECT_TRUE(
            accessible(c.widget, QAccessible::Description)
                .endsWith(QString::fromUtf8(c.decl->name.data(), qsizetype(c.decl->name.size()))))
            << c.decl->name;
        ++named;
    }
    EXPECT_GT(named, 50);
    // The payer's and the recipient's fields say whose they are.
    const std::pair<std::string_view, const char*> expected[] = {
        {rew_form::N_SC_A, "Счет плательщика"},
        {rew_form::N_SC_B, "Счет получателя"},
        {rew_form::BANK_PLA, "Наименование банка плательщика"},
        {rew_form::SUMMA, "Сумма платежа"},
        {rew_form::kConfirm, "Готово???"},
    };
    for (const auto& [control, name] : expected)
        EXPECT_EQ(accessible(form->control(control), QAccessible::Name), QString::fromUtf8(name))
            << control;
}

}  // namespace
}  // namespace pordex
