// Times the whole-catalogue duplicate search of the main window, without a display.
//
//   bench_dups CAT.dat   loads CAT.dat (untimed), then runs the search until its window holds
//                        every set
//
// Prints "sets N records M" (the sets found and the records in them), "stall N ms" (the longest
// the event loop waited during the search) and "seconds N" (the search alone).

#include "benchprompts.h"
#include "ui/dupfiles.h"
#include "ui/sumvaneform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: bench_dups CAT.dat\n", stderr);
        return 2;
    }
    BenchPrompts prompts;
    Workspace workspace;
    SumvaneForm form(workspace, prompts);
    form.show();
    form.loadCatalogue(QFile::decodeName(argv[1]));

    // The longest gap between two ticks of a 10 ms timer is the longest stall of the loop.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });

    double seconds = -1;
    qsizetype sets = 0;
    qsizetype records = 0;
    QElapsedTimer search;
    form.setDuplicatesViewer([&](DupFilesForm &window) {
        seconds = double(search.nsecsElapsed()) / 1e9;
        longestGap = std::max(longestGap, sinceTick.elapsed());
        ticker.stop();
        sets = window.setCount();
        for (int row = 0; row < sets; ++row)
            records += qsizetype(window.setRecords(row).size());
    });
    sinceTick.start();
    ticker.start();
    search.start();
    form.searchAllDupBtClick();
    if (seconds < 0) {
        std::fputs("no duplicate sets found\n", stderr);
        return 1;
    }
    std::printf("sets %lld records %lld\n", qlonglong(sets), qlonglong(records));
    std::printf("stall %lld ms\n", qlonglong(longestGap));
    std::printf("seconds %.3f\n", seconds);
    return 0;
}
