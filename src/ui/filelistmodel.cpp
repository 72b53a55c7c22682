/*
 * Keeps a flat list of record pointers for the shown folder, with a hash from record to row so
 * that catalogue notifications find their row without a search. The catalogue calls the observer
 * methods: additions append rows, removals and moves go through forgetRows, which resets the model
 * and rebuilds the hash, and removing the shown folder or resetting the catalogue empties the
 * list. A record change only widens a range of dirty rows, which a single-shot timer repaints with
 * one dataChanged. sortRows reorders m_rows alone and carries persistent indexes over by record,
 * so selections follow their records; every reorder must be followed by indexRows before rowOf is
 * trusted.
 */
#include "ui/filelistmodel.h"

#include "controls/pictures.h"

#include <QBrush>
#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// fileDate differences are fractions of a day, and a day has 86,400,000 milliseconds, so this is
// one millisecond in those units.
constexpr double OneMillisecond = 1.0 / 86400000.0; // in days
// Delay from the first change to the repaint; changes that come within it join the same repaint.
constexpr int RepaintDelayMs = 40;                   // as often as the eye follows
} // namespace

FileListModel::FileListModel(Catalogue &catalogue, QObject *parent)
    : QAbstractTableModel(parent), m_catalogue(catalogue), m_repaintTimer(new QTimer(this))
{
    // Single-shot, and recordChanged starts it only while idle, so the first change fixes the
    // deadline and later ones cannot keep pushing it back.
    m_repaintTimer->setSingleShot(true);
    m_repaintTimer->setInterval(RepaintDelayMs);
    connect(m_repaintTimer, &QTimer::timeout, this, &FileListModel::repaintChangedRows);
    // The catalogue is held by reference and used again in the destructor, so it must outlive this
    // model.
    m_catalogue.addObserver(this);
}

FileListModel::~FileListModel()
{
    m_catalogue.removeObserver(this);
}

void FileListModel::showRecords(const Folder *folder)
{
    beginResetModel();
    m_folder = folder;
    // Row numbers are about to change, so a pending range is dropped; a timer still running then
    // finds -1 and emits nothing.
    m_firstChanged = m_lastChanged = -1; // the whole list is drawn anew
    m_rows.clear();
    if (folder) {
        m_rows.reserve(folder->records().size());
        for (const auto &record : folder->records())
            m_rows.push_back(record.get());
    }
    // The hash is rebuilt inside the reset, so rowOf matches m_rows by the time the views are
    // told.
    indexRows();
    endResetModel();
}

void FileListModel::indexRows()
{
    // Rebuilt from scratch in m_rows order, so a record a sort moved from row 5 to row 0 now maps
    // to 0.
    m_rowOf.clear();
    m_rowOf.reserve(qsizetype(m_rows.size()));
    for (int row = 0; row < int(m_rows.size()); ++row)
        m_rowOf.insert(m_rows[size_t(row)], row);
}

FileDat *FileListModel::recordAt(int row) const
{
    // Negative or past-the-end rows give nullptr instead of reading outside the vector; data()
    // relies on this to answer nothing for stray indexes.
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : nullptr;
}

int FileListModel::rowOf(const FileDat *record) const
{
    // -1 for records not shown, such as those of other folders; recordChanged uses it to ignore
    // them.
    return m_rowOf.value(record, -1);
}

void FileListModel::recordChanged(FileDat *record, RecordChange)
{
    const int row = rowOf(record);
    if (row < 0)
        return;
    // The range grows to cover every row changed since the last repaint: changes at rows 7 and
    // then 3 give 3..7, and the rows between are repainted too.
    m_firstChanged = m_firstChanged < 0 ? row : std::min(m_firstChanged, row);
    m_lastChanged = std::max(m_lastChanged, row);
    if (!m_repaintTimer->isActive())
        m_repaintTimer->start();
}

void FileListModel::repaintChangedRows()
{
    // Clamped to the last row, so an index past the end is never built; an empty list gives last =
    // -1 and nothing is emitted.
    const int last = std::min(m_lastChanged, rowCount() - 1);
    if (m_firstChanged >= 0 && m_firstChanged <= last)
        Q_EMIT dataChanged(index(m_firstChanged, 0), index(last, ColumnCount - 1));
    m_firstChanged = m_lastChanged = -1;
}

