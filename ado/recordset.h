// ado::Recordset: the client-side cursor engine. It holds every row of a result (the provider's
// RowStore), a view of them in order (after an optional sort and an optional restriction to
// rows whose fields equal given values), a current position, and writes changed rows back
// through the provider one at a time.
//
// Positions in the view run 0..RecordCount()-1. The current position may also stand before the
// first row (BOF) or after the last (EOF):
//
//   position      Bof()  Eof()   current row
//   -1            true   false*  none          (* both true when the view is empty)
//   0..n-1        false  false   that row
//   n             false* true    none
//
// Moves, as the automation programs see them:
//   MoveFirst / MoveLast   to row 0 / n-1; on an empty view they stay, with BOF and EOF set.
//                          MoveFirst works on every cursor type: a forward-only cursor goes back
//                          to its first row (the result is held in memory), so listing twice works.
//   MoveNext               error at EOF; else one on (from the last row to EOF).
//   MovePrevious           error at BOF, and on a forward-only cursor; else one back.
//   Move(n)                from the current row; error when n moves on from EOF, back from BOF,
//                          or is 0 with no current row; a target past either end stops at EOF
//                          or BOF without error. Backwards is an error on a forward-only cursor.
// Reading a value with no current row is an error. Errors are base::EOleError (texts in
// ado/errors.h); the provider's own errors pass through as base::EProviderError.
//
// The view: the natural order holds the live physical rows in the order read (an inserted row
// placed where it was inserted). sorted_ is the natural order stably sorted by sort_, built when
// first needed and again after a write changed a sort column. The view is the natural order or
// sorted_, narrowed by the restriction: when the restriction fixes the leading sort columns, the
// matching run is found by binary search and only the run is read; otherwise every row is tested.
// The first restriction that fixes every sort column before the rows were ever sorted in that
// order is one pass over the natural order instead, with no sort (rows that tie keep their natural
// order); the next one sorts.
// The order and matching rules are in ado/row_order.h. Opening allocates per result, never per
// row: while the natural order is every physical row in turn (nothing inserted before the end,
// nothing deleted) it is not spelled out, and a view that is not restricted is its order itself,
// not a copy; so a table opened without sort or restriction costs the cursor nothing per row.
//
// A table that is still being read (provider.h, Rowset::feed) counts every row from the start; a
// row not read yet is read when its value is asked for, and a sort, a restriction or a write first
// reads them all. Until then the natural order stays the identity, so a position is a row. Only a
// restriction on text columns of such a table is the exception: its rows are found by the file's
// own scan, in the state of the file the rest is read from (provider.h, Session::MatchingRows),
// and held apart (matched_), sorted as the view would sort them, while the rest is read behind;
// positions then index them. They are the rows, in the order, that the rows in memory give, so the
// view turns to those at the next sort, restriction, requery or write (which reads every row
// first), with every position kept.
//
// A written row keeps its place in the view until the sort or the restriction is set again or the
// recordset is requeried, even when the write changed a value it was sorted or restricted by.
//
// On a closed recordset every member below except Open, Close, Active, Cursor, Position,
// ColumnIndex, CanModify and MemoryBytes raises "The recordset is closed".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "provider/provider.h"

namespace ado {

// Tables that recordsets are still reading (provider.h, Rowset::feed): ReadPendingRows reads up to
// `count` rows of them and returns true while any remain; the hook is called when one begins. The
// application reads them while it waits for events.
bool ReadPendingRows(size_t count);
void SetPendingRowsHook(std::function<void()> hook);

enum class CursorType { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };
enum class LockType {
    Unspecified = -1,
    ReadOnly = 1,
    Pessimistic = 2,
    Optimistic = 3,
    BatchOptimistic = 4
};

// One condition of a restriction: the column must equal the value (text compared exactly for a
// text column; a null or empty value asks for a null or empty text).
struct Match {
    size_t column = 0;
    base::Variant value;
};

class Recordset {
public:
    // Opens `source` through `connection`. Throws the provider's error and stays closed. An action
    // statement is carried out; the recordset then stays closed and `Open` returns false (the
    // caller reports that no rows came back). Opening an open recordset closes it first.
    bool Open(std::shared_ptr<Connection> connection, const std::string& source,
              provider::SourceKind kind, const std::vector<provider::Param>& params = {},
              CursorType cursor = CursorType::ForwardOnly, LockType lock = LockType::ReadOnly);
    void Close();
    bool Active() const { return rowset_ != nullptr; }
    // Runs the same source again with the same parameters (a refresh); keeps sort and restriction
    // and puts the cursor on the first row. On failure throws and keeps the rows it had.
    void Requery();

    const std::vector<provider::Column>& Columns() const;  // throws when closed
    // Index of the column named `name` (regardless of ASCII case), or -1.
    int ColumnIndex(const std::string& name) const;
    // True when rows may be changed: an optimistic, pessimistic or batch optimistic lock, a result
    // with a base table and an open connection. False when closed. A read-only file counts as
    // changeable here: its writes are refused by the provider with a message naming the file.
    bool CanModify() const;
    CursorType Cursor() const { return cursor_; }

    // --- the view ---
    std::int64_t RecordCount() const;  // rows in the view
    // Sorts the view by these columns, ascending, ties kept in their order (stable). Empty: none.
    // The cursor goes to the first row of the new view.
    void SetSort(std::vector<size_t> columns);
    // Restricts the view to rows matching every condition. Empty: no restriction. Fast when the
    // conditions are on the leading sort columns (a binary search), else one pass. The cursor goes
    // to the first row of the new view.
    void SetRestriction(std::vector<Match> conditions);
    // SetSort and SetRestriction at once: the rows are read for the two together, so that a
    // table still being read and restricted on text columns is not read whole for the sort.
    void SetSortAndRestriction(std::vector<size_t> columns, std::vector<Match> conditions);
    // The value at view position `pos` (0..n-1).
    base::Variant ValueAt(std::int64_t pos, size_t column) const {
        if (IsStoreCell(pos, column)) {
            return rowset_->rows.Get(static_cast<size_t>(pos), column);
        }
        return ValueThroughView(pos, column);
    }

