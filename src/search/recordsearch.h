#pragma once

#include "catalogue/catalogue.h"
#include "search/searchcriteria.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The name pattern gave up on a record's name (it backtracked past NamePatternMatchLimit): whether
// the name matches is not known, so the search cannot answer. The message names the record by its
// catalogue path, place.
class NamePatternTooComplex : public Error
{
public:
    NamePatternTooComplex(FileDat *record, const QString &place);
    // Follow it on the catalogue's thread only, while it is still in the catalogue.
    FileDat *record() const { return m_record; }
    const QString &place() const { return m_place; }

private:
    FileDat *m_record;
    QString m_place;
};

// What a search reads of one record, copied on the catalogue's thread so that a search on another
// thread reads nothing of the catalogue, which goes on changing meanwhile. The copies share the
// record's texts until either side changes them.
struct SearchedRecord
{
    FileDat *record = nullptr; // who it is: followed on the catalogue's thread only
    QString folderPath;        // of its catalogue folder, shared by the folder's records
    QString name;
    QString comment;
    qint64 size = 0;
    double fileDate = 0;
    Md5Code md5;
    quint8 state = StatePending;
    Disk::Number disk = Disk::None;
    quint32 confirmedAt = 0;
    quint8 finding = FindingNone;
};

// The records of top and every folder below it (of the whole catalogue for none), in catalogue
// order, as a search reads them.
std::vector<SearchedRecord> searchedRecords(const Catalogue &catalogue, const Folder *top);

// Finds the records that meet every criterion, in one pass over the records, in catalogue order.
// Everything that can be prepared is prepared once, so that a record costs comparisons and, for a
// wildcard or regular expression, one bounded match.
class RecordSearch
{
public:
    explicit RecordSearch(SearchCriteria criteria);

    using Found = std::function<void(FileDat &record)>;
    // Tells every match among the records of top and every folder below it (of the whole
    // catalogue for none) as soon as it is found, on the thread that runs it. The stop flag is read every StopInterval
    // records; returns false when a stop ended the walk early. Throws NamePatternTooComplex at the
    // first name the pattern gives up on. The catalogue must not change
    // meanwhile: run it on the catalogue's thread, or hold changes off while another runs it.
    bool run(const Catalogue &catalogue, const Folder *top, const Found &found,
             const std::atomic<bool> &stopRequested) const;

    // Whether the copied record meets every criterion; throws NamePatternTooComplex when the
    // pattern gives up on its name. Safe on any thread.
    bool matches(const SearchedRecord &record) const;

    static constexpr qint64 StopInterval = 4096;

private:
    bool matches(FileDat &record) const;
    // None when the name pattern gave up on the name.
    template <typename Facts>
    std::optional<bool> factsMatch(const Facts &facts) const;
    std::optional<bool> nameMatches(const QString &name) const;
    bool dateMatches(double fileDate) const;
    bool verificationMatches(quint32 confirmedAt, quint8 finding) const;

    SearchCriteria m_criteria;
    // The date bounds, on the plain timeline.
    std::optional<DateBound> m_after;
    std::optional<DateBound> m_before;
};
