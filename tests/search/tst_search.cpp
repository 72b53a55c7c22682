// Searching the catalogue's records: the criteria as they are written, and the walk.

#include "searchcases.h"

#include "search/recordsearch.h"
#include "search/searchjob.h"
#include "workspace/jobrunner.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Builds the same form as the table's places: the folder's path, which ends in a backslash, then
// the name.
QString place(const FileDat &record)
{
    return Catalogue::folderPath(record.folder) + record.name;
}

// A catalogue of count records named r0, r1, ... in folders of a hundred.
void buildLargeCatalogue(Catalogue &catalogue, int count)
{
    // Opens a new root folder every hundred records, f0 at r0 and f1 at r100, so 250 records give
    // folders of 100, 100 and 50. The records carry only a name.
    Folder *folder = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0)
            folder = catalogue.addFolder(nullptr, u"f%1"_s.arg(i / 100));
        auto record = std::make_unique<FileDat>();
        record->name = u"r%1"_s.arg(i);
        catalogue.appendRecord(folder, std::move(record));
    }
}

} // namespace

// QtTest runs each private slot in turn, and each _data slot feeds its rows one at a time to the
// slot of the same name.
class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheRecords_data();
    void findsTheRecords();
    void refusesTermsThatDoNotRead_data();
    void refusesTermsThatDoNotRead();
    void acceptsTheEdgesOfTheRanges();
    void readsMd5CodesAsPeoplePasteThem_data();
    void readsMd5CodesAsPeoplePasteThem();
    void namesThePatternGivesUpOn_data();
    void namesThePatternGivesUpOn();
    void aStopFromTheFoundHookEndsTheWalk();
    void aStopFromAnotherThreadEndsTheWalk();
    void aStopAlreadyAskedForFindsNothing();
    void aJobTellsWhatTheWalkFinds();
    void aJobEndsAtTheFirstNameThePatternGivesUpOn();
};

void TestSearch::findsTheRecords_data()
{
    QTest::addColumn<SearchTerms>("terms");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");
    // One row per shared case, named by its tag, with the columns streamed in the order addColumn
    // declared them.
    for (const searchcases::Case &row : searchcases::cases())
        QTest::newRow(row.tag) << row.terms << row.folder << row.expected;
}

// Every match is told once, in catalogue order, before the walk returns.
void TestSearch::findsTheRecords()
{
    QFETCH(SearchTerms, terms);
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    Catalogue catalogue;
    searchcases::buildCatalogue(catalogue);
    // The QVERIFY makes a path that names no folder fail, rather than fall back to nullptr and
    // search the whole catalogue.
    const Folder *top = folder.isEmpty() ? nullptr : searchcases::folderAt(catalogue, folder);
    QVERIFY(folder.isEmpty() || top);

    const RecordSearch search(parseSearchTerms(terms));
    QStringList found;
    // Never set, so run must walk to the end and return true.
    const std::atomic<bool> noStop{false};
    QVERIFY(search.run(catalogue, top, [&](FileDat &record) { found << place(record); }, noStop));
    QCOMPARE(found, expected);
}

