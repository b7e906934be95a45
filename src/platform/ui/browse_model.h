#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_manager.h"
#include "platform/files/record_file.h"
#include "platform/ui/control_decl.h"

namespace pordex::ui {

// The rows a list holds: a window of consecutive records of one order, read a page at a time
// through the file's cursor. It never counts or reads the whole file: opening a list over a
// million records reads as much as one over a thousand.
class BrowseModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        std::string header;  // UTF-8
        files::FieldDesc field;
        std::string picture;
        int width = 0;  // pixels
        Align align = Align::Left;
        int indent = 0;  // pixels
        Align headerAlign = Align::Left;
    };
    // A cell's indent in pixels from its aligned edge, for the list's delegate.
    static constexpr int IndentRole = Qt::UserRole + 1;

    // Reads `access`'s file in `order`; `filter` (may be empty) is the list's record test,
    // applied inside every read.
    BrowseModel(files::FileManagerBase& access, files::Order order, std::vector<Column> columns,
                QObject* parent = nullptr);

    void setFilter(files::RecordFilter filter) { filter_ = std::move(filter); }
    // The font the headers are drawn in (by default the view's own header font).
    void setHeaderFont(const QFont& font) { headerFont_ = font; }
    const std::vector<Column>& columns() const { return columns_; }
    files::Order order() const { return order_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const files::Row& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    int find(files::RowId id) const;

    // A read that fails leaves the rows as they were (the file has reported the failure).
    // Replaces the rows by up to `n` read forward from `from`; false after a failure.
    bool loadFrom(const files::Position& from, std::size_t n);
    // The same, but when the order holds nothing from `from` on, the last `n` of the order; the
    // number of rows read from `from` on, -1 after a failure. The two reads change the rows
    // once, so a failure of the second does not leave the list empty.
    int loadFromOrLast(const files::Position& from, std::size_t n);
    // Replaces the rows by the last `n` of the order; false after a failure.
    bool loadLast(std::size_t n);
    // Appends up to `n` rows after the last one / puts up to `n` before the first one; the
    // number of rows added, -1 after a failure.
    int fetchAfter(std::size_t n);
    int fetchBefore(std::size_t n);
    // Drops rows from the start / the end so that at most `keep` remain.
    void trimFront(std::size_t keep);
    void trimBack(std::size_t keep);

    bool atStart() const { return atStart_; }
    bool atEnd() const { return atEnd_; }
    // Records read from the file since the model was made (for tests and benchmarks).
    std::size_t recordsRead() const { return recordsRead_; }

  private:
    bool read(const files::Position& from, files::Direction dir, std::size_t n,
              std::vector<files::Row>& out);
    int load(const files::Position& from, std::size_t n, bool orLast);
    void replaceRows(std::vector<files::Row> rows, bool atStart, bool atEnd);
    // Whether the order holds no record at all before `from` (the record test aside).
    bool nothingBefore(const files::Position& from);

    files::FileManagerBase& access_;
    files::Order order_;
    std::vector<Column> columns_;
    files::RecordFilter filter_;
    std::optional<QFont> headerFont_;
    std::vector<files::Row> rows_;
    bool atStart_ = true;
    bool atEnd_ = true;
    std::size_t recordsRead_ = 0;
};

}  // namespace pordex::ui
