#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "exchange/ed807_load.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pordex::exchange {

// Loads a bank directory chosen by the user: a file chooser, then a window with the file's name,
// a progress bar and, at the end, the summary of what was loaded (or why nothing was) and a
// button to close it. The load runs on a thread of its own and the window is not modal, so the
// program's other windows go on meanwhile.
class Ed807LoadWindow : public QDialog {
    Q_OBJECT
  public:
    explicit Ed807LoadWindow(QWidget* parent);
    ~Ed807LoadWindow() override;

    // Opens the file chooser; choosing a file starts the load, cancelling closes the window.
    void start();
    // Loads `path` at once (without the chooser).
    void load(const QString& path);

    bool running() const { return worker_.joinable() && !done_; }
    const Ed807LoadResult& result() const { return result_; }

    // Called once the load has ended, with its outcome.
    std::function<void(const Ed807LoadResult&)> onFinished;

    void reject() override;  // Escape and the close button wait for a running load

  private:
    void progress(int percent);
    void finish(Ed807LoadResult result);

    QLabel* file_;
    QProgressBar* bar_;
    QLabel* summary_;
    QPushButton* close_;
    std::thread worker_;
    bool done_ = false;
    bool allowOlder_ = false;  // the user agreed to load an older directory
    std::string folder_;       // of the file being loaded
    Ed807LoadResult result_;
};

}  // namespace pordex::exchange
