#include "exchange/ui/bank_export_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "data/dictionary.h"
#include "exchange/bank_exchange_export.h"
#include "platform/runtime/date.h"
#include "platform/system/qt_text.h"

namespace pordex::exchange {
namespace {

using ui::ControlDecl;
using ui::ControlKind;

std::function<LONG()>& clock() {
    static std::function<LONG()> c;
    return c;
}

BankExport::DatePicker& datePicker() {
    static BankExport::DatePicker p;
    return p;
}

std::function<void(std::size_t)>& progressObserver() {
    static std::function<void(std::size_t)> o;
    return o;
}

// The progress window of an export: Escape and its close button cancel like "Отмена", and it
// stays until the export has really stopped, so no half-written file is left behind it.
class ExportProgressWindow : public QDialog {
  public:
    ExportProgressWindow(QWidget* parent, std::function<void()> cancel)
        : QDialog(parent), cancel_(std::move(cancel)) {}
    void reject() override { cancel_(); }

  private:
    std::function<void()> cancel_;
};

}  // namespace

// The spin box of accounts lists the journal's accounts, so the controls are built per window
// and live as long as it.
struct BankExport::Declaration {
    std::string accounts;  // "Все|40702...|40702..."
    std::vector<ControlDecl> controls;

    explicit Declaration(const std::vector<std::string>& journal) {
        accounts = std::string(kAllAccounts);
        for (const std::string& a : journal) accounts += "|" + a;
        controls = {
            ui::prompt("Период с:", 6, 9),
            {.kind = ControlKind::Entry,
             .name = kFrom,
             .x = 44,
             .y = 8,
             .w = 48,
             .h = 10,
             .use = "FROM",
             .picture = "d6",
             .onDoubleClick = ui::handler<&BankExport::pickFrom>()},
            ui::prompt("по:", 100, 9),
            {.kind = ControlKind::Entry,
             .name = kTo,
             .x = 114,
             .y = 8,
             .w = 48,
             .h = 10,
             .use = "TO",
             .picture = "d6",
             .onDoubleClick = ui::handler<&BankExport::pickTo>()},
            ui::prompt("Счет плательщика:", 6, 24),
            {.kind = ControlKind::Spin,
             .name = kAccount,
             .x = 74,
             .y = 23,
             .w = 100,
             .h = 10,
             .use = "ACCOUNT",
             .picture = "s20",
             .values = accounts},
            ui::prompt("Файл:", 6, 39),
            {.kind = ControlKind::Entry,
             .name = kFile,
             .x = 30,
             .y = 38,
             .w = 190,
             .h = 10,
             .use = "FILE",
             .picture = "s255"},
            ui::button(kBrowse, "...", 224, 38, 18, 10, ui::Color::Default,
                       ui::handler<&BankExport::chooseFile>()),
            ui::button(kExport, "Выгрузить", 60, 54, 60, 14, ui::Color::Default,
                       ui::handler<&BankExport::exportAfterQuestion>()),
            {.kind = ControlKind::String,
             .name = kResult,
             .x = 6,
             .y = 74,
             .w = 236,
             .h = 10,
             .use = "RESULT",
             .picture = "s100",
             .color = ui::Color::Navy},
            ui::button(kClose, "Закрыть", 130, 54, 60, 14),
        };
    }