    // --- the current position (automation programs) ---
    std::int64_t Position() const { return pos_; }
    void SetPosition(std::int64_t pos);  // -1..n
    bool Bof() const;
    bool Eof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(std::int64_t count);
    // The value of the current row.
    base::Variant Value(size_t column) const {
        // A current position that is a row read (IsStoreCell) is neither BOF nor EOF.
        if (IsStoreCell(pos_, column)) {
            return rowset_->rows.Get(static_cast<size_t>(pos_), column);
        }
        return CurrentValue(column);
    }

    // --- writing back, each one row at once through the provider ---
    // Each raises, changing nothing, when the lock is read-only or the result has no base table.
    // Values are of the columns' kinds already (the caller converts).
    //
    // Writes `values` (one per column; `changed` marks those to write) into the row at view
    // position `pos`. On failure nothing changes, here or in the file.
    void UpdateRow(std::int64_t pos, const std::vector<base::Variant>& values,
                   const std::vector<bool>& changed);
    // Inserts a row at view position `pos` (0..n; n appends); returns the position it took, which
    // becomes the current position. Columns not marked changed hold null in the view.
    std::int64_t InsertRow(std::int64_t pos, const std::vector<base::Variant>& values,
                           const std::vector<bool>& changed);
    // Deletes the row at view position `pos`; a current position after it moves back by one, so
    // it stays on its row; on the deleted row it now stands on the row after (or at EOF).
    void DeleteRow(std::int64_t pos);

    size_t MemoryBytes() const;

private:
    // True while a position is a physical row (no sort, no restriction, nothing inserted before
    // the end or deleted), that row is read already and the column is one of the result's: the
    // value is then a cell of the store, read straight, as a filter, a grid or a program's loop
    // reads every row in turn.
    bool IsStoreCell(std::int64_t pos, size_t column) const {
        return rowset_ != nullptr && naturalIdentity_ && !viewOwn_ && sort_.empty() &&
               column < rowset_->columns.size() && pos >= 0 &&
               static_cast<std::uint64_t>(pos) < rowset_->rows.Size();
    }
    // Value with every check: no current row, a closed recordset, a column out of range.
    base::Variant CurrentValue(size_t column) const;
    // ValueAt through the view, the position and the column checked, the row read when it is
    // not yet.
    base::Variant ValueThroughView(std::int64_t pos, size_t column) const;
    void RequireOpen() const;
    // Also reads every row and leaves the rows held apart, keeping every position.
    void RequireWritable();
    void CheckRow(const std::vector<base::Variant>& values, const std::vector<bool>& changed) const;
    void CheckColumn(size_t column) const;
    void RebuildView();
    // The view of a restriction found by the file's scan (matched_); false when it cannot be.
    bool MatchInFile();
    // Turns a view held apart into the same view of the rows in memory, every row read.
    void LeaveMatched();
    // The natural order: the identity (every physical row in turn) until an insert before the
    // end or a delete spells it out into natural_.
    void ResetNatural();
    size_t NaturalCount() const {
        return naturalIdentity_ ? (rowset_ ? rowset_->Total() : 0) : natural_.size();
    }
    std::uint32_t NaturalAt(size_t i) const;
    void SpellOutNatural(size_t count);
    // The order the view narrows: the natural order, or sorted_, brought up to date when the
    // view was rebuilt since the sort was last made (sortPending_).
    void EnsureOrder() const;
    size_t OrderCount() const;
    std::uint32_t OrderAt(size_t i) const;
    // The view: view_ when restricted, else the order itself.
    size_t ViewCount() const {
        if (!viewOwn_ && sort_.empty()) {
            return NaturalCount();  // the order is the natural order
        }
        return viewOwn_ ? view_.size() : OrderCount();
    }
    std::uint32_t ViewAt(size_t pos) const;
    std::uint32_t Physical(std::int64_t pos) const;       // checks the range
    provider::RowImage ImageOf(std::uint32_t row) const;  // rowid and original values
    size_t NaturalIndexOf(std::uint32_t row) const;

    std::shared_ptr<Connection> connection_;
    std::string source_;
    provider::SourceKind kind_ = provider::SourceKind::Auto;
    std::vector<provider::Param> params_;
    CursorType cursor_ = CursorType::ForwardOnly;
    LockType lock_ = LockType::ReadOnly;
    std::unique_ptr<provider::Rowset> rowset_;
    std::vector<std::uint32_t> natural_;  // the natural order, once spelled out
    bool naturalIdentity_ = true;         // natural_ not spelled out: row i is physical row i
    // the natural order sorted by sort_, when sort_ is set; made when first used
    mutable std::vector<std::uint32_t> sorted_;
    mutable bool sortedValid_ = false;  // sorted_ holds the natural order in sort_ order
    mutable bool sortPending_ = false;  // sorted_ is to be made before the order is used
    bool passedUnsorted_ = false;       // a restriction was found by a pass, the rows unsorted
    std::vector<std::uint32_t> view_;   // what positions index, while restricted (viewOwn_)
    bool viewOwn_ = false;              // else positions index the order itself
    // the rows of the restriction, found by the file's scan while the rest is still being read;
    // view_ then indexes them
    std::unique_ptr<provider::RowStore> matched_;
    std::vector<size_t> sort_;
    std::vector<Match> restriction_;
    std::int64_t pos_ = -1;
};

}  // namespace ado
