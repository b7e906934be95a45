#include "exchange/ui/ed807_load_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/directory_date.h"
#include "exchange/ed807_mapping.h"
#include "platform/runtime/date.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/settings_store.h"

namespace pordex::exchange {

Ed807LoadWindow::Ed807LoadWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ed807_load"));
    setWindowTitle(QStringLiteral("Загрузка справочника БИК (ED807)"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ui::windowFont("MS Sans Serif", 8));
    setModal(false);

    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("?FILE"));
    file_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("?PROGRESS"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("?SUMMARY"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    close_->setObjectName(QStringLiteral("?CLOSE"));
    close_->setEnabled(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(bar_);
    layout->addWidget(summary_, 1);
    layout->addWidget(close_, 0, Qt::AlignRight);
    const ui::DialogUnits units(font());
    setMinimumWidth(units.x(240));
}

Ed807LoadWindow::~Ed807LoadWindow() {
    if (worker_.joinable()) worker_.join();
}

namespace {

// Where the chooser opens: the folder of the last file loaded, kept with the user's settings.
constexpr const char* kSection = "Ed807";
constexpr const char* kFolderKey = "Folder";

}  // namespace

void Ed807LoadWindow::start() {
    const QString folder =
        QString::fromStdString(ui::iniMgr().value(kSection, kFolderKey).value_or(std::string()));
    auto* chooser =
        new QFileDialog(parentWidget(), QStringLiteral("Справочник БИК (ED807)"), folder,
                        QStringLiteral("Справочник ED807 (*ED807*.xml *.xml);;"
                                       "Все файлы (*)"));
    chooser->setObjectName(QStringLiteral("ed807_file"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    QPointer<Ed807LoadWindow> self(this);
    connect(chooser, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self) self->load(path);
    });
    connect(chooser, &QFileDialog::rejected, this, [self] {
        if (self) self->deleteLater();
    });
    chooser->open();
}

void Ed807LoadWindow::load(const QString& path) {
    if (worker_.joinable()) return;
    // A directory older than the one loaded would take back what banks have changed since:
    // asked first.
    const std::string fileDay = ed807FileDay(path.toStdString());
    const LONG loaded = loadedDirectoryDay();
    if (!allowOlder_ && loaded > 0 && isoDate(fileDay) > 0 && isoDate(fileDay) < loaded) {
        char loadedText[16];
        std::snprintf(loadedText, sizeof loadedText, "%02d.%02d.%04d", DAY(loaded), MONTH(loaded),
                      YEAR(loaded));
        auto* box =
            new QMessageBox(QMessageBox::Question, windowTitle(),
                            QString::fromStdString("Справочник в файле (от " + shownDate(fileDay) +
                                                   ") старше загруженного (от " + loadedText +
                                                   "). Загрузить его вместо загруженного?"),
                            QMessageBox::Yes | QMessageBox::No, parentWidget());
        box->setObjectName(QStringLiteral("ed807_older"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setDefaultButton(QMessageBox::No);
        box->button(QMessageBox::Yes)->setText(QStringLiteral("Загрузить"));
        box->button(QMessageBox::No)->setText(QStringLiteral("Отмена"));
        QPointer<Ed807LoadWindow> self(this);
        connect(box, &QMessageBox::finished, this, [self, path](int answer) {
            if (!self) return;
            if (answer != QMessageBox::Yes) return void(self->deleteLater());
            self->allowOlder_ = true;
            self->load(path);
        });
        box->open();
        return;
    }
    file_->setText(QStringLiteral("Файл: ") + QFileInfo(path).fileName());
    summary_->setText(QStringLiteral("Идет загрузка…"));
    show();
    raise();
    // Progress and the outcome come back to the window's own thread as queued calls; the
    // window outlives the thread (its destructor waits for it).
    folder_ = QFileInfo(path).absolutePath().toStdString();
    worker_ = std::thread([this, file = path.toStdString()] {
        Ed807LoadOptions options;
        options.allowOlder = allowOlder_;
        options.progress = [this](std::size_t done, std::size_t total) {
            const int percent = total ? int(done * 100 / total) : 0;
            QMetaObject::invokeMethod(
                this, [this, percent] { progress(percent); }, Qt::QueuedConnection);
        };
        Ed807LoadResult r = loadEd807File(file, options);
        QMetaObject::invokeMethod(
            this, [this, r = std::move(r)]() mutable { finish(std::move(r)); },
            Qt::QueuedConnection);
    });
}

void Ed807LoadWindow::progress(int percent) {
    if (!done_) bar_->setValue(percent);
}

void Ed807LoadWindow::finish(Ed807LoadResult result) {
    if (worker_.joinable()) worker_.join();
    done_ = true;
    result_ = std::move(result);
    if (result_.ok) ui::iniMgr().setValue(kSection, kFolderKey, folder_);
    bar_->setValue(result_.ok ? 100 : 0);
    summary_->setText(QString::fromStdString(
        result_.ok ? summaryText(result_.summary) : "Справочник не загружен.\n" + result_.message));
    close_->setEnabled(true);
    close_->setFocus();
    adjustSize();
    if (onFinished) onFinished(result_);
}

void Ed807LoadWindow::reject() {
    if (running()) return;
    QDialog::reject();
}

}  // namespace pordex::exchange
