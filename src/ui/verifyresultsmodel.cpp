/*
 * Shows report rows in a table model and filters them by outcome through a proxy. append copies
 * incoming rows to the end and keeps a per-outcome tally, which count() reads. data answers each
 * role from a single row: text for display and tooltips, numbers or outcome ranks for sorting, and
 * colours and a bold font by outcome. OutcomeFilter checks each source row's OutcomeRole against
 * the one outcome chosen, or accepts every row when none is chosen.
 */
#include "ui/verifyresultsmodel.h"

#include "catalogue/filenames.h"
#include "ui/look.h"

#include <QBrush>
#include <QFont>

using namespace Qt::StringLiterals;

namespace {

// The order a sort by outcome shows them in: what needs attention first.
int rank(VerifyOutcome outcome)
{
    // Sorting compares these ranks, so Corrupted (0) comes before Ok (10). A value not listed gets
    // 11 and sorts last.
    switch (outcome) {
    case VerifyOutcome::Corrupted: return 0;
    case VerifyOutcome::Unreadable: return 1;
    case VerifyOutcome::Missing: return 2;
    case VerifyOutcome::Modified: return 3;
    case VerifyOutcome::Moved: return 4;
    case VerifyOutcome::New: return 5;
    case VerifyOutcome::Offline: return 6;
    case VerifyOutcome::Digested: return 7;
    case VerifyOutcome::Catalogued: return 8;
    case VerifyOutcome::Unchanged: return 9;
    case VerifyOutcome::Ok: return 10;
    }
    return 11;
}

// Silent corruption is what users fear most: its rows are white on red, in bold.
const QColor CorruptedColour(0xD0, 0x00, 0x00);

// std::nullopt means data() returns no ForegroundRole, so the view's default colour shows. White
// for Corrupted stands on the red background that BackgroundRole gives those rows.
std::optional<QColor> textColour(VerifyOutcome outcome)
{
    switch (outcome) {
    case VerifyOutcome::Corrupted: return QColor(Qt::white);
    case VerifyOutcome::Missing:
    case VerifyOutcome::Unreadable: return QColor(0xB0, 0x00, 0x00);
    case VerifyOutcome::Modified: return QColor(0xA0, 0x50, 0x00);
    case VerifyOutcome::Moved: return QColor(0x00, 0x40, 0xC0);
    case VerifyOutcome::New: return QColor(0x00, 0x80, 0x00);
    case VerifyOutcome::Digested: return QColor(0x00, 0x70, 0x70);
    case VerifyOutcome::Offline: return QColor(0x70, 0x70, 0x70);
    default: return std::nullopt;
    }
}

// A negative value marks a size that was not found, so -1 gives an empty cell rather than "-1".
QString numberOrNothing(qint64 value)
{
    return value < 0 ? QString() : QString::number(value);
}

} // namespace

QString VerifyResultsModel::outcomeText(VerifyOutcome outcome)
{
    switch (outcome) {
    case VerifyOutcome::Ok: return tr("正常");
    case VerifyOutcome::Corrupted: return tr("已损坏");
    case VerifyOutcome::Modified: return tr("已修改");
    case VerifyOutcome::Missing: return tr("找不到");
    case VerifyOutcome::Offline: return tr("未连接");
    case VerifyOutcome::Unreadable: return tr("无法读取");
    case VerifyOutcome::Digested: return tr("新算出 MD5");
    case VerifyOutcome::Unchanged: return tr("未改变");
    case VerifyOutcome::New: return tr("新文件");
    case VerifyOutcome::Moved: return tr("已移动");
    case VerifyOutcome::Catalogued: return tr("已在目录中");
    }
    return {};
}

void VerifyResultsModel::append(std::vector<ReportRow> rows)
{
    // Without this return, an empty batch would call beginInsertRows with last below first (first,
    // first - 1).
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    // New rows always go at the end. With 5 rows held and 3 arriving, the rows announced are 5 to
    // 7.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (ReportRow &row : rows) {
        // Tallies only ever grow, because rows are never removed.
        ++m_counts[row.outcome];
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
}

qint64 VerifyResultsModel::count(VerifyOutcome outcome) const
{
    const auto found = m_counts.find(outcome);
    // An outcome that never arrived counts 0.
    return found == m_counts.end() ? 0 : found->second;
}

