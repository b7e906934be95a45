#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/window_thread.h"
#include "exchange/bank_exchange_export.h"
#include "platform/runtime/str.h"
#include "platform/runtime/types.h"
#include "platform/ui/window_procedure.h"

class QPlainTextEdit;
class QDialog;
class QProgressBar;
class QTimer;

namespace pordex::exchange {

// "Выгрузить платежные поручения в банк…": the range of dates (today by default), the payer's
// account (all, or one of the journal's), the file (1c_to_kl.txt in the working folder by
// default), "Выгрузить" and the result line, with the orders that failed their checks below it.
// Runs nested on the main menu's thread.
class BankExport : public ProgramWindow<ui::WindowProcedure> {
    Q_OBJECT
  public:
    // The controls code and tests reach.
    static constexpr std::string_view kFrom = "?FROM";
    static constexpr std::string_view kTo = "?TO";
    static constexpr std::string_view kAccount = "?ACCOUNT";
    static constexpr std::string_view kFile = "?FILE";
    static constexpr std::string_view kBrowse = "?BROWSE";
    static constexpr std::string_view kExport = "?EXPORT";
    static constexpr std::string_view kResult = "?RESULT";
    static constexpr std::string_view kClose = "?CLOSE";
    // Built by the window, not declared: the orders that failed, the file dialog, the question
    // before replacing a file, the progress window and its button.
    static constexpr std::string_view kFailures = "?FAILURES";
    static constexpr std::string_view kFileDialog = "?FILE_DIALOG";
    static constexpr std::string_view kReplace = "?REPLACE";
    static constexpr std::string_view kProgress = "?PROGRESS";
    static constexpr std::string_view kProgressText = "?PROGRESS_TEXT";
    static constexpr std::string_view kProgressBar = "?PROGRESS_BAR";
    static constexpr std::string_view kProgressCancel = "?CANCEL";
    static constexpr std::string_view kAllAccounts = "Все";
    static constexpr std::string_view kDefaultFile = "1c_to_kl.txt";

    BankExport(WindowThread& thread, ui::WindowProcedure* caller);
    ~BankExport() override;

    // The window as declared, with "Все" the only account (a window lists its journal's).
    static ui::WindowDecl decl();

    // A date picker for double clicks on the two dates: it shows `date`, may change it, and
    // calls `done` when it has closed. Unset, a double click does nothing.
    using DatePicker =
        std::function<void(ui::WindowProcedure& caller, LONG& date, std::function<void()> done)>;
    static void setDatePicker(DatePicker picker);

    // The day the window starts from (tests replace the clock); empty restores it.
    static void setClock(std::function<LONG()> clock);

    // Called on the export's thread each time it has come one order further (tests hold it
    // there); empty: nothing.
    static void setProgressObserver(std::function<void(std::size_t done)> observer);

    // An export is running: its progress window is open.
    bool exporting() const { return job_ != nullptr; }
    QDialog* progressWindow() const { return progress_; }

    LONG from() const { return from_; }
    LONG to() const { return to_; }
    QPlainTextEdit* failureList() const { return failures_; }

  protected:
    void opened() override;

  private:
    struct Declaration;
    BankExport(WindowThread& thread, ui::WindowProcedure* caller,
               std::shared_ptr<Declaration> declaration);

    ExportRequest request() const;
    void pickFrom();
    void pickTo();
    void pickDate(LONG& date);
    void chooseFile();
    void exportAfterQuestion();
    void runExport();
    void showProgress();
    void exportEnded();
    void showResult(const std::string& line, const std::vector<std::string>& failures);

    std::shared_ptr<Declaration> declaration_;  // the controls, with the journal's accounts
    LONG from_ = 0;
    LONG to_ = 0;
    Str<20> account_;
    Str<255> file_;
    Str<100> result_;
    QPlainTextEdit* failures_ = nullptr;
    std::unique_ptr<ExportJob> job_;  // the export running, if any
    QDialog* progress_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer* poll_ = nullptr;
};

}  // namespace pordex::exchange
