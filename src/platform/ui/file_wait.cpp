#include "platform/ui/file_wait.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pordex::ui {

namespace {

int& askAfter() {
    static int ms = 10 * 1000;  // the open rules' lock-recovery time
    return ms;
}

}  // namespace

void FileWait::setAskAfterMs(int ms) {
    askAfter() = ms;
}

int FileWait::askAfterMs() {
    return askAfter();
}

QString FileWait::questionText(const std::string& file) {
    return QStringLiteral("Файл %1 занят другой программой.\nЖдать дальше?")
        .arg(QString::fromStdString(file));
}

QString FileWait::noteText(const std::string& file) {
    return QStringLiteral("Файл занят, ожидание…\n") + QString::fromStdString(file);
}

bool FileWait::run(QWidget* owner, QWidget* modalOn, Attempt attempt, std::function<void()> done,
                   std::function<void()> cancel) {
    const std::string file = attempt();
    if (file.empty()) return true;
    new FileWait(owner, modalOn, file, std::move(attempt), std::move(done), std::move(cancel));
    return false;
}

FileWait::FileWait(QWidget* owner, QWidget* modalOn, const std::string& file, Attempt attempt,
                   std::function<void()> done, std::function<void()> cancel)
    : QObject(owner),
      attempt_(std::move(attempt)),
      done_(std::move(done)),
      cancel_(std::move(cancel)) {
    note_ = new QDialog(modalOn, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    note_->setObjectName(QStringLiteral("fileWaitNote"));
    note_->setWindowTitle(owner->windowTitle());
    // The busy cursor on the waiting window only: the others are not waiting.
    note_->setCursor(Qt::BusyCursor);
    note_->setMinimumWidth(300);  // room for the waiting window's title
    auto* layout = new QVBoxLayout(note_);
    label_ = new QLabel(noteText(file), note_);
    label_->setObjectName(QStringLiteral("fileWaitText"));
    layout->addWidget(label_);
    QObject::connect(note_, &QDialog::rejected, this, [this] { end(cancel_); });
    if (modalOn) {
        note_->open();
    } else {
        note_->show();
    }
    timer_.setInterval(kRetryMs);
    QObject::connect(&timer_, &QTimer::timeout, this, &FileWait::retry);
    timer_.start();
    waited_.start();
}

FileWait::~FileWait() {
    if (question_) delete question_.data();
    if (note_) delete note_.data();
}

void FileWait::retry() {
    if (ended_) return;
    const std::string file = attempt_();
    if (file.empty()) {
        end(done_);
        return;
    }
    label_->setText(noteText(file));
    if (!question_ && waited_.elapsed() >= askAfter()) ask(file);
}

// Asked without a loop of its own; the attempts go on meanwhile, and a file freed while the
// question stands ends the wait as if the user had waited.
void FileWait::ask(const std::string& file) {
    question_ = new QMessageBox(QMessageBox::Question, note_ ? note_->windowTitle() : QString(),
                                questionText(file), QMessageBox::NoButton, note_);
    question_->setObjectName(QStringLiteral("fileWaitQuestion"));
    QPushButton* longer = question_->addButton(QStringLiteral("Ждать"), QMessageBox::AcceptRole);
    longer->setObjectName(QStringLiteral("fileWaitLonger"));
    QPushButton* stop = question_->addButton(QStringLiteral("Отменить"), QMessageBox::RejectRole);
    stop->setObjectName(QStringLiteral("fileWaitCancel"));
    question_->setDefaultButton(longer);
    question_->setEscapeButton(stop);
    QObject::connect(question_, &QMessageBox::finished, this, [this, stop] {
        if (!question_ || ended_) return;
        const bool cancelled = question_->clickedButton() == stop;
        question_->deleteLater();
        question_ = nullptr;
        if (cancelled) {
            end(cancel_);
            return;
        }
        waited_.restart();
    });
    question_->open();
}

void FileWait::end(const std::function<void()>& then) {
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    if (question_) {
        question_->disconnect(this);
        question_->hide();
        question_->deleteLater();
    }
    if (note_) {
        // Hidden before the caller goes on; deleted later, as this may run in its own signal.
        note_->disconnect(this);
        note_->hide();
        note_->deleteLater();
    }
    const std::function<void()> next = then;
    deleteLater();
    if (next) next();
}

}  // namespace pordex::ui