QString VerifyResultsModel::text(const ReportRow &row, int column) const
{
    const RecordSnapshot *stored = row.stored;
    switch (column) {
    case OutcomeColumn: return outcomeText(row.outcome);
    case PlaceColumn: return row.place;
    // When the file was found under a new name, the cell shows both names as "old → new".
    case RealFileColumn: return row.newFile.isEmpty() ? row.realFile : row.realFile + u" → "_s + row.newFile;
    // Rows without a stored snapshot have empty stored columns.
    case StoredSizeColumn: return stored ? QString::number(stored->size) : QString();
    case FoundSizeColumn: return numberOrNothing(row.foundSize);
    case StoredDateColumn: return stored ? m_dates.text(stored->date) : QString();
    // A negative foundDate means no date was found, which gives an empty cell.
    case FoundDateColumn: return row.foundDate < 0 ? QString() : m_dates.text(row.foundDate);
    case StoredMd5Column: return stored ? stored->md5.toString() : QString();
    case FoundMd5Column: return row.foundDigest;
    case NoteColumn: return noteOf(row);
    }
    return {};
}

QString VerifyResultsModel::noteOf(const ReportRow &row)
{
    // The reason may be empty. removeAll below drops empty strings so that join leaves no stray ";
    // ".
    QStringList notes{row.reason};
    const SnapshotDisk *disk = row.stored ? row.stored->disk.get() : nullptr;
    // Offline takes precedence. A disk that is mounted elsewhere is only mentioned when the row is
    // not Offline.
    if (disk && row.outcome == VerifyOutcome::Offline)
        notes << tr("磁盘“%1”未连接").arg(disk->disk.displayName());
    else if (disk && disk->reach == FileReach::Kind::Elsewhere)
        notes << tr("在磁盘“%1”上, 现在挂载于 %2").arg(disk->disk.displayName(), readablePath(disk->mountPoint));
    notes.removeAll(QString());
    return notes.join(u"; "_s);
}

// Columns with a number sort by that number. Missing stored sizes and dates become -1, so they
// sort before any real value. The other columns return an invalid variant, and data() then sorts
// them by their text.
QVariant VerifyResultsModel::sortValue(const ReportRow &row, int column)
{
    const RecordSnapshot *stored = row.stored;
    switch (column) {
    case OutcomeColumn: return rank(row.outcome);
    case StoredSizeColumn: return stored ? stored->size : qint64(-1);
    case FoundSizeColumn: return row.foundSize;
    case StoredDateColumn: return stored ? stored->date : -1.0;
    case FoundDateColumn: return row.foundDate;
    default: return {};
    }
}

QVariant VerifyResultsModel::data(const QModelIndex &index, int role) const
{
    // Guards against indices from a stale view or an invalid index.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReportRow &shown = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(shown, index.column());
    case SortRole: {
        const QVariant value = sortValue(shown, index.column());
        // Columns with no numeric value fall back to their display text, so every column can be
        // sorted.
        return value.isValid() ? value : QVariant(text(shown, index.column()));
    }
    case OutcomeRole:
        return int(shown.outcome);
    case Qt::ForegroundRole:
        if (const std::optional<QColor> colour = textColour(shown.outcome))
            return QBrush(*colour);
        return {};
    case Qt::BackgroundRole:
        return shown.outcome == VerifyOutcome::Corrupted ? QVariant(QBrush(CorruptedColour)) : QVariant();
    case Qt::FontRole:
        if (shown.outcome == VerifyOutcome::Corrupted) {
            QFont bold = Look::interfaceFont();
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole: {
        // The two size columns are aligned right so that their digits line up. Every other column
        // is aligned left.
        const bool number = index.column() == StoredSizeColumn || index.column() == FoundSizeColumn;
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant VerifyResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers have text. Row numbers and other roles get nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case OutcomeColumn: return tr("结果");
    case PlaceColumn: return tr("目录位置");
    case RealFileColumn: return tr("真实文件");
    case StoredSizeColumn: return tr("记录的大小");
    case FoundSizeColumn: return tr("现在的大小");
    case StoredDateColumn: return tr("记录的日期");
    case FoundDateColumn: return tr("现在的日期");
    case StoredMd5Column: return tr("记录的 MD5 码");
    case FoundMd5Column: return tr("现在的 MD5 码");
    case NoteColumn: return tr("说明");
    }
    return {};
}

void OutcomeFilter::showOnly(std::optional<VerifyOutcome> outcome)
{
    m_outcome = outcome;
    // invalidateFilter makes the proxy run filterAcceptsRow again for every source row.
    invalidateFilter();
}

bool OutcomeFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // With no outcome chosen, every row passes. This is the "all" filter button.
    if (!m_outcome)
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // OutcomeRole does not depend on the column, so column 0 serves for the whole row.
    return index.data(VerifyResultsModel::OutcomeRole).toInt() == int(*m_outcome);
}