void TestSearch::refusesTermsThatDoNotRead_data()
{
    QTest::addColumn<SearchTerms>("terms");
    QTest::addColumn<QString>("message");

    using namespace searchcases;
    // The help that every refused size ends with.
    const QString sizeHelp = u"write a whole number of bytes, or one with K, M or G for KiB, MiB or GiB, as in 700M"_s;
    const QString dateHelp = u"write it as 2024-05-01 for the whole day, or as 2024-05-01T13:45:00 for a moment"_s;
    QTest::newRow("unknown unit") << sized(u"12X"_s, QString()) << u"\"12X\" is not a size: "_s + sizeHelp;
    QTest::newRow("negative size") << sized(QString(), u"-5"_s) << u"\"-5\" is not a size: "_s + sizeHelp;
    QTest::newRow("fraction") << sized(u"1.5M"_s, QString()) << u"\"1.5M\" is not a size: "_s + sizeHelp;
    QTest::newRow("unit alone") << sized(u"K"_s, QString()) << u"\"K\" is not a size: "_s + sizeHelp;
    // 8589934592 is 2^33, and 2^33 GiB is 2^63 bytes, one more than qint64 holds. 8589934591G,
    // tried in the edges test, fits.
    QTest::newRow("too large") << sized(u"8589934592G"_s, QString()) << u"\"8589934592G\" is not a size: "_s + sizeHelp;
    // Twenty digits already exceed qint64, whose largest value has nineteen.
    QTest::newRow("too many digits") << sized(u"99999999999999999999"_s, QString())
                                     << u"\"99999999999999999999\" is not a size: "_s + sizeHelp;
    // 2K reads as 2048, one more than the largest size allowed.
    QTest::newRow("sizes the wrong way round")
        << sized(u"2K"_s, u"2047"_s) << u"no size lies between 2K and 2047: the smallest size is larger than the largest"_s;
    QTest::newRow("no such month") << dated(u"2024-13-01"_s, QString()) << u"\"2024-13-01\" is not a date: "_s + dateHelp;
    QTest::newRow("digits left out") << dated(u"2024-5-1"_s, QString()) << u"\"2024-5-1\" is not a date: "_s + dateHelp;
    QTest::newRow("no such hour") << dated(QString(), u"2024-05-01T25:00"_s)
                                  << u"\"2024-05-01T25:00\" is not a date: "_s + dateHelp;
    QTest::newRow("words") << dated(QString(), u"yesterday"_s) << u"\"yesterday\" is not a date: "_s + dateHelp;
    QTest::newRow("dates the wrong way round")
        << dated(u"2024-05-02"_s, u"2024-05-01"_s) << u"no date lies between 2024-05-02 and 2024-05-01: the first comes after the second"_s;
    // A day alone ends just before the next midnight, so a moment at that midnight lies past it
    // and the range is empty.
    QTest::newRow("moment after the day")
        << dated(u"2024-05-02T00:00:00"_s, u"2024-05-01"_s)
        << u"no date lies between 2024-05-02T00:00:00 and 2024-05-01: the first comes after the second"_s;
    QTest::newRow("unclosed group") << named(u"IMG_(\\d+"_s, NameSyntax::RegularExpression)
                                    << u"the regular expression \"IMG_(\\d+\" is not valid: missing closing parenthesis at character 9"_s;
    // The position counts the six characters of (*UCP) as well, taking 9 to 15.
    QTest::newRow("unclosed group after start settings")
        << named(u"(*UCP)IMG_(\\d+"_s, NameSyntax::RegularExpression)
        << u"the regular expression \"(*UCP)IMG_(\\d+\" is not valid: missing closing parenthesis at character 15"_s;
    QTest::newRow("unclosed set") << named(u"IMG[0-9"_s, NameSyntax::Wildcard)
                                  << u"the wildcard pattern \"IMG[0-9\" is not valid: check its [...] sets"_s;
    QTest::newRow("code too short") << coded(codeA.left(31)) << u"\"%1\" is not an MD5 code of 32 hexadecimal digits"_s.arg(codeA.left(31));
    QTest::newRow("code not hexadecimal") << coded(QString(32, u'g')) << u"\"%1\" is not an MD5 code of 32 hexadecimal digits"_s.arg(QString(32, u'g'));
    // Records can be computing, but the criterion names only done, pending and missing; pending
    // takes computing in.
    QTest::newRow("unknown state") << inState(u"computing"_s) << u"\"computing\" is not a state: done, pending or missing"_s;
    QTest::newRow("no verification date") << verified(u"lately"_s, QString()) << u"\"lately\" is not a date: "_s + dateHelp;
    QTest::newRow("verification dates the wrong way round")
        << verified(u"2025-03-02"_s, u"2025-03-01"_s)
        << u"no date lies between 2025-03-02 and 2025-03-01: the first comes after the second"_s;
    QTest::newRow("verified after the day's end")
        << verified(u"2025-03-02T00:00:00"_s, u"2025-03-01"_s)
        << u"no date lies between 2025-03-02T00:00:00 and 2025-03-01: the first comes after the second"_s;
    QTest::newRow("unknown finding") << verification(u"modified"_s)
                                     << u"\"modified\" is not what verification found: never, missing or corrupted"_s;
}

