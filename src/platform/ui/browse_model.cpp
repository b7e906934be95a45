#include "platform/ui/browse_model.h"

#include <algorithm>

#include "platform/ui/field_ref.h"
#include "platform/ui/picture_text.h"

namespace pordex::ui {
namespace {

Qt::Alignment alignmentOf(Align a) {
    switch (a) {
        case Align::Left:
            return Qt::AlignLeft;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Center:
            return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

}  // namespace

BrowseModel::BrowseModel(files::FileManagerBase& access, files::Order order,
                         std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), access_(access), order_(order), columns_(std::move(columns)) {}

int BrowseModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BrowseModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Column& c = columns_[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const files::Row& r = rows_[static_cast<std::size_t>(index.row())];
            const FieldRef f(c.field.type, c.field.width,
                             const_cast<std::byte*>(r.bytes.data()) + c.field.offset);
            const QString text = QString::fromStdString(displayText(f, c.picture));
            // A screen reader says the value, not the blanks that align it in the column.
            return role == Qt::AccessibleTextRole ? text.trimmed() : text;
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignmentOf(c.align) | Qt::AlignVCenter);
        case IndentRole:
            return c.indent;
        default:
            return {};
    }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const Column& c = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return QString::fromStdString(c.header);
    if (role == Qt::FontRole && headerFont_) return *headerFont_;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(c.headerAlign) | Qt::AlignVCenter);
    return {};
}

int BrowseModel::find(files::RowId id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return static_cast<int>(i);
    return -1;
}

bool BrowseModel::read(const files::Position& from, files::Direction dir, std::size_t n,
                       std::vector<files::Row>& out) {
    bool ok;
    if (filter_) {
        files::RecordFile* f = access_.file();
        ok = f && files::okOrReport(f->read(order_, from, dir, n, out, filter_), *f);
    } else {
        ok = access_.readPage(order_, from, dir, n, out);
    }
    recordsRead_ += out.size();
    return ok;
}

bool BrowseModel::nothingBefore(const files::Position& from) {
    if (from.kind() == files::Position::Kind::First) return true;
    if (from.kind() == files::Position::Kind::Last) return false;
    // One record of the order itself, without the record test: a seek through the index. With
    // a test that passes few records this saves reading the whole file backward for nothing.
    files::RecordFile* f = access_.file();
    std::vector<files::Row> one;
    return f && files::okOrReport(f->read(order_, from, files::Direction::Backward, 1, one), *f) &&
           one.empty();
}

// A read that failed has been reported by the file; the rows it got so far may stop anywhere,
// so none of them is taken: the rows held, and where they end, stay as they were.
bool BrowseModel::loadFrom(const files::Position& from, std::size_t n) {
    return load(from, n, false) >= 0;
}

int BrowseModel::loadFromOrLast(const files::Position& from, std::size_t n) {
    return load(from, n, true);
}

int BrowseModel::load(const files::Position& from, std::size_t n, bool orLast) {
    std::vector<files::Row> got;
    if (!read(from, files::Direction::Forward, n, got)) return -1;
    const bool start = filter_ ? nothingBefore(from) : from.kind() == files::Position::Kind::First;
    if (got.empty() && !start && orLast) return loadLast(n) ? 0 : -1;
    const int fromThere = static_cast<int>(got.size());
    replaceRows(std::move(got), start, static_cast<std::size_t>(fromThere) < n);
    return fromThere;
}

bool BrowseModel::loadLast(std::size_t n) {
    std::vector<files::Row> got;
    if (!read(files::Position::last(), files::Direction::Backward, n, got)) return false;
    std::reverse(got.begin(), got.end());
    const bool start = got.size() < n;
    replaceRows(std::move(got), start, true);
    return true;
}

void BrowseModel::replaceRows(std::vector<files::Row> rows, bool atStart, bool atEnd) {
    beginResetModel();
    rows_ = std::move(rows);
    atStart_ = atStart;
    atEnd_ = atEnd;
    endResetModel();
}

int BrowseModel::fetchAfter(std::size_t n) {
    if (atEnd_ || n == 0) return 0;
    if (rows_.empty()) return loadFrom(files::Position::first(), n) ? rowCount() : -1;
    const files::Row& last = rows_.back();
    std::vector<files::Row> got;
    if (!read(files::Position::after(last.id, last.bytes), files::Direction::Forward, n, got))
        return -1;
    if (got.size() < n) atEnd_ = true;
    if (got.empty()) return 0;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(got.size()) - 1);
    for (files::Row& r : got) rows_.push_back(std::move(r));
    endInsertRows();
    return static_cast<int>(got.size());
}

int BrowseModel::fetchBefore(std::size_t n) {
    if (atStart_ || n == 0) return 0;
    if (rows_.empty()) return loadLast(n) ? rowCount() : -1;
    const files::Row& first = rows_.front();
    std::vector<files::Row> got;
    if (!read(files::Position::before(first.id, first.bytes), files::Direction::Backward, n, got))
        return -1;
    if (got.size() < n) atStart_ = true;
    if (got.empty()) return 0;
    std::reverse(got.begin(), got.end());
    beginInsertRows({}, 0, static_cast<int>(got.size()) - 1);
    rows_.insert(rows_.begin(), std::make_move_iterator(got.begin()),
                 std::make_move_iterator(got.end()));
    endInsertRows();
    return static_cast<int>(got.size());
}

void BrowseModel::trimFront(std::size_t keep) {
    if (rows_.size() <= keep) return;
    const int drop = static_cast<int>(rows_.size() - keep);
    beginRemoveRows({}, 0, drop - 1);
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    atStart_ = false;
    endRemoveRows();
}

void BrowseModel::trimBack(std::size_t keep) {
    if (rows_.size() <= keep) return;
    const int from = static_cast<int>(keep);
    beginRemoveRows({}, from, rowCount() - 1);
    rows_.erase(rows_.begin() + from, rows_.end());
    atEnd_ = false;
    endRemoveRows();
}

}  // namespace pordex::ui
