// ado::Recordset: the client-side cursor engine. Its positions, moves and view are described at
// the top of ado/recordset.h.
#include "ado/recordset.h"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <utility>

#include "ado/errors.h"
#include "ado/row_order.h"
#include "base/component.h"
#include "base/exceptions.h"

namespace ado {

namespace {

[[noreturn]] void Fail(const char* message) {
    throw base::EOleError(message);
}

}  // namespace

bool ReadPendingRows(size_t count) {
    return provider::ReadPendingRows(count);
}

void SetPendingRowsHook(std::function<void()> hook) {
    provider::SetPendingRowsHook(std::move(hook));
}

// --- opening and closing ---

bool Recordset::Open(std::shared_ptr<Connection> connection, const std::string& source,
                     provider::SourceKind kind, const std::vector<provider::Param>& params,
                     CursorType cursor, LockType lock) {
    Close();
    if (!connection) {
        Fail(msg::kNoConnection);
    }
    provider::OpenResult result = connection->Session().Open(source, kind, params);
    if (!result.rowset) {
        return false;
    }
    connection_ = std::move(connection);
    source_ = source;
    kind_ = kind;
    params_ = params;
    cursor_ = cursor;
    lock_ = lock;
    rowset_ = std::move(result.rowset);
    ResetNatural();
    RebuildView();
    pos_ = 0;
    return true;
}

void Recordset::Close() {
    matched_.reset();
    rowset_.reset();
    connection_.reset();
    params_.clear();
    ResetNatural();
    sorted_ = {};
    view_ = {};
    viewOwn_ = false;
    sortedValid_ = false;
    sortPending_ = false;
    passedUnsorted_ = false;
    // Column numbers mean nothing for the next source.
    sort_.clear();
    restriction_.clear();
    pos_ = -1;
}

void Recordset::Requery() {
    RequireOpen();
    provider::OpenResult result = connection_->Session().Open(source_, kind_, params_);
    if (!result.rowset) {
        Close();
        return;
    }
    if (result.rowset->columns.size() != rowset_->columns.size()) {
        sort_.clear();
        restriction_.clear();
    }
    rowset_ = std::move(result.rowset);
    ResetNatural();
    sortedValid_ = false;
    passedUnsorted_ = false;
    RebuildView();
    pos_ = 0;
}

const std::vector<provider::Column>& Recordset::Columns() const {
    RequireOpen();
    return rowset_->columns;
}

int Recordset::ColumnIndex(const std::string& name) const {
    if (!rowset_) {
        return -1;
    }
    const auto& columns = rowset_->columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (base::SameText(columns[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Recordset::CanModify() const {
    if (!rowset_ || !connection_ || !connection_->Connected()) {
        return false;
    }
    const bool writableLock = lock_ == LockType::Optimistic || lock_ == LockType::Pessimistic ||
                              lock_ == LockType::BatchOptimistic;
    // A read-only file still lets the user edit: its save is refused by the provider, whose
    // message names the file, and the record stays in editing with what was typed.
    return writableLock && !rowset_->baseTable.empty();
}

// --- the view ---

std::int64_t Recordset::RecordCount() const {
    RequireOpen();
    return static_cast<std::int64_t>(ViewCount());
}

void Recordset::SetSort(std::vector<size_t> columns) {
    RequireOpen();
    for (size_t column : columns) {
        CheckColumn(column);
    }
    sort_ = std::move(columns);
    sortedValid_ = false;
    passedUnsorted_ = false;
    if (sort_.empty()) {
        sorted_ = {};
    }
    RebuildView();
    pos_ = 0;
}

void Recordset::SetRestriction(std::vector<Match> conditions) {
    RequireOpen();
    for (const Match& m : conditions) {
        CheckColumn(m.column);
    }
    restriction_ = std::move(conditions);
    RebuildView();
    pos_ = 0;
}

void Recordset::SetSortAndRestriction(std::vector<size_t> columns, std::vector<Match> conditions) {
    RequireOpen();
    for (size_t column : columns) {
        CheckColumn(column);
    }
    for (const Match& m : conditions) {
        CheckColumn(m.column);
    }
    sort_ = std::move(columns);
    sortedValid_ = false;
    passedUnsorted_ = false;
    if (sort_.empty()) {
        sorted_ = {};
    }
    restriction_ = std::move(conditions);
    RebuildView();
    pos_ = 0;
}

// --- the natural order, the sorted order and the view ---

void Recordset::ResetNatural() {
    natural_ = {};
    naturalIdentity_ = true;
}

std::uint32_t Recordset::NaturalAt(size_t i) const {
    return naturalIdentity_ ? static_cast<std::uint32_t>(i) : natural_[i];
}

void Recordset::SpellOutNatural(size_t count) {
    if (!naturalIdentity_) {
        return;
    }
    assert(rowset_->Complete());
    natural_.resize(count);
    std::iota(natural_.begin(), natural_.end(), 0u);
    naturalIdentity_ = false;
}

void Recordset::EnsureOrder() const {
    if (sort_.empty() || sortedValid_) {
        sortPending_ = false;
        return;
    }
    const detail::SortKeys keys(rowset_->rows, rowset_->columns, sort_);
    sorted_.resize(NaturalCount());
    for (size_t i = 0; i < sorted_.size(); ++i) {
        sorted_[i] = NaturalAt(i);
    }
    keys.Sort(sorted_);
    sortedValid_ = true;
    sortPending_ = false;
}

size_t Recordset::OrderCount() const {
    if (sortPending_) {
        EnsureOrder();
    }
    return sort_.empty() ? NaturalCount() : sorted_.size();
}

std::uint32_t Recordset::OrderAt(size_t i) const {
    if (sortPending_) {
        EnsureOrder();
    }
    return sort_.empty() ? NaturalAt(i) : sorted_[i];
}

std::uint32_t Recordset::ViewAt(size_t pos) const {
    return viewOwn_ ? view_[pos] : OrderAt(pos);
}

void Recordset::RebuildView() {
    matched_.reset();
    if (!restriction_.empty() && !rowset_->Complete() && MatchInFile()) {
        return;
    }
    // A sort or a restriction reads every row now, so that a file that fails says so here; the
    // sort itself is made when the order is first used.
    if (!sort_.empty() || !restriction_.empty()) {
        rowset_->ReadAll();
    }
    sortPending_ = !sort_.empty() && !sortedValid_;
    if (restriction_.empty()) {
        view_ = {};
        viewOwn_ = false;
        return;
    }
    view_.clear();
    viewOwn_ = true;
    std::vector<detail::Criterion> criteria;
    criteria.reserve(restriction_.size());
    for (const Match& m : restriction_) {
        criteria.push_back(detail::MakeCriterion(m.column, rowset_->columns[m.column], m.value));
        if (criteria.back().kind == detail::Criterion::Kind::Never) {
            return;
        }
    }

    // The conditions that fix the leading sort columns, in sort order: their matches are one run
    // of the sorted rows.
    std::vector<const detail::Criterion*> leading;
    std::vector<bool> used(criteria.size(), false);
    for (size_t column : sort_) {
        size_t i = 0;
        while (i < criteria.size() && (used[i] || criteria[i].column != column)) {
            ++i;
        }
        if (i == criteria.size()) {
            break;
        }
        used[i] = true;
        leading.push_back(&criteria[i]);
    }
    const provider::RowStore& rows = rowset_->rows;
    auto matches = [&](std::uint32_t row) {
        for (size_t c = 0; c < criteria.size(); ++c) {
            if (!used[c] && detail::CompareRow(rows, row, criteria[c]) != 0) {
                return false;
            }
        }
        return true;
    };
    if (!sortedValid_ && !passedUnsorted_ && leading.size() == sort_.size()) {
        // Rows equal in every sort column keep their natural order, so the first restriction
        // that fixes every sort column, before the rows were sorted, is one pass over the
        // natural order: a master's detail shows with no sort. The sort is made for the next
        // restriction, which it then makes a search.
        passedUnsorted_ = true;
        for (size_t i = 0; i < NaturalCount(); ++i) {
            const std::uint32_t row = NaturalAt(i);
            bool fixed = true;
            for (const detail::Criterion* c : leading) {
                fixed = fixed && detail::CompareRow(rows, row, *c) == 0;
            }
            if (fixed && matches(row)) {
                view_.push_back(row);
            }
        }
        // An empty value matches null and the empty text, which the sort puts apart, null first.
        if (std::any_of(leading.begin(), leading.end(), [](const detail::Criterion* c) {
                return c->textColumn && c->kind == detail::Criterion::Kind::NullOrEmpty;
            })) {
            detail::SortKeys(rows, rowset_->columns, sort_).Sort(view_);
        }
        return;
    }
    EnsureOrder();
    size_t first = 0;
    size_t last = OrderCount();
    if (!leading.empty()) {
        auto compare = [&](std::uint32_t row) {
            for (const detail::Criterion* c : leading) {
                if (const int r = detail::CompareRow(rows, row, *c); r != 0) {
                    return r;
                }
            }
            return 0;
        };
        // The first order position in [lo, hi) whose row does not satisfy `before`.
        auto partitionPoint = [&](size_t lo, size_t hi, auto before) {
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (before(OrderAt(mid))) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            return lo;
        };
        first = partitionPoint(first, last, [&](std::uint32_t r) { return compare(r) < 0; });
        last = partitionPoint(first, last, [&](std::uint32_t r) { return compare(r) == 0; });
    }
    for (size_t i = first; i < last; ++i) {
        const std::uint32_t row = OrderAt(i);
        if (matches(row)) {
            view_.push_back(row);
        }
    }
}

bool Recordset::MatchInFile() {
    if (!connection_ || !connection_->Connected()) {
        return false;
    }
    std::vector<detail::Criterion> criteria;
    std::vector<provider::TextMatch> texts;
    for (const Match& m : restriction_) {
        criteria.push_back(detail::MakeCriterion(m.column, rowset_->columns[m.column], m.value));
        const detail::Criterion& c = criteria.back();
        if (!c.textColumn || c.kind == detail::Criterion::Kind::Never) {
            return false;
        }
        texts.push_back(
            {m.column, c.kind == detail::Criterion::Kind::Text ? c.text : std::string()});
    }
    std::unique_ptr<provider::RowStore> rows =
        connection_->Session().MatchingRows(source_, kind_, *rowset_, texts);
    if (!rows) {
        return false;
    }
    // The file compares as the rows in memory are compared; each row is still held to the same
    // criteria, so that the view is what the rows in memory would give.
    view_.clear();
    for (std::uint32_t row = 0; row < rows->Size(); ++row) {
        if (std::all_of(criteria.begin(), criteria.end(), [&](const detail::Criterion& c) {
                return detail::CompareRow(*rows, row, c) == 0;
            })) {
            view_.push_back(row);
        }
    }
    if (!sort_.empty()) {
        detail::SortKeys(*rows, rowset_->columns, sort_).Sort(view_);
    }
    matched_ = std::move(rows);
    viewOwn_ = true;
    return true;
}

void Recordset::LeaveMatched() {
    if (!matched_) {
        return;
    }
    rowset_->ReadAll();
#ifndef NDEBUG
    std::vector<std::int64_t> heldApart;
    for (std::uint32_t row : view_) {
        heldApart.push_back(matched_->Rowid(row));
    }
#endif
    const std::int64_t pos = pos_;
    RebuildView();
    pos_ = pos;
#ifndef NDEBUG
    assert(heldApart.size() == ViewCount());
    for (size_t i = 0; i < heldApart.size(); ++i) {
        assert(heldApart[i] == rowset_->rows.Rowid(ViewAt(i)));
    }
#endif
}

base::Variant Recordset::ValueThroughView(std::int64_t pos, size_t column) const {
    const std::uint32_t row = Physical(pos);
    CheckColumn(column);
    if (matched_) {
        return matched_->Get(row, column);
    }
    const auto [store, index] = rowset_->Find(row);
    if (store == nullptr) {
        // The file failed before the row could be read; the view has shrunk to what was read.
        throw base::EProviderError(msg::RowNotRead(pos));
    }
    return store->Get(index, column);
}

// --- the current position ---

void Recordset::SetPosition(std::int64_t pos) {
    RequireOpen();
    const auto n = static_cast<std::int64_t>(ViewCount());
    if (pos < -1 || pos > n) {
        throw base::EOleError(msg::PositionOutOfRange(pos, -1, n));
    }
    pos_ = pos;
}

bool Recordset::Bof() const {
    RequireOpen();
    return pos_ < 0 || ViewCount() == 0;
}

bool Recordset::Eof() const {
    RequireOpen();
    const auto n = static_cast<std::int64_t>(ViewCount());
    return pos_ >= n || n == 0;
}

void Recordset::MoveFirst() {
    RequireOpen();
    pos_ = 0;
}

void Recordset::MoveLast() {
    RequireOpen();
    const auto n = static_cast<std::int64_t>(ViewCount());
    pos_ = n == 0 ? 0 : n - 1;
}

void Recordset::MoveNext() {
    if (Eof()) {
        Fail(msg::kAfterLast);
    }
    ++pos_;
}

void Recordset::MovePrevious() {
    RequireOpen();
    if (cursor_ == CursorType::ForwardOnly) {
        Fail(msg::kForwardOnly);
    }
    if (Bof()) {
        Fail(msg::kBeforeFirst);
    }
    --pos_;
}

void Recordset::Move(std::int64_t count) {
    RequireOpen();
    if (count < 0 && cursor_ == CursorType::ForwardOnly) {
        Fail(msg::kForwardOnly);
    }
    if (count > 0 && Eof()) {
        Fail(msg::kAfterLast);
    }
    if (count < 0 && Bof()) {
        Fail(msg::kBeforeFirst);
    }
    if (count == 0) {
        if (Bof() || Eof()) {
            Fail(msg::kNoCurrentRecord);
        }
        return;
    }
    // Here the view has rows, and pos_ is -1..n-1 when moving on, 0..n when moving back; a target
    // past either end stops there. Written so that no sum can overflow.
    const auto n = static_cast<std::int64_t>(ViewCount());
    if (count > 0) {
        pos_ = count >= n - pos_ ? n : pos_ + count;
    } else {
        pos_ = count < -pos_ ? -1 : pos_ + count;
    }
}

base::Variant Recordset::CurrentValue(size_t column) const {
    if (Bof() || Eof()) {
        Fail(msg::kNoCurrentRecord);
    }
    return ValueAt(pos_, column);
}

// --- writing back ---

void Recordset::UpdateRow(std::int64_t pos, const std::vector<base::Variant>& values,
                          const std::vector<bool>& changed) {
    RequireWritable();
    const std::uint32_t row = Physical(pos);
    CheckRow(values, changed);
    provider::RowImage image = ImageOf(row);
    image.current = values;
    image.changed = changed;
    connection_->Session().UpdateRow(*rowset_, image);

    // The file has the row; the store follows.
    for (size_t c = 0; c < values.size(); ++c) {
        if (!changed[c]) {
            continue;
        }
        rowset_->rows.Set(row, c, values[c]);
        if (std::find(sort_.begin(), sort_.end(), c) != sort_.end()) {
            sortedValid_ = false;
        }
    }
}

std::int64_t Recordset::InsertRow(std::int64_t pos, const std::vector<base::Variant>& values,
                                  const std::vector<bool>& changed) {
    RequireWritable();
    const auto n = static_cast<std::int64_t>(ViewCount());
    if (pos < 0 || pos > n) {
        throw base::EOleError(msg::RowOutOfRange(pos, 0, n));
    }
    CheckRow(values, changed);
    provider::RowImage image;
    image.current = values;
    image.changed = changed;
    const std::int64_t rowid = connection_->Session().InsertRow(*rowset_, image);

    // The file may hold more than was written (a new key, column defaults): keep what it holds,
    // or the row's next write would not find it by its original values.
    std::vector<base::Variant> stored;
    if (rowid != provider::kNoRowid) {
        try {
            stored = connection_->Session().ReadRow(*rowset_, rowid);
        } catch (const base::Exception&) {
            stored.clear();
        }
    }
    // In natural order the row goes before the row it was inserted before, or after the view's
    // last row when appended; while the view is the natural order itself, that is the same
    // position.
    const size_t naturalCount = NaturalCount();
    size_t natural = naturalCount;
    if (sort_.empty() && restriction_.empty()) {
        natural = static_cast<size_t>(pos);
    } else if (pos < n) {
        natural = NaturalIndexOf(ViewAt(static_cast<size_t>(pos)));
    } else if (n > 0) {
        natural = NaturalIndexOf(ViewAt(static_cast<size_t>(n - 1))) + 1;
    }
    provider::RowStore& rows = rowset_->rows;
    const auto row = static_cast<std::uint32_t>(rows.AppendRow(rowid));
    for (size_t c = 0; c < values.size(); ++c) {
        if (stored.size() == values.size()) {
            rows.Set(row, c, stored[c]);
        } else if (changed[c]) {
            rows.Set(row, c, values[c]);
        }
    }
    // A row appended at the end of the natural order keeps it the identity: it is the new last
    // physical row.
    if (!naturalIdentity_ || natural != naturalCount) {
        SpellOutNatural(naturalCount);
        natural_.insert(natural_.begin() + static_cast<std::ptrdiff_t>(natural), row);
    }
    if (viewOwn_) {
        view_.insert(view_.begin() + pos, row);
    } else if (!sort_.empty()) {
        sorted_.insert(sorted_.begin() + pos, row);
    }
    sortedValid_ = false;
    pos_ = pos;
    return pos;
}

void Recordset::DeleteRow(std::int64_t pos) {
    RequireWritable();
    const std::uint32_t row = Physical(pos);
    connection_->Session().DeleteRow(*rowset_, ImageOf(row));

    const size_t natural = NaturalIndexOf(row);
    SpellOutNatural(NaturalCount());
    natural_.erase(natural_.begin() + static_cast<std::ptrdiff_t>(natural));
    if (viewOwn_) {
        view_.erase(view_.begin() + pos);
        if (sortedValid_) {
            sorted_.erase(std::find(sorted_.begin(), sorted_.end(), row));
        }
    } else if (!sort_.empty()) {
        sorted_.erase(sorted_.begin() + pos);  // the view itself, whether up to date or not
    }
    if (pos_ > pos) {
        --pos_;
    }
}

size_t Recordset::MemoryBytes() const {
    size_t bytes = sizeof(*this);
    if (rowset_) {
        bytes += rowset_->rows.MemoryBytes();
    }
    if (matched_) {
        bytes += matched_->MemoryBytes();
    }
    bytes += (natural_.capacity() + sorted_.capacity() + view_.capacity()) * sizeof(std::uint32_t);
    return bytes;
}

// --- helpers ---

void Recordset::RequireOpen() const {
    if (!rowset_) {
        Fail(msg::kRecordsetClosed);
    }
}

void Recordset::RequireWritable() {
    RequireOpen();
    if (lock_ != LockType::Optimistic && lock_ != LockType::Pessimistic &&
        lock_ != LockType::BatchOptimistic) {
        Fail(msg::kReadOnlyLock);
    }
    if (rowset_->baseTable.empty()) {
        Fail(msg::kNoBaseTable);
    }
    // A read-only file is left to the provider, whose message names the file.
    // A write changes the file: the rows not read yet are read first, from the file as it was.
    rowset_->ReadAll();
    LeaveMatched();
}

void Recordset::CheckRow(const std::vector<base::Variant>& values,
                         const std::vector<bool>& changed) const {
    const size_t count = rowset_->columns.size();
    if (values.size() != count || changed.size() != count) {
        throw base::EOleError(msg::RowValueCount(count, values.size()));
    }
}

void Recordset::CheckColumn(size_t column) const {
    RequireOpen();
    const size_t count = rowset_->columns.size();
    if (column >= count) {
        throw base::EOleError(
            msg::ColumnOutOfRange(column, 0, static_cast<std::int64_t>(count) - 1));
    }
}

std::uint32_t Recordset::Physical(std::int64_t pos) const {
    RequireOpen();
    const auto n = static_cast<std::int64_t>(ViewCount());
    if (pos < 0 || pos >= n) {
        if (n == 0) {
            Fail(msg::kNoCurrentRecord);
        }
        throw base::EOleError(msg::RowOutOfRange(pos, 0, n - 1));
    }
    return ViewAt(static_cast<size_t>(pos));
}

provider::RowImage Recordset::ImageOf(std::uint32_t row) const {
    const provider::RowStore& rows = rowset_->rows;
    provider::RowImage image;
    image.rowid = rows.Rowid(row);
    image.original.reserve(rows.ColumnCount());
    for (size_t c = 0; c < rows.ColumnCount(); ++c) {
        image.original.push_back(rows.Get(row, c));
    }
    return image;
}

size_t Recordset::NaturalIndexOf(std::uint32_t row) const {
    if (naturalIdentity_) {
        return row;
    }
    const auto it = std::find(natural_.begin(), natural_.end(), row);
    assert(it != natural_.end());
    return static_cast<size_t>(it - natural_.begin());
}

}  // namespace ado
