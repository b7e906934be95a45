#pragma once

#include <QTableView>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_manager.h"
#include "platform/files/record_file.h"
#include "platform/ui/browse_model.h"
#include "platform/ui/control_decl.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/thread_context.h"

class QMenu;

namespace pordex::ui {

class WindowProcedure;

// A list control bound to a file and a key (or file order), with an optional step locator,
// Insert / Change / Delete through an update form, and a select button. The thread's record
// buffer follows the highlighted row and is cleared when the list is empty.
class BrowseList : public QWidget {
    Q_OBJECT
  public:
    BrowseList(WindowProcedure& window, const ControlDecl& decl, QWidget* parent);

    // The update form run for insert, change and delete: built on the list's thread with the
    // list's window as caller.
    using UpdateProcedure = std::function<WindowProcedure*(WindowProcedure& caller)>;
    void setUpdateProcedure(UpdateProcedure make) { update_ = std::move(make); }

    // The window's buttons that act on the list (by name; empty: none).
    void setInsertButton(std::string_view name);
    void setChangeButton(std::string_view name);
    void setDeleteButton(std::string_view name);
    void setSelectButton(std::string_view name);

    // The list's record test, applied to every record read; rebuilds nothing by itself.
    void setFilter(files::RecordFilter filter);

    // Reads the list again from its first record / around the highlighted record. A file
    // another program holds is waited for under the window's note, the other windows working
    // on, and read when it is free.
    void fillFromStart();
    void refresh();

    // Opens the update form with a request (insert, change or delete) as the buttons do.
    void ask(Request request);

    // Handles a control of the list's window; true when it was one of the list's buttons.
    bool takeAccepted(int control);

    QTableView* view() const { return view_; }
    BrowseModel* model() const { return model_; }
    int currentRow() const;
    void setCurrentRow(int row);
    bool isEmpty() const { return model_->rowCount() == 0; }
    // The context menu as it would open now (for tests: its actions).
    QMenu* contextMenu();

    // Rows a page holds (the rows the view shows, at least one).
    std::size_t pageRows() const;

  signals:
    // The highlighted row changed (and the buffer with it).
    void newSelection();
    // The update form is about to open with `request` (the list's window sets what the form
    // reads first), and it has closed with `response` and the list has been read again.
    void aboutToAsk(Request request);
    void asked(Request request, BYTE response);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow();
    void updateButtons();
    void keepAround();
    void locate(QChar c);
    void refreshAt(files::RowId id, const std::vector<std::byte>& record);
    void fillFromStartNow();
    void refreshNow();
    // Runs `read` with the file polled for locks, again and again under FileWait while another
    // program holds the file.
    void whenReadable(std::function<void()> read);
    bool waitingToRead_ = false;
    void afterUpdate(Request request, BYTE response);
    bool moveBeyond(int key, Qt::KeyboardModifiers mods);

    WindowProcedure& window_;
    files::FileManagerBase* access_ = nullptr;
    std::byte* buffer_ = nullptr;
    const files::FileDesc* desc_ = nullptr;
    int keyField_ = -1;
    bool locator_ = false;
    QTableView* view_ = nullptr;
    BrowseModel* model_ = nullptr;
    QMenu* menu_ = nullptr;
    UpdateProcedure update_;
    int insertControl_ = 0, changeControl_ = 0, deleteControl_ = 0, selectControl_ = 0;
    bool adjusting_ = false;
};

}  // namespace pordex::ui