const QString FileListModel::RecordsMimeType = u"application/x-sumvane-records"_s;

template <typename Leaves>
void FileListModel::forgetRows(Leaves leaves)
{
    // A reset invalidates the views' persistent indexes, so it is skipped when no row would leave.
    if (std::none_of(m_rows.begin(), m_rows.end(), leaves))
        return;
    beginResetModel();
    // The remaining rows keep their order.
    std::erase_if(m_rows, leaves);
    indexRows();
    m_firstChanged = m_lastChanged = -1;
    endResetModel();
}

void FileListModel::recordsAdded(Folder *folder, int first, int last)
{
    // Records added to any other folder do not belong to this list.
    if (folder != m_folder)
        return;
    // New rows go after the existing ones, even when the list was sorted; they are not put in sort
    // order. Adding records 10..12 inserts three rows at rowCount..rowCount+2.
    const int row = rowCount();
    beginInsertRows({}, row, row + last - first);
    for (int i = first; i <= last; ++i) {
        FileDat *record = folder->records()[size_t(i)].get();
        m_rowOf.insert(record, int(m_rows.size()));
        m_rows.push_back(record);
    }
    endInsertRows();
}

void FileListModel::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    // A set, so each row is tested in constant time against the records leaving.
    const QSet<const FileDat *> gone(records.cbegin(), records.cend());
    forgetRows([&](const FileDat *record) { return gone.contains(record); });
}

void FileListModel::recordsMoved(const std::vector<FileDat *> &records, Folder *target)
{
    // Drops every row whose record's folder is no longer the one shown, which covers the records
    // moved out.
    forgetRows([this](const FileDat *record) { return record->folder != m_folder; });
    if (target != m_folder)
        return;
    // The moved records are taken to be the last ones in the target's list: a target holding 8
    // records after 3 moved in gives first = 5, and rows for records 5..7 are added.
    const int first = int(target->records().size() - records.size());
    recordsAdded(target, first, int(target->records().size()) - 1);
}

void FileListModel::foldersAboutToBeRemoved(Folder *parent, int first, int last)
{
    if (!m_folder)
        return;
    for (int row = first; row <= last; ++row) {
        // The folders are still present, so the removed one can be looked up; the list empties if
        // the shown folder is a removed one or lies below it.
        const Folder *removed = m_catalogue.childrenOf(parent)[size_t(row)].get();
        if (m_folder == removed || Catalogue::isBelow(m_folder, removed))
            showRecords(nullptr);
    }
}

void FileListModel::catalogueAboutToBeReset()
{
    // Opens a reset that catalogueReset closes, so the two must come in pairs; the rows are
    // emptied now so that no view reads the old records while the reset runs.
    beginResetModel();
    m_folder = nullptr;
    m_rows.clear();
    m_rowOf.clear();
    m_firstChanged = m_lastChanged = -1;
}

void FileListModel::catalogueReset()
{
    endResetModel();
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    // Only real cells can be dragged.
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList FileListModel::mimeTypes() const
{
    return {RecordsMimeType};
}

QMimeData *FileListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // The data under the type is empty: the type only marks the drag as records from this list.
    data->setData(RecordsMimeType, {});
    return data;
}