void TestSearch::refusesTermsThatDoNotRead()
{
    QFETCH(SearchTerms, terms);
    QFETCH(QString, message);
    try {
        // Must throw SearchTermsError; if it returns, terms that should be refused were taken.
        parseSearchTerms(terms);
        QFAIL("the terms were taken");
    } catch (const SearchTermsError &failure) {
        QCOMPARE(failure.message(), message);
    }
}

// The bounds that just make a range: equal sizes, one moment, the largest size there is.
void TestSearch::acceptsTheEdgesOfTheRanges()
{
    using namespace searchcases;
    // 1024 and 1K are the same size, so the range holds exactly one size.
    QCOMPARE(parseSearchTerms(sized(u"1024"_s, u"1K"_s)).maxSize, std::optional<qint64>(1024));
    // 8589934591 << 30 is 2^63 - 2^30, which qint64 holds.
    QCOMPARE(parseSearchTerms(sized(u"8589934591G"_s, QString())).minSize, std::optional<qint64>(8589934591LL << 30));
    // Blanks around the text are dropped and the unit may be lower case: 3 << 20 is 3'145'728.
    QCOMPARE(parseSearchTerms(sized(u" 3m "_s, QString())).minSize, std::optional<qint64>(3 << 20));
    // 12:00 and 12:00:00 read as the same moment, and moment bounds include it at both ends.
    const SearchCriteria moment = parseSearchTerms(dated(u"2024-05-01T12:00"_s, u"2024-05-01T12:00:00"_s));
    QCOMPARE(moment.after->days, localDays(2024, 5, 1, 12));
    QCOMPARE(moment.before->days, localDays(2024, 5, 1, 12));
    QVERIFY(moment.after->inclusive && moment.before->inclusive);
    // A day alone starts at its own midnight, inclusive, and ends at the next midnight, exclusive.
    // So 2024-05-01 to 2024-05-01 runs from localDays(2024, 5, 1) up to, but not including,
    // localDays(2024, 5, 2).
    const SearchCriteria day = parseSearchTerms(dated(u"2024-05-01"_s, u"2024-05-01"_s));
    QCOMPARE(day.after->days, localDays(2024, 5, 1));
    QVERIFY(day.after->inclusive);
    QCOMPARE(day.before->days, localDays(2024, 5, 2));
    QVERIFY(!day.before->inclusive);
    // Verification bounds are kept in seconds and read just like the date bounds.
    const SearchCriteria verifiedAt = parseSearchTerms(verified(u"2025-03-01T12:00"_s, u"2025-03-01T12:00:00"_s));
    QCOMPARE(verifiedAt.verifiedAfter->seconds, qint64(localSeconds(2025, 3, 1, 12)));
    QCOMPARE(verifiedAt.verifiedBefore->seconds, qint64(localSeconds(2025, 3, 1, 12)));
    QVERIFY(verifiedAt.verifiedAfter->inclusive && verifiedAt.verifiedBefore->inclusive);
}

