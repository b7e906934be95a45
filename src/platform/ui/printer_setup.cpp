#include "platform/ui/printer_setup.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace pordex::ui {

QPrinter& programPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

QWidget* openPrinterSetup(QWidget* parent) {
    auto* d = new QPrintDialog(&programPrinter(), parent);
    d->setObjectName(QStringLiteral("printerSetup"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    // It chooses the printer and its paper; printing happens only from a report's preview, so
    // there is no page range here and the button that takes the choice says so.
    d->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    d->setWindowTitle(QStringLiteral("Выбор и установки принтера"));
    for (auto* box : d->findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    d->open();
    return d;
}

}  // namespace pordex::ui
