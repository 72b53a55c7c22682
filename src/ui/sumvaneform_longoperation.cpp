/*
 * Switches the window between normal use and a long operation, and runs a JobRunner inside a local
 * event loop while a timer polls the runner's progress into the progress bar. longOperationBegins
 * disables the commands, and longOperationEnded resets the bar and enables them again; both then
 * refresh the save command. runJob blocks until the runner reports finished and returns the flag
 * it reported.
 */
#include "ui/sumvaneform.h"

#include "controls/progresscyl.h"
#include "workspace/jobrunner.h"

#include <QEventLoop>
#include <QShortcut>
#include <QTimer>

void SumvaneForm::longOperationBegins()
{
    setCommandsEnabled(false);
    updateSaveCommand();
    m_operationStatus.clear();
}

void SumvaneForm::showOperationStatus(const QString &status)
{
    m_operationStatus = status;
    showStatus(status, true);
}

void SumvaneForm::longOperationEnded()
{
    m_progressBar->setPosition(0);
    m_progressBar->setTag(0);
    m_operationStatus.clear();
    setCommandsEnabled(true);
    updateSaveCommand();
}

bool SumvaneForm::runJob(JobRunner &runner)
{
    QEventLoop loop;
    bool completed = false;
    QTimer ticker;
    ticker.setInterval(100);
    connect(&ticker, &QTimer::timeout, &loop, [this, &runner] {
        const JobProgress progress = runner.progress();
        // The total is a 64-bit count clamped to int's range, so a total of 3,000,000,000 files
        // shows as INT_MAX instead of wrapping to a negative value.
        m_progressBar->setTag(int(std::clamp<qint64>(progress.filesTotal, 0, INT_MAX)));
        showProgress(progress.filesDone);
    });
    connect(m_stopShortcut, &QShortcut::activated, &runner, &JobRunner::stop);
    connect(&runner, &JobRunner::finished, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    // Started from the loop, so that everything that waited for events has run before.
    QMetaObject::invokeMethod(&runner, &JobRunner::start, Qt::QueuedConnection);
    ticker.start();
    loop.exec();
    return completed;
}
