#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

class QDialog;
class QLabel;
class QMessageBox;
class QWidget;

namespace pordex::ui {

// Waiting for a file that another program holds, without blocking the program: the attempt is
// made again every few milliseconds until it is done, while a small note on the waiting window
// names the file under the busy cursor, and every other window goes on working. When the
// lock-recovery time has passed the user is asked whether to wait longer or to give the
// window's action up; a lock never ends the program.
class FileWait : public QObject {
    Q_OBJECT
  public:
    // Tries once and returns the name of the file it still waits for, or "" when it is done
    // (successfully, or with its message shown).
    using Attempt = std::function<std::string()>;

    // Runs `attempt` at once; true when it is done then, and nothing more happens. Otherwise a
    // FileWait (a child of `owner`, ending with it) shows its note, window-modal on `modalOn`
    // when given, keeps trying, and calls `done` once the attempt is done, or `cancel` when the
    // user closes the note.
    static bool run(QWidget* owner, QWidget* modalOn, Attempt attempt, std::function<void()> done,
                    std::function<void()> cancel);

    // The note's text for a file.
    static QString noteText(const std::string& file);

    // The question's text for a file.
    static QString questionText(const std::string& file);

    static constexpr int kRetryMs = 20;
    // How long a wait goes before the user is asked (tests shorten it).
    static void setAskAfterMs(int ms);
    static int askAfterMs();

  private:
    FileWait(QWidget* owner, QWidget* modalOn, const std::string& file, Attempt attempt,
             std::function<void()> done, std::function<void()> cancel);
    ~FileWait() override;
    void retry();
    void ask(const std::string& file);
    void end(const std::function<void()>& then);

    Attempt attempt_;
    std::function<void()> done_;
    std::function<void()> cancel_;
    QPointer<QDialog> note_;
    QLabel* label_ = nullptr;
    QPointer<QMessageBox> question_;
    QTimer timer_;
    QElapsedTimer waited_;
    bool ended_ = false;
};

}  // namespace pordex::ui
