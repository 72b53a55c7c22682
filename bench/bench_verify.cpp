// Times the disk checks of a loaded catalogue, without a display.
//
//   bench_verify check CAT.dat DIR   loads CAT.dat (untimed), then checks every file below DIR
//                                    against it (timed); prints "catalogued N new M", the memory
//                                    the check took above the loaded catalogue ("extra N MB")
//   bench_verify stall CAT.dat       loads CAT.dat (untimed), then verifies every record on the
//                                    reading thread while the event loop takes in the results, as
//                                    the window does; prints "results N" and "stall N ms", the
//                                    longest the event loop waited
//
// Both print "seconds N", the timed part alone.

#include "catalogue/catalogue.h"
#include "digest/digestqueue.h"
#include "storage/cataloguefile.h"
#include "verify/cataloguecheck.h"
#include "verify/verificationsession.h"
#include "workspace/diskarbiter.h"
#include "workspace/jobrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long statusKb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ':', 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// From now on VmHWM counts from the memory in use now.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

int check(Catalogue &catalogue, const QString &folder)
{
    resetPeakMemory();
    const long loadedKb = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    CatalogueCheck check(catalogue, {folder});
    const std::atomic<bool> never{false};
    check.run({[](VerifyResult &&) {}, [](const VerifyProgress &) {}}, never);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const CatalogueCheck::Summary &summary = check.summary();
    std::printf("catalogued %lld new %lld\n", qlonglong(summary.cataloguedFiles), qlonglong(summary.newFiles));
    std::printf("extra %.0f MB\n", double(statusKb("VmHWM") - loadedKb) / 1024);
    std::printf("seconds %.3f\n", seconds);
    return 0;
}

int stall(Catalogue &catalogue)
{
    DigestQueue queue(catalogue);
    DiskArbiter disks(&queue);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });

    QElapsedTimer timer;
    std::unique_ptr<VerificationSession> session;
    qsizetype count = 0;
    // Begins inside the loop, so that taking the snapshot counts as a stall too.
    QTimer::singleShot(0, [&] {
        timer.start();
        session = std::make_unique<VerificationSession>(catalogue, snapshotRecords(catalogue, nullptr), VerifyMode::Full,
                                                        VerificationSession::Runner{&disks, nullptr});
        const auto take = [&] { count += qsizetype(session->takeFound().size()); };
        QObject::connect(&session->runner(), &JobRunner::resultsReady, take);
        QObject::connect(&session->runner(), &JobRunner::finished, [&, take] {
            take();
            longestGap = std::max(longestGap, sinceTick.elapsed());
            QCoreApplication::quit();
        });
        session->runner().start();
    });
    sinceTick.start();
    ticker.start();
    QCoreApplication::exec();
    std::printf("results %lld\n", qlonglong(count));
    std::printf("stall %lld ms\n", qlonglong(longestGap));
    std::printf("seconds %.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (!((mode == QLatin1String("check") && argc == 4) || (mode == QLatin1String("stall") && argc == 3))) {
        std::fputs("usage: bench_verify check CAT.dat DIR | stall CAT.dat\n", stderr);
        return 2;
    }
    Catalogue catalogue;
    CatalogueTotals totals;
    readCatalogueFile(QFile::decodeName(argv[2]), catalogue, totals);
    return mode == QLatin1String("check") ? check(catalogue, QFile::decodeName(argv[3])) : stall(catalogue);
}
