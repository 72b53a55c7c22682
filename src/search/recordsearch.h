#pragma once

#include "catalogue/catalogue.h"
#include "search/searchcriteria.h"

#include <atomic>
#include <functional>

// The name pattern gave up on a record's name (it backtracked past NamePatternMatchLimit): whether
// the name matches is not known, so the search cannot answer. The message names the record by its
// catalogue path.
class NamePatternTooComplex : public Error
{
public:
    explicit NamePatternTooComplex(const FileDat &record);
    const FileDat &record() const { return *m_record; }

private:
    const FileDat *m_record;
};

// Finds the records that meet every criterion, in one pass over the records, in catalogue order.
// Everything that can be prepared is prepared once, so that a record costs comparisons only (a
// wildcard or regular expression excepted, whose match Qt allocates).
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

    static constexpr qint64 StopInterval = 4096;

private:
    bool matches(const FileDat &record) const;
    bool nameMatches(const FileDat &record) const;
    bool dateMatches(double fileDate) const;

    SearchCriteria m_criteria;
    // The date bounds, on the plain timeline.
    std::optional<DateBound> m_after;
    std::optional<DateBound> m_before;
};
