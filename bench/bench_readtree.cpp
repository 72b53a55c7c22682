// Reads a disk folder tree as the add-folder command does, without making records.
//
//   bench_readtree DIR   prints the number of files found and the seconds the reading took

#include "catalogue/diskfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: bench_readtree DIR\n", stderr);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const QStringList files = readDiskFolder(QFile::decodeName(argv[1]));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("files %lld\nseconds %.3f\n", static_cast<long long>(files.size()), seconds);
    return 0;
}
