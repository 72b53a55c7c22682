// The duplicate searches of the main window.

#include "ui/sumvaneform.h"

#include "catalogue/duplicates.h"
#include "controls/progresscyl.h"
#include "ui/dupfiles.h"
#include "ui/longoperation.h"
#include "ui/prompts.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {
// Filing a pair takes about a microsecond; the window stays responsive in between.
constexpr qsizetype PairsBetweenEvents = 4096;
} // namespace

void SumvaneForm::checkDupBtClick()
{
    if (!currentFolder()) {
        m_prompts.information(tr("清选择文件夹并重试"));
        return;
    }
    DupFilesForm window(m_prompts, m_workspace, dateColumnCaption(), this);
    {
        LongOperation operation(*this);
        std::vector<FileDat *> candidates;
        gatherDuplicateCandidates(*currentFolder(), candidates);
        collectDuplicates(candidates, window);
    }
    showDuplicates(window, tr("没有发现副本文件"));
}

void SumvaneForm::searchAllDupBtClick()
{
    if (!catalogue().hasFolders())
        return;
    DupFilesForm window(m_prompts, m_workspace, dateColumnCaption(), this);
    {
        LongOperation operation(*this, tr("加载效验值，请等待..."));
        std::vector<FileDat *> candidates;
        gatherDuplicateCandidates(catalogue(), candidates, operation.progress());
        m_progressBar->setPosition(0);
        collectDuplicates(candidates, window);
    }
    showDuplicates(window, tr("没有发现副本文件."));
}

// Files the sets of equal MD5 codes among the candidates into the window.
void SumvaneForm::collectDuplicates(const std::vector<FileDat *> &candidates, DupFilesForm &window)
{
    showStatus(tr("比较%n 效验值, 请等待...", nullptr, int(candidates.size())), true);
    QCoreApplication::processEvents();
    const ProgressReport progress = progressReport();
    qsizetype pairs = 0;
    for (const DuplicateSet &set : findDuplicateSets(candidates, progress)) {
        // The first member pairs with each of the others: a set of k records costs k - 1 calls.
        for (size_t i = 1; i < set.records.size(); ++i) {
            window.addDuplicatePair(set.key, set.records.front(), set.records[i]);
            if (++pairs % PairsBetweenEvents == 0)
                progress.beat();
        }
    }
    m_progressBar->setPosition(0);
    showStatus(QString(), true);
}

void SumvaneForm::showDuplicates(DupFilesForm &window, const QString &noneFound)
{
    // The folder's list and its count on the status line follow what the window removed.
    connect(&window, &DupFilesForm::removalDone, this, [this] {
        if (currentFolder())
            showFolderFiles(currentFolder());
    });
    if (window.setCount() == 0)
        m_prompts.information(noneFound);
    else if (m_showDuplicates)
        m_showDuplicates(window);
    else
        window.exec();
}