void TestSearch::namesThePatternGivesUpOn_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names"); // in folder F
    QTest::addColumn<QStringList>("found"); // before the walk ended
    QTest::addColumn<QString>("undecided"); // the name the error names; empty: no error

    // (a+)+$ takes about 2^n steps on n letters a and a b: 12 of them stay well within the limit;
    // 20 need more than it allows but fewer than PCRE2's own default, so only the lowered limit
    // makes that name undecided.
    const QString within = QString(12, u'a') + u'b';
    const QString beyond = QString(20, u'a') + u'b';
    const QString matchingLate = QString(30, u'a') + u'x';
    // Searches ignore case unless the pattern turns it off, so ^img_ takes IMG_1.jpg; a.jpg lacks
    // the prefix.
    QTest::newRow("a plain pattern") << uR"(^img_\d+\.jpg$)"_s << QStringList{u"IMG_1.jpg"_s, u"a.jpg"_s, u"img_22.JPG"_s}
                                     << QStringList{u"IMG_1.jpg"_s, u"img_22.JPG"_s} << QString();
    QTest::newRow("catastrophic, names within the limit")
        << u"(a+)+$"_s << QStringList{u"aaa"_s, within, u"xa"_s} << QStringList{u"aaa"_s, u"xa"_s} << QString();
    // The walk ends at beyond, so the a after it is never looked at.
    QTest::newRow("catastrophic over a name that does not match")
        << u"(a+)+$"_s << QStringList{u"aaa"_s, beyond, u"a"_s} << QStringList{u"aaa"_s} << beyond;
    // The first branch backtracks past the limit before the second would find the x.
    QTest::newRow("catastrophic over a name that matches")
        << u"(a+)+b|x$"_s << QStringList{matchingLate, u"x"_s} << QStringList() << matchingLate;
    QTest::newRow("a pattern cannot raise the limit")
        << u"(*LIMIT_MATCH=9999999)(a+)+$"_s << QStringList{beyond} << QStringList() << beyond;
    QTest::newRow("nor among other start settings")
        << u"(*UCP)(*LIMIT_MATCH=9999999)(*NO_JIT)(a+)+$"_s << QStringList{beyond} << QStringList() << beyond;
    // Names read from disks hold what the disk held, a lone surrogate too: the rest still matches.
    QTest::newRow("a name that is not valid UTF-16")
        << u"^x.*y$"_s << QStringList{u"x"_s + QChar(0xD800) + u"y"_s, u"xy"_s} << QStringList{u"xy"_s} << QString();
    // A name that starts with a lone surrogate is not taken by ^y, while yx followed by a lone
    // surrogate still is.
    QTest::newRow("a valid part of such a name")
        << u"^y"_s << QStringList{QString(QChar(0xD800)) + u"x"_s, u"yx"_s + QChar(0xDC00)} << QStringList{u"yx"_s + QChar(0xDC00)} << QString();
    // (*UCP) and (*NO_JIT) stay in force, so \w takes the Chinese letters; the space in "a b"
    // fails ^\w+$.
    QTest::newRow("start settings are kept") << u"(*UCP)(*NO_JIT)^\\w+$"_s << QStringList{u"名字"_s, u"a b"_s}
                                             << QStringList{u"名字"_s} << QString();
}

// A name the pattern gives up on is no miss: the search ends there with an error naming the
// record, and the limit that decides is ours, not PCRE2's default.
void TestSearch::namesThePatternGivesUpOn()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    QFETCH(QStringList, found);
    QFETCH(QString, undecided);

    Catalogue catalogue;
    // One folder, F, with the records in the order of names, so the walk meets them in that order.
    Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
    for (const QString &name : names) {
        auto record = std::make_unique<FileDat>();
        record->name = name;
        catalogue.appendRecord(folder, std::move(record));
    }
    const RecordSearch search(parseSearchTerms(searchcases::named(pattern, NameSyntax::RegularExpression)));
    QStringList matches;
    const std::atomic<bool> never{false};
    try {
        // run either returns, which is allowed only when no name is to be given up on, or throws
        // NamePatternTooComplex, whose record and message must name the expected place.
        search.run(catalogue, nullptr, [&](FileDat &record) { matches << record.name; }, never);
        QVERIFY2(undecided.isEmpty(), "the name the pattern gave up on was taken for an answer");
    } catch (const NamePatternTooComplex &error) {
        QCOMPARE(place(*error.record()), u"F\\"_s + undecided);
        QCOMPARE(error.message(), u"the name pattern is too complex: it gave up on the name of \"F\\%1\""_s.arg(undecided));
    }
    // Checked on both paths: matches told before the throw stay in the list.
    QCOMPARE(matches, found);
}

