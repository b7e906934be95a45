#include "app/ui/main_menu.h"

#include <QAction>
#include <QEvent>
#include <QMessageBox>
#include <vector>

#include "app/shell_variables.h"
#include "app/ui/window_starts.h"
#include "exchange/directory_date.h"
#include "platform/runtime/date.h"
#include "platform/ui/settings_store.h"

namespace pordex::app {
namespace {

using ui::ControlDecl;
using ui::ControlKind;

std::function<LONG()>& clock() {
    static std::function<LONG()> c;
    return c;
}

}  // namespace

const std::vector<ControlDecl>& MainMenu::declaredControls() {
    static const std::vector<ControlDecl> c = {
        {.kind = ControlKind::Menu, .name = "?Menu1", .text = "&Подготовка документов"},
        {.kind = ControlKind::Item,
         .name = kJournal,
         .text = "Подготовка платежных поручений",
         .onAccepted = ui::handler<&MainMenu::openJournal>()},
        {.kind = ControlKind::Item,
         .name = kBankExport,
         .text = "Выгрузить платежные поручения в банк…",
         .onAccepted = ui::handler<&MainMenu::openBankExport>()},
        {.kind = ControlKind::Menu, .name = "?Menu3", .text = "Настройка"},
        {.kind = ControlKind::Item,
         .name = kPayers,
         .text = "Реквизиты плательщиков",
         .onAccepted = ui::handler<&MainMenu::openPayers>()},
        {.kind = ControlKind::Item,
         .name = kRecipients,
         .text = "Реквизиты получателей",
         .onAccepted = ui::handler<&MainMenu::openRecipients>()},
        {.kind = ControlKind::Menu, .name = "?Menu6", .text = "Выход"},
        {.kind = ControlKind::Item,
         .name = kExit,
         .text = "Закончить работу???",
         .onAccepted = ui::handler<&MainMenu::quit>()},
        {.kind = ControlKind::Prompt, .text = "Текущая дата:", .x = 158, .y = 3},
        {.kind = ControlKind::String,
         .name = kDate,
         .x = 210,
         .y = 4,
         .use = "DATE1",
         .picture = "d6"},
    };
    return c;
}

ui::WindowDecl MainMenu::declaration() {
    return {.procedure = "sis",
            .title = "Подготовка платежных поручений",
            .x = 0,
            .y = 0,
            .w = 260,
            .h = 146,
            .icon = ":/icons/tiv5.png",
            .wallpaper = ":/images/tivplat.png",
            .controls = declaredControls()};
}

void MainMenu::setClock(std::function<LONG()> c) {
    clock() = std::move(c);
}

MainMenu::MainMenu(WindowThread& thread, ui::WindowProcedure* caller)
    : WindowProcedure(thread, caller, declaration()) {
    bindVariable("DATE1", ui::FieldRef::of(shellVariables().DATE1));
}

void MainMenu::opened() {
    // Items whose window is not part of the program yet lead nowhere.
    const ProgramWindows& w = programWindows();
    menuItem(kJournal)->setEnabled(static_cast<bool>(w.journal));
    menuItem(kBankExport)->setEnabled(static_cast<bool>(w.bankExport));
    menuItem(kPayers)->setEnabled(static_cast<bool>(w.payers));
    menuItem(kRecipients)->setEnabled(static_cast<bool>(w.recipients));
    tellOutdatedDirectory();
}

void MainMenu::tellOutdatedDirectory() {
    // Once a day: the day it was told is kept with the user's settings.
    const LONG day = clock() ? clock()() : today();
    const std::string dayText = std::to_string(long{day});
    if (ui::iniMgr().value("Ed807", "OutdatedTold") == dayText) return;
    const std::string notice = exchange::outdatedNotice(exchange::loadedDirectoryDay(), day);
    if (notice.empty()) return;
    ui::iniMgr().setValue("Ed807", "OutdatedTold", dayText);
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Справочник БИК"),
                                QString::fromStdString(notice), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("outdated_directory"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainMenu::reset(bool force) {
    if (!acceptingAll()) shellVariables().DATE1 = clock() ? clock()() : today();
    WindowProcedure::reset(force);
}

void MainMenu::changeEvent(QEvent* event) {
    WindowProcedure::changeEvent(event);
    // Coming back to the menu refreshes it, so the date is right after midnight.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isOpened() &&
        !isClosing()) {
        reset();
        tellOutdatedDirectory();
    }
}

void MainMenu::openJournal() {
    updateVariables();
    if (const auto& journal = programWindows().journal) journal();
    reset();
}

void MainMenu::openBankExport() {
    updateVariables();
    if (const auto& make = programWindows().bankExport) runNestedAndReset(make(*this));
}

void MainMenu::openPayers() {
    updateVariables();
    if (const auto& make = programWindows().payers) runNestedAndReset(make(*this));
}

void MainMenu::openRecipients() {
    updateVariables();
    if (const auto& make = programWindows().recipients) runNestedAndReset(make(*this));
}

void MainMenu::quit() {
    closeWith(RequestCancelled);
}

void MainMenu::runNestedAndReset(ui::WindowProcedure* window) {
    runNested(window, Request::None, [this](BYTE) { reset(); });
}

}  // namespace pordex::app