bool FileListModel::sortRows(int column)
{
    if (!isSortable(column))
        return false;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index's record is noted before the rows move, so the index can be pointed at
    // the same record afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<const FileDat *> recordsBefore;
    recordsBefore.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        recordsBefore.push_back(recordAt(index.row()));

    switch (column) {
    case NameColumn: {
        // Locale-aware and case-insensitive; a sort key is built once per record so that the n log
        // n comparisons do not redo collation.
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QCollatorSortKey, FileDat *>> keyed;
        keyed.reserve(m_rows.size());
        for (FileDat *record : m_rows)
            keyed.emplace_back(collator.sortKey(record->name), record);
        // Stable, so records with equal names keep their current order; the size and date sorts
        // are stable for the same reason.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
        for (size_t row = 0; row < keyed.size(); ++row)
            m_rows[row] = keyed[row].second;
        break;
    }
    case SizeColumn:
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const FileDat *a, const FileDat *b) { return a->size < b->size; });
        break;
    case DateColumn:
        // Dates closer than a millisecond count as equal.
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const FileDat *a, const FileDat *b) {
            // a comes first only when b is at least a millisecond later; two dates 0.5 ms apart
            // are each not less than the other, so the stable sort leaves them in place.
            return b->fileDate - a->fileDate >= OneMillisecond;
        });
        break;
    }
    // Must come before rowOf is used in the loop below.
    indexRows();
    m_firstChanged = m_lastChanged = -1; // the whole list is drawn anew

    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after << index(rowOf(recordsBefore[size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void FileListModel::setDateCaption(const QString &caption)
{
    m_dateCaption = caption;
    // Tells the views to fetch the date column's caption again.
    Q_EMIT headerDataChanged(Qt::Horizontal, DateColumn, DateColumn);
}

QString FileListModel::dateCaptionForLocale(const QLocale &locale)
{
    // Names the locale's short date and short time formats, lowercased and joined by a space.
    return tr("日期 / 时间 (%1)")
        .arg(locale.dateFormat(QLocale::ShortFormat).toLower() + u' ' + locale.timeFormat(QLocale::ShortFormat).toLower());
}

int FileListModel::imageIndexForState(quint8 state)
{
    // Any state not listed here gets picture 0.
    switch (state) {
    case StateDone:
        return 1;
    case StateComputing:
        return 3;
    case StateMissing:
        return 2;
    default:
        return 0;
    }
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    const FileDat *record = recordAt(index.row());
    if (!record)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Columns past the last one get nothing, since field() has no entry for them.
        return index.column() < ColumnCount ? RecordColumns::text(*record, field(index.column()), m_dates) : QVariant();
    case Qt::DecorationRole:
        if (index.column() == NameColumn)
            return Pictures::fileImage(imageIndexForState(record->state));
        return {};
    case Qt::ForegroundRole:
        // Records being computed show blue text; missing ones show white text on the red
        // background given under BackgroundRole.
        if (record->state == StateComputing)
            return QBrush(Qt::blue);
        if (record->state == StateMissing)
            return QBrush(Qt::white);
        return {};
    case Qt::BackgroundRole:
        if (record->state == StateMissing)
            return QBrush(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() < ColumnCount ? QVariant::fromValue(RecordColumns::alignment(field(index.column())))
                                            : QVariant();
    case Qt::ToolTipRole:
        return verificationText(*record);
    default:
        return {};
    }
}

// What verification knows of the record, a line each, beside its row's own look: when it was last
// found good, and what was last found wrong since when. None for a record never verified.
QVariant FileListModel::verificationText(const FileDat &record) const
{
    // confirmedAt and findingSince are seconds since the epoch; they are shown in local time
    // through the same formatter the date column uses.
    const auto date = [&](quint32 seconds) {
        return m_dates.text(toDayCount(QDateTime::fromSecsSinceEpoch(seconds).toLocalTime()));
    };
    QStringList lines;
    // Zero means the record was never found good.
    if (record.confirmedAt != 0)
        lines << tr("上次校验无误: %1").arg(date(record.confirmedAt));
    // A finding with no start time shows as unknown.
    const QString since = record.findingSince != 0 ? date(record.findingSince) : tr("未知");
    if (record.finding == FindingMissing)
        lines << tr("校验时缺失, 自 %1 起").arg(since);
    else if (record.finding == FindingCorrupted)
        lines << tr("校验时损坏 (内容与 MD5 不符), 自 %1 起").arg(since);
    // A null variant means no tooltip at all.
    return lines.isEmpty() ? QVariant() : QVariant(lines.join(u'\n'));
}

RecordColumns::Field FileListModel::field(int column)
{
    static constexpr RecordColumns::Field fields[ColumnCount] = {
        RecordColumns::Field::Name,    RecordColumns::Field::Size, RecordColumns::Field::Date,
        RecordColumns::Field::Comment, RecordColumns::Field::Md5,  RecordColumns::Field::RealPath};
    // No range check here: callers keep column within 0..ColumnCount-1.
    return fields[column];
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return RecordColumns::headerData(field(section), role, m_dateCaption);
}