void TestSearch::readsMd5CodesAsPeoplePasteThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code"); // empty: refused

    QTest::newRow("as stored") << searchcases::codeA << searchcases::codeA;
    // Blanks anywhere are dropped and upper case reads as lower, giving back codeA.
    QTest::newRow("upper case in groups") << u"  0123456789ABCDEF 01234567 89abcdef"_s << searchcases::codeA;
    QTest::newRow("33 digits") << searchcases::codeA + u'0' << QString();
    // Only spaces count as blanks, so a tab makes the text refused.
    QTest::newRow("a tab is no blank") << searchcases::codeA.left(16) + u'\t' + searchcases::codeA.mid(16) << QString();
    QTest::newRow("not hexadecimal") << u"0123456789abcdef0123456789abcdeg"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSearch::readsMd5CodesAsPeoplePasteThem()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    // Refused text gives no value, which value_or turns into the empty code the row expects.
    QCOMPARE(md5CodeFromText(text).value_or(QString()), code);
}

void TestSearch::aStopFromTheFoundHookEndsTheWalk()
{
    Catalogue catalogue;
    // Three intervals of records, so the walk cannot end before it reads the flag. The bound below
    // lets the walk read the flag only once per StopInterval records.
    const int total = int(3 * RecordSearch::StopInterval);
    buildLargeCatalogue(catalogue, total);
    const RecordSearch search(parseSearchTerms(SearchTerms()));
    std::atomic<bool> stop{false};
    int found = 0;
    // The hook sets the flag at the first match, so run returns false having told at most one
    // interval's matches.
    const bool finished = search.run(catalogue, nullptr, [&](FileDat &) {
        ++found;
        stop = true;
    }, stop);
    QVERIFY(!finished);
    QVERIFY2(found >= 1 && found <= RecordSearch::StopInterval, qPrintable(QString::number(found)));
}

// As a window stops a search that runs on a worker: the walk notices between two records and
// returns, having told nothing after that.
void TestSearch::aStopFromAnotherThreadEndsTheWalk()
{
    Catalogue catalogue;
    const int total = int(3 * RecordSearch::StopInterval);
    buildLargeCatalogue(catalogue, total);
    const RecordSearch search(parseSearchTerms(searchcases::named(u"^r\\d+$"_s, NameSyntax::RegularExpression)));
    std::atomic<bool> stop{false};
    // firstFound tells the main thread that a match was told. stopAsked holds the worker inside
    // the hook until the flag is set, so the stop always lands mid-walk.
    QSemaphore firstFound;
    QSemaphore stopAsked;
    std::atomic<int> found{0};
    // Written on the worker and read here only after join.
    bool finished = true;
    std::thread worker([&] {
        finished = search.run(catalogue, nullptr, [&](FileDat &) {
            if (found++ == 0) {
                firstFound.release();
                stopAsked.acquire(); // the walk holds still until the stop is asked for
            }
        }, stop);
    });
    // The flag is set before the worker is released, so the walk's next check sees it.
    firstFound.acquire();
    stop = true;
    stopAsked.release();
    worker.join();
    QVERIFY(!finished);
    QVERIFY2(found >= 1 && found <= RecordSearch::StopInterval, qPrintable(QString::number(found)));
}