    ui::WindowDecl window() const {
        return {.procedure = "bank_export",
                .title = "Выгрузка платежных поручений в банк",
                .w = 248,
                .h = 140,
                .icon = ":/icons/tiv5.png",
                .controls = controls};
    }
};

void BankExport::setDatePicker(DatePicker picker) {
    datePicker() = std::move(picker);
}

void BankExport::setClock(std::function<LONG()> c) {
    clock() = std::move(c);
}

void BankExport::setProgressObserver(std::function<void(std::size_t)> observer) {
    progressObserver() = std::move(observer);
}

BankExport::BankExport(WindowThread& thread, ui::WindowProcedure* caller)
    : BankExport(thread, caller, std::make_shared<Declaration>(journalAccounts(thread.dct))) {}

ui::WindowDecl BankExport::decl() {
    static const Declaration declaration({});
    return declaration.window();
}

BankExport::BankExport(WindowThread& thread, ui::WindowProcedure* caller,
                       std::shared_ptr<Declaration> declaration)
    : ProgramWindow(thread, caller, declaration->window()), declaration_(std::move(declaration)) {
    bindVariable("FROM", ui::FieldRef::of(from_));
    bindVariable("TO", ui::FieldRef::of(to_));
    bindVariable("ACCOUNT", ui::FieldRef::of(account_));
    bindVariable("FILE", ui::FieldRef::of(file_));
    bindVariable("RESULT", ui::FieldRef::of(result_));
    from_ = to_ = clock() ? clock()() : today();
    account_ = kAllAccounts;
    file_ = (std::filesystem::current_path() / kDefaultFile).string();
}

BankExport::~BankExport() = default;

void BankExport::opened() {
    setCancelControl(kClose);
    failures_ = new QPlainTextEdit(clientArea());
    failures_->setObjectName(qs(kFailures));
    failures_->setReadOnly(true);
    failures_->setLineWrapMode(QPlainTextEdit::NoWrap);
    failures_->setGeometry(units().rect(6, 86, 236, 50));
    failures_->setPlaceholderText("Поручения, не прошедшие проверку");
    failures_->setAccessibleName(failures_->placeholderText());  // heard also when filled
}

void BankExport::pickFrom() {
    pickDate(from_);
}

void BankExport::pickTo() {
    pickDate(to_);
}

void BankExport::pickDate(LONG& date) {
    if (!datePicker()) return;
    updateVariables();
    datePicker()(*this, date, [this] { display(); });
}

void BankExport::chooseFile() {
    updateVariables();
    const std::filesystem::path current(file_.utf8());
    auto* dialog = new QFileDialog(this, "Файл для банка", qs(current.parent_path().string()),
                                   "Текстовые файлы (*.txt);;Все файлы (*)");
    dialog->setObjectName(qs(kFileDialog));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The question before replacing a file is asked on "Выгрузить", where the file is written.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(qs(current.filename().string()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        file_ = path.toStdString();
        display();
    });
    dialog->open();
}

ExportRequest BankExport::request() const {
    ExportRequest r;
    r.from = from_;
    r.to = to_;
    if (account_.utf8() != kAllAccounts) r.account = account_.utf8();
    r.file = file_.utf8();
    return r;
}

void BankExport::exportAfterQuestion() {
    if (!acceptAll()) return;
    // Said before the question, so nobody is asked about a file that would not be written.
    if (const std::string e = requestError(request()); !e.empty()) {
        showResult(e, {});
        control(kFrom)->setFocus();
        return;
    }
    if (file_.blank()) {
        showResult("Укажите файл", {});
        control(kFile)->setFocus();
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(file_.utf8()), ec)) {
        runExport();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, "Выгрузка в банк",
                                "Файл " + qs(file_.utf8()) + " уже есть. Заменить его?",
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(qs(kReplace));
    box->setDefaultButton(QMessageBox::No);
    box->button(QMessageBox::Yes)->setText("Заменить");
    box->button(QMessageBox::No)->setText("Отмена");
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Yes) runExport();
    });
    box->open();
}

// The export runs on a thread of its own with a data store of its own; this window only watches
// it, so it stays live and "Отмена" is heard.
void BankExport::runExport() {
    if (job_) return;
    job_ = std::make_unique<ExportJob>(request(), progressObserver());
    showProgress();
}

void BankExport::showProgress() {
    progress_ = new ExportProgressWindow(this, [this] {
        if (!job_) return;
        job_->cancel();
        if (auto* b = progress_->findChild<QPushButton*>(qs(kProgressCancel))) b->setEnabled(false);
    });
    progress_->setObjectName(qs(kProgress));
    progress_->setWindowTitle("Выгрузка в банк");
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->setFixedSize(units().x(160), units().y(56));
    auto* label = new QLabel("Выгружаются платежные поручения…", progress_);
    label->setObjectName(qs(kProgressText));
    label->setGeometry(units().rect(6, 4, 148, 10));
    bar_ = new QProgressBar(progress_);
    bar_->setObjectName(qs(kProgressBar));
    bar_->setAccessibleName("Выгружено");
    bar_->setRange(0, 0);  // the range's orders are being found
    bar_->setGeometry(units().rect(6, 16, 148, 12));
    auto* cancel = new QPushButton("Отмена", progress_);
    cancel->setObjectName(qs(kProgressCancel));
    cancel->setAutoDefault(false);
    cancel->setGeometry(units().rect(55, 34, 50, 15));
    connect(cancel, &QPushButton::clicked, progress_, &QDialog::reject);
    progress_->open();  // window-modal: the window's own controls wait for the export

    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (!job_) return;
        if (const std::size_t total = job_->total(); total > 0) {
            bar_->setRange(0, static_cast<int>(total));
            bar_->setValue(static_cast<int>(job_->done()));
        }
        if (job_->finished()) exportEnded();
    });
    poll_->start();
}

void BankExport::exportEnded() {
    poll_->stop();
    poll_->deleteLater();
    poll_ = nullptr;
    const std::unique_ptr<ExportJob> job = std::move(job_);
    const ExportResult result = job->result();
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
    bar_ = nullptr;
    job->reportFileErrors();
    showResult(result.summary(), result.failureLines());
}

void BankExport::showResult(const std::string& line, const std::vector<std::string>& failures) {
    result_ = line;
    std::string text;
    for (const std::string& f : failures) text += f + "\n";
    if (failures_) failures_->setPlainText(qs(text));
    display();
}

}  // namespace pordex::exchange
