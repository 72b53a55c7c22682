#pragma once

#include "catalogue/support.h"
#include "verify/verificationreport.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The results of a verification or of a check of disk files, one row each, in the order they
// came. Rows are copies made when the results arrived: the model holds nothing of the catalogue,
// so whatever happens to the catalogue later, it shows the report as it was.
class VerifyResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        OutcomeColumn,
        PlaceColumn,
        RealFileColumn,
        StoredSizeColumn,
        FoundSizeColumn,
        StoredDateColumn,
        FoundDateColumn,
        StoredMd5Column,
        FoundMd5Column,
        NoteColumn,
        ColumnCount
    };
    // Sizes and dates as numbers, outcomes by their rank: what sorting compares.
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int OutcomeRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // The records as the verification found them, which the rows' stored fields point into.
    void keepSnapshot(SharedSnapshot snapshot) { m_snapshot = std::move(snapshot); }
    void append(std::vector<ReportRow> rows);
    const ReportRow &row(int row) const { return m_rows[size_t(row)]; }
    qint64 count(VerifyOutcome outcome) const;

    static QString outcomeText(VerifyOutcome outcome);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const ReportRow &row, int column) const;
    // Why a file could not be read, and what of its disk: not connected, or read at another place.
    static QString noteOf(const ReportRow &row);
    static QVariant sortValue(const ReportRow &row, int column);

    SharedSnapshot m_snapshot;
    std::vector<ReportRow> m_rows;
    std::map<VerifyOutcome, qint64> m_counts;
    DateTimeFormatter m_dates;
};

// The rows of one outcome, or all of them.
class OutcomeFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void showOnly(std::optional<VerifyOutcome> outcome);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::optional<VerifyOutcome> m_outcome;
};
