/*
 * Matches catalogue records against checked criteria, by one of two paths. One path is run, which
 * walks the live catalogue. The other is matches on SearchedRecord copies, which searchedRecords
 * makes so that another thread can test them. Both paths go through factsMatch, a template that
 * reads the same field names from FileDat and SearchedRecord, so one order of comparisons serves
 * both. When the name pattern gives up on a name, that record becomes a NamePatternTooComplex that
 * names it by catalogue path.
 */
#include "search/recordsearch.h"

using namespace Qt::StringLiterals;

namespace {

// None stays none; a bound's day count is put on the forward line, so it compares correctly with
// timelineDays of a file date on either side of zero.
std::optional<DateBound> onTimeline(const std::optional<DateBound> &bound)
{
    if (!bound)
        return std::nullopt;
    return DateBound{timelineDays(bound->days), bound->inclusive};
}

bool stateMatches(quint8 state, StateGroup group)
{
    switch (group) {
    case StateGroup::Done:
        return state == StateDone;
    case StateGroup::Pending:
        return state == StatePending || state == StateComputing;
    case StateGroup::Missing:
        return state == StateMissing;
    }
    // Reached only for a value outside the enumerators named above.
    return false;
}

} // namespace

NamePatternTooComplex::NamePatternTooComplex(FileDat *record, const QString &place)
    : Error(u"the name pattern is too complex: it gave up on the name of \"%1\""_s.arg(place))
    , m_record(record)
    , m_place(place)
{
}

// Runs on the thread that owns the catalogue; the folder's path is built once and shared by all
// its records.
std::vector<SearchedRecord> searchedRecords(const Catalogue &catalogue, const Folder *top)
{
    std::vector<SearchedRecord> records;
    catalogue.forEachFolderFrom(top, [&](const Folder *folder) {
        const QString folderPath = Catalogue::folderPath(folder);
        for (const auto &record : folder->records()) {
            records.push_back({record.get(), folderPath, record->name, record->comment, record->size,
                               record->fileDate, record->md5, record->state, record->disk, record->confirmedAt,
                               record->finding});
        }
    });
    return records;
}

// m_criteria is declared before m_after and m_before, so it is already moved in when their
// initialisers read it.
RecordSearch::RecordSearch(SearchCriteria criteria)
    : m_criteria(std::move(criteria))
    , m_after(onTimeline(m_criteria.after))
    , m_before(onTimeline(m_criteria.before))
{
}

bool RecordSearch::matches(FileDat &record) const
{
    const std::optional<bool> answer = factsMatch(record);
    // The place is the folder's catalogue path followed by the name.
    if (!answer)
        throw NamePatternTooComplex(&record, Catalogue::folderPath(record.folder) + record.name);
    return *answer;
}

bool RecordSearch::matches(const SearchedRecord &record) const
{
    const std::optional<bool> answer = factsMatch(record);
    if (!answer)
        throw NamePatternTooComplex(record.record, record.folderPath + record.name);
    return *answer;
}

template <typename Facts>
std::optional<bool> RecordSearch::factsMatch(const Facts &record) const
{
    // The cheap comparisons first: most records fail one of them before any text is looked at.
    if (m_criteria.state && !stateMatches(record.state, *m_criteria.state))
        return false;
    if (m_criteria.disk && record.disk != *m_criteria.disk)
        return false;
    // A record whose file was not found has size -1; without this check it would pass any maxSize.
    if ((m_criteria.minSize || m_criteria.maxSize) && record.size < 0)
        return false;
    if (m_criteria.minSize && record.size < *m_criteria.minSize)
        return false;
    if (m_criteria.maxSize && record.size > *m_criteria.maxSize)
        return false;
    if ((m_after || m_before) && !dateMatches(record.fileDate))
        return false;
    if (!verificationMatches(record.confirmedAt, record.finding))
        return false;
    if (!m_criteria.md5.isEmpty() && record.md5.view() != m_criteria.md5)
        return false;
    if (!m_criteria.comment.isEmpty() && !record.comment.contains(m_criteria.comment, Qt::CaseInsensitive))
        return false;
    // With no name, the default NamePattern, which holds no compiled form, is never matched;
    // parseSearchTerms compiles one only for a wildcard or expression.
    if (m_criteria.name.isEmpty())
        return true;
    return nameMatches(record.name);
}

std::optional<bool> RecordSearch::nameMatches(const QString &name) const
{
    if (m_criteria.nameSyntax == NameSyntax::Substring)
        return name.contains(m_criteria.name, Qt::CaseInsensitive);
    switch (m_criteria.namePattern.match(name)) {
    case NamePattern::Match::Yes:
        return true;
    case NamePattern::Match::No:
        return false;
    case NamePattern::Match::GaveUp: // the matcher hit its limit, which is no answer
        break;
    }
    return std::nullopt;
}

bool RecordSearch::dateMatches(double fileDate) const
{
    // Example: with after "2024-05-01" (inclusive, that day's midnight) and before "2024-05-01"
    // (the next midnight, exclusive), 13:00 that day passes both tests and the next midnight fails
    // the second.
    if (fileDate == -1) // the file was not found when the record was made
        return false;
    const double days = timelineDays(fileDate);
    if (m_after && (m_after->inclusive ? days < m_after->days : days <= m_after->days))
        return false;
    return !m_before || (m_before->inclusive ? days <= m_before->days : days < m_before->days);
}

bool RecordSearch::verificationMatches(quint32 confirmedAt, quint8 finding) const
{
    if (m_criteria.verification) {
        const VerifiedGroup group = *m_criteria.verification;
        // Never asks for no confirmation at all; Missing and Corrupted read only the last finding,
        // whatever confirmedAt holds.
        if ((group == VerifiedGroup::Never && confirmedAt != 0)
            || (group == VerifiedGroup::Missing && finding != FindingMissing)
            || (group == VerifiedGroup::Corrupted && finding != FindingCorrupted))
            return false;
    }
    if (!m_criteria.verifiedAfter && !m_criteria.verifiedBefore)
        return true;
    // A record never found good meets no verification range.
    if (confirmedAt == 0)
        return false;
    const qint64 at = confirmedAt;
    const std::optional<MomentBound> &from = m_criteria.verifiedAfter;
    const std::optional<MomentBound> &until = m_criteria.verifiedBefore;
    if (from && (from->inclusive ? at < from->seconds : at <= from->seconds))
        return false;
    return !until || (until->inclusive ? at <= until->seconds : at < until->seconds);
}

bool RecordSearch::run(const Catalogue &catalogue, const Folder *top, const Found &found,
                       const std::atomic<bool> &stopRequested) const
{
    bool stopped = false;
    qint64 visited = 0;
    // The stopped flag makes every later folder return at once, because the walk still calls this
    // for each of them.
    catalogue.forEachFolderFrom(top, [&](const Folder *folder) {
        if (stopped)
            return;
        for (const auto &record : folder->records()) {
            // The flag is read at visited 0, 4096, 8192 and so on, so a stop takes effect within
            // StopInterval records; a NamePatternTooComplex from matches leaves the walk through
            // forEachFolderFrom.
            if (visited++ % StopInterval == 0 && stopRequested.load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            if (matches(*record))
                found(*record);
        }
    });
    return !stopped;
}
