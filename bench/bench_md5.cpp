// Digests files with the program's own file digest and prints each like md5sum does
// ("<lower-case digest>  <path>"), so the two outputs can be compared line by line.

#include "catalogue/errors.h"
#include "digest/filedigest.h"

#include <QFile>

#include <atomic>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    const std::atomic<bool> neverStop = false;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        try {
            const QString digest = digestFile(QFile::decodeName(argv[i]), neverStop).toLower();
            std::printf("%s  %s\n", digest.toLatin1().constData(), argv[i]);
        } catch (const Error &error) {
            std::fprintf(stderr, "%s\n", error.what());
            status = 1;
        }
    }
    return status;
}
