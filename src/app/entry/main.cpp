#include <QApplication>
#include <csignal>

#include "app/ui/program.h"
#include "platform/ui/settings_store.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with the program's message: the signal would end the
    // program with unsaved work in every window and a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pordex"));
    return pordex::app::runProgram(pordex::ui::defaultSettingsPath());
}
