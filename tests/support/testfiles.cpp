/*
 * Writes fixture files, making their folders and stopping the run on failure, and hooks a gate
 * into the form's digest thread so each digest waits until admitted or released.
 */
#include "testfiles.h"

#include "digest/md5thread.h"
#include "ui/sumvaneform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

QString writeTestFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture file %s", qPrintable(path));
    return path;
}

void DigestGate::install(SumvaneForm *form)
{
    form->digestQueue().findChild<Md5Thread *>()->setGate([this](const std::atomic<bool> &stop) {
        // Numbers each digest as it arrives; numbers up to admitted pass at once.
        const int number = ++entered;
        while (!released && number > admitted && !stop)
            QThread::msleep(1);
    });
}
