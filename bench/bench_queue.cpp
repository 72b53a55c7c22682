// Drives the main window's digest queue as the program does, without a display.
//
//   bench_queue small DIR   adds DIR with the window's add-folder command and digests every file
//                           through the queue; prints one md5sum-style line per file
//   bench_queue stall FILE  digests one (large) file and prints the longest stall of the event
//                           loop meanwhile, in milliseconds, then the md5sum-style line
//   bench_queue open CAT    starts the window with a catalogue as the program does when one is
//                           named on its command line; ends when it is shown, and prints the
//                           records and folders

#include "benchprompts.h"
#include "digest/digestqueue.h"
#include "ui/sumvaneform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One pending record for the file, in a catalogue folder of its own.
void queueFile(SumvaneForm &form, const QString &path)
{
    const QFileInfo info(path);
    FileDat record;
    record.name = info.fileName();
    record.size = info.size();
    record.realPath = info.absolutePath() + u'/';
    record.state = StatePending;
    form.addRecordAtPath(u"Bench\\"_s, record);
}

bool queueDrained(SumvaneForm &form)
{
    return form.digestQueue().entries().empty() && !form.digestQueue().isWorking();
}

void printDigests(Catalogue &catalogue)
{
    catalogue.forEachFolder([](Folder *folder) {
        for (const auto &record : folder->records())
            std::printf("%s  %s\n", qPrintable(record->md5.toString()), qPrintable(record->filePath()));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray mode = argv[argc > 1 ? 1 : 0];
    if (argc != 3 || (mode != "small" && mode != "stall" && mode != "open")) {
        std::fputs("usage: bench_queue small DIR | stall FILE | open CAT\n", stderr);
        return 2;
    }
    const bool stall = qstrcmp(argv[1], "stall") == 0;
    const QString target = QString::fromLocal8Bit(argv[2]);

    BenchPrompts prompts;
    Workspace workspace;
    SumvaneForm form(workspace, prompts);
    form.show();
    if (mode == "open") {
        form.loadCatalogue(QString::fromLocal8Bit(argv[2]));
        QCoreApplication::processEvents(); // the tree and the list are drawn
        long long records = 0;
        form.catalogue().forEachFolder([&](Folder *folder) { records += static_cast<long long>(folder->records().size()); });
        std::printf("records %lld folders %lld\n", records, static_cast<long long>(form.catalogue().folderCount()));
        return 0;
    }

    if (stall) {
        queueFile(form, target);
    } else {
        prompts.folders = {QFileInfo(target).absoluteFilePath()};
        form.findChild<QToolButton *>(u"AddFoldersBt"_s)->click(); // reads the folder, posts the queue
    }

    // The longest gap between two ticks of a 10 ms timer is the longest stall of the loop.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QEventLoop loop; // not the application's: quitting that would close the window first
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        if (queueDrained(form))
            loop.quit();
    });
    sinceTick.start();
    ticker.start();
    if (stall)
        form.digestQueue().start();
    loop.exec();

    if (stall)
        std::printf("stall %lld ms\n", static_cast<long long>(longestGap));
    printDigests(form.catalogue());
    return 0;
}