void TestSearch::aStopAlreadyAskedForFindsNothing()
{
    Catalogue catalogue;
    searchcases::buildCatalogue(catalogue);
    const RecordSearch search(parseSearchTerms(SearchTerms()));
    // Set before the walk starts, so run returns false and tells no record.
    const std::atomic<bool> stop{true};
    int found = 0;
    QVERIFY(!search.run(catalogue, nullptr, [&](FileDat &) { ++found; }, stop));
    QCOMPARE(found, 0);
}

// Run on its own thread over copies of the records, a job finds what the walk finds, in the same
// order, and tells it on the owner's thread.
void TestSearch::aJobTellsWhatTheWalkFinds()
{
    Catalogue catalogue;
    searchcases::buildCatalogue(catalogue);
    for (const searchcases::Case &row : searchcases::cases()) {
        const Folder *top = row.folder.isEmpty() ? nullptr : searchcases::folderAt(catalogue, row.folder);
        // The job is given the search and the records that searchedRecords picks for the folder.
        // job is kept as a reference taken before the runner takes the job over.
        auto work = std::make_unique<SearchJob>(RecordSearch(parseSearchTerms(row.terms)), searchedRecords(catalogue, top));
        SearchJob &job = *work;
        JobRunner runner(std::move(work));
        QSignalSpy finished(&runner, &JobRunner::finished);
        QStringList found;
        // resultsReady may come more than once. Each time, takeResults hands over what gathered
        // since the last call, and it is appended in order.
        connect(&runner, &JobRunner::resultsReady, &runner, [&] {
            for (const FileDat *record : job.takeResults())
                found << place(*record);
        });
        runner.start();
        // Waits up to a minute. A first argument of true means the job ran to its end, and an
        // empty undecided() means no name was given up on.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.front().front().toBool(), true);
        QVERIFY(!job.undecided());
        // Takes what remained after the last resultsReady.
        for (const FileDat *record : job.takeResults())
            found << place(*record);
        QVERIFY2(found == row.expected, row.tag);
    }
}

// Hundreds of names that the pattern would backtrack on for seconds each: the job ends at the
// first of them, naming it, having looked at no record after it.
void TestSearch::aJobEndsAtTheFirstNameThePatternGivesUpOn()
{
    Catalogue catalogue;
    // Twenty-eight letters a and then a b: ^(a+)+$ fails on this name only after backtracking past
    // the limit.
    const QString hopeless = QString(28, u'a') + u'b';
    Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
    // "aa" comes first and matches quickly, and three hundred hopeless names follow it.
    for (const QString &name : QStringList{u"aa"_s} + QStringList(300, hopeless)) {
        auto record = std::make_unique<FileDat>();
        record->name = name;
        catalogue.appendRecord(folder, std::move(record));
    }
    auto work = std::make_unique<SearchJob>(
        RecordSearch(parseSearchTerms(searchcases::named(u"^(a+)+$"_s, NameSyntax::RegularExpression))),
        searchedRecords(catalogue, nullptr));
    SearchJob &job = *work;
    JobRunner runner(std::move(work));
    qint64 lastLookedAt = -1;
    // The gate is handed the progress and keeps the last filesDone it saw.
    runner.setGate([&](const JobProgress &progress, const std::atomic<bool> &) { lastLookedAt = progress.filesDone; });
    QSignalSpy finished(&runner, &JobRunner::finished);
    runner.start();
    QVERIFY(finished.wait(60000));
    // false: the job did not run to its end.
    QCOMPARE(finished.front().front().toBool(), false);
    // Only "aa" counts as done; the first hopeless name ended the job.
    QCOMPARE(runner.progress().filesDone, 1);
    QCOMPARE(lastLookedAt, 1); // the gate saw the second record and none after it
    QVERIFY(job.undecided());
    QCOMPARE(job.undecided()->place, u"F\\"_s + hopeless);
    // The undecided record is F's second record, the first of the hopeless names.
    QCOMPARE(job.undecided()->record, folder->records()[1].get());
    // The results hold "aa" alone.
    QCOMPARE(job.takeResults(), std::vector<FileDat *>{folder->records()[0].get()});
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
