// The digest queue as the window shows it, and the digest commands.

#include "ui/sumvaneform.h"

#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "controls/progresscyl.h"
#include "digest/digestqueue.h"
#include "disks/diskstoconnect.h"
#include "storage/cataloguedocument.h"
#include "ui/filelistmodel.h"
#include "ui/folderstreeview.h"
#include "ui/foldertreemodel.h"
#include "ui/longoperation.h"
#include "ui/look.h"
#include "ui/prompts.h"

#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// The separator used between the parts of the analysis report.
const QString LineBreak = u"\n"_s;

QString noDigestRunningText()
{
    return SumvaneForm::tr("无 MD5 计算进行.");
}

DigestProgress::Wording queueProgressWording()
{
    // The five texts that DigestProgress::describe fills: remaining files and size, rate and time
    // left, then the hour, minute and second units.
    return {SumvaneForm::tr("剩余 %1 个文件 (%2)"), SumvaneForm::tr(", %1/秒, 约需 %2"), SumvaneForm::tr("小时"),
            SumvaneForm::tr("分"), SumvaneForm::tr("秒")};
}
} // namespace

void SumvaneForm::connectDigestQueue()
{
    // The form follows the queue only through these signals: starts, finished records, the drained
    // queue, damage found and failed digests.
    connect(&digestQueue(), &DigestQueue::started, this, &SumvaneForm::digestStarted);
    connect(&digestQueue(), &DigestQueue::done, this, &SumvaneForm::digestDone);
    connect(&digestQueue(), &DigestQueue::drained, this, &SumvaneForm::digestDrained);
    connect(&digestQueue(), &DigestQueue::corrupted, this, &SumvaneForm::digestFoundDamage);
    connect(&digestQueue(), &DigestQueue::failed, this, &SumvaneForm::noteDiskOfMissedDigest);
}

void SumvaneForm::noteDiskOfMissedDigest(const FileDat *record)
{
    // Each disk is kept once, and records with no disk are skipped. The list is named, and
    // emptied, when the queue drains or when a restart finds nothing to queue.
    if (record->disk != Disk::None && std::find(m_disksOfMissedDigests.begin(), m_disksOfMissedDigests.end(), record->disk)
                                          == m_disksOfMissedDigests.end())
        m_disksOfMissedDigests.push_back(record->disk);
}

QString SumvaneForm::disksToConnectNote(const std::vector<Disk::Number> &disks)
{
    QStringList notes;
    // Only the disks that disksToConnect reports are named. The notes are joined with "; ", and
    // the result is empty when no disk is reported.
    for (const Disk *disk : disksToConnect(disks, catalogue().shelf(), m_workspace.diskLocator()))
        notes << tr("磁盘“%1”未连接").arg(disk->displayName());
    return notes.join(u"; "_s);
}

void SumvaneForm::showDisksToConnect(const std::vector<Disk::Number> &disks)
{
    if (const QString note = disksToConnectNote(disks); !note.isEmpty())
        showStatus(note, true);
}

void SumvaneForm::startDigestsIfIdle()
{
    // Starting only when the queue is idle and holds something avoids restarting a queue that is
    // already running.
    if (!digestQueue().isWorking() && !digestQueue().isEmpty())
        digestQueue().start();
}

// The tree follows the record being digested, once, when its digest starts: its folder is
// revealed and expanded, and becomes current unless a long operation holds the current folder;
// its row is scrolled into view. Afterwards the user may move elsewhere while it is digested.
// Small files can be digested hundreds a second, far faster than anyone can follow: the window
// then follows the digests as often as the list repaints, not for each file.
void SumvaneForm::digestStarted(FileDat *record)
{
    // The progress timer starts with the first digest, and progress is shown at once rather than
    // after the first tick.
    if (!m_queueProgressTimer->isActive()) {
        m_queueProgressTimer->start();
        showQueueProgress();
    }
    // Each start is counted. followCurrentDigest compares this count with m_digestsFollowed to see
    // whether anything started since the last follow.
    ++m_digestsStarted;
    if (m_followTimer->isActive())
        return; // the timer shows the record being digested then
    // The record is followed and the pause begins. Records started during the pause are picked up
    // later by followCurrentDigest.
    followDigest(record);
    m_followTimer->start();
}

// When the pause ends, a record started during it and not followed yet: the one being digested,
// or between two records the one started last.
void SumvaneForm::followCurrentDigest()
{
    // Equal counters mean no record has started since the last follow, so nothing moves.
    if (m_digestsFollowed == m_digestsStarted)
        return;
    // Restarting the timer keeps the pause going while digests still run. The last-started record
    // is followed without a restart, because nothing is being digested then.
    if (FileDat *record = digestQueue().current()) {
        followDigest(record);
        m_followTimer->start();
    } else if (FileDat *last = digestQueue().lastStarted()) {
        followDigest(last);
    }
}

void SumvaneForm::followDigest(FileDat *record)
{
    // Marks every start so far as followed, including starts skipped during the pause.
    m_digestsFollowed = m_digestsStarted;
    if (record->folder != currentFolder()) {
        revealFolder(record->folder);
        m_foldersTree->expandFolder(m_folderTreeModel->indexOf(record->folder));
        // While a long operation is busy, the record's folder is only revealed and expanded. The
        // current folder is left alone.
        if (!isBusy())
            selectFolder(record->folder);
    }
    scrollToRecordSoon(record);
}

void SumvaneForm::digestDone(FileDat *record)
{
    // A finished record is scrolled to only when its folder is the one the list shows.
    if (currentFolder() && currentFolder() == record->folder)
        scrollToRecordSoon(record);
}

// The record kept its digest: the file's size and date are as recorded, its content is not.
void SumvaneForm::digestFoundDamage(FileDat *record)
{
    // Damaged files are collected and reported together once the queue drains, instead of one
    // prompt per file.
    m_damagedFiles << readablePath(record->filePath());
}

void SumvaneForm::tellDamageFound()
{
    if (m_damagedFiles.isEmpty())
        return;
    // Up to ten paths are named, and "..." marks more. The list is cleared before the prompt, so
    // each damaged file is reported once.
    constexpr qsizetype Named = 10;
    QString files = m_damagedFiles.first(std::min(Named, m_damagedFiles.size())).join(u'\n');
    if (m_damagedFiles.size() > Named)
        files += u"\n..."_s;
    const auto count = int(m_damagedFiles.size());
    m_damagedFiles.clear();
    m_prompts.error(tr("%n 个文件的大小和日期与记录相同, 内容却不同: 文件已损坏。目录保留了原来的 MD5 码, "
                       "请从副本恢复:\n", nullptr, count)
                    + files);
}

void SumvaneForm::digestDrained()
{
    // The follow timer is stopped and the last follow is done here, because after draining no
    // further start would trigger it.
    if (m_followTimer->isActive()) {
        m_followTimer->stop();
        followCurrentDigest(); // the last digests may not have been followed yet
    }
    document().markChanged(CatalogueDocument::MarkedAnyway::DigestsEnded);
    QStringList notices{tr("操作完成")};
    // std::exchange empties both notes as they are read, so each is shown once. The status is a
    // warning whenever anything joins "操作完成".
    for (const QString &notice : {std::exchange(m_noticeAfterDigests, QString()),
                                  disksToConnectNote(std::exchange(m_disksOfMissedDigests, {}))}) {
        if (!notice.isEmpty())
            notices << notice;
    }
    showStatus(notices.join(u"; "_s), notices.size() > 1);
    showQueueProgress();
    tellDamageFound();
}

void SumvaneForm::showQueueProgress()
{
    // With the queue idle, the timer stops and the hint is cleared. The bar is reset unless a long
    // operation is using it.
    if (!digestQueue().isWorking()) {
        m_queueProgressTimer->stop();
        Look::setHint(m_progressBar, QString());
        if (!isBusy())
            m_progressBar->setPosition(0);
        return;
    }
    const DigestProgress::Figures figures = digestQueue().progress();
    Look::setHint(m_progressBar, DigestProgress::describe(figures, queueProgressWording()));
    if (!isBusy())
        m_progressBar->setPosition(figures.percentDone);
}

void SumvaneForm::scrollToRecordSoon(const FileDat *record)
{
    // Only the latest record is kept. Several calls before the timer fires scroll just once, to
    // the last of them.
    m_recordToShow = record;
    if (!m_scrollTimer->isActive())
        m_scrollTimer->start();
}

void SumvaneForm::scrollToShownRecord()
{
    const int row = findListIndexOfRecord(m_recordToShow); // only looked up: it may be gone
    if (row >= 0)
        m_filesList->scrollTo(m_fileListModel->index(row, 0));
}

int SumvaneForm::findListIndexOfRecord(const FileDat *record) const
{
    // Returns -1 when the list does not show the record; callers check row >= 0.
    return m_fileListModel->rowOf(record);
}

void SumvaneForm::revealFolder(Folder *folder)
{
    m_foldersTree->scrollTo(m_folderTreeModel->indexOf(folder)); // expands its ancestors
}

// ---- Digest commands

void SumvaneForm::morSearchmd5Click()
{
    if (!catalogue().hasFolders()) {
        m_prompts.error(tr("无文件继续进行"));
        return;
    }
    const std::optional<QString> input =
        m_prompts.inputText(tr("查找 MD5 代码"), tr("输入第一次查找的代码(32 十六进制代码)"), QString());
    if (!input)
        return;
    // Spaces are removed and letters lowercased before comparing. For example, "D41D 8CD9..."
    // becomes "d41d8cd9...". Only the length is checked here.
    const QString code = QString(*input).remove(u' ').toLower();
    if (code.size() != Md5Code::Capacity) {
        m_prompts.information(tr("输入的代码不是 MD5 有效代码，请重试"));
        return;
    }

    FileDat *found = nullptr;
    {
        LongOperation operation(*this);
        // The search stops at the first record whose digest text equals the code, so only one file
        // is shown even when several share the digest.
        found = catalogue().findFirstRecord([&](const FileDat &record) { return record.md5.view() == code; });
    }

    if (!found) {
        m_prompts.information(tr("MD5 代码无法在效验值中找到."));
        return;
    }
    showRecord(found);
}

void SumvaneForm::showRecord(FileDat *record)
{
    // The folder is revealed and made current before its row is looked up in the file list.
    revealFolder(record->folder);
    selectFolder(record->folder);
    const int row = findListIndexOfRecord(record);
    // The row is selected and focused only when the list shows the record.
    if (row >= 0) {
        const QModelIndex index = m_fileListModel->index(row, 0);
        m_filesList->scrollTo(index);
        m_filesList->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_filesList->setFocus();
    }
}

void SumvaneForm::queueForDigest(FileDat *record, int &withoutPath, int &missing)
{
    // Each record has one of three outcomes: no real path (counted and skipped), present (digest
    // cleared, marked pending and queued), or absent (marked missing, its disk noted, and
    // counted).
    if (record->realPath.isEmpty()) {
        ++withoutPath;
    } else if (fileExists(record->filePath())) {
        catalogue().setRecordDigest(record, QString(), StatePending);
        digestQueue().enqueue(record);
    } else {
        catalogue().setRecordState(record, StateMissing);
        noteDiskOfMissedDigest(record);
        ++missing;
    }
}

QString SumvaneForm::analysisReport(int analysed, int withoutPath, int missing) const
{
    // A report with both counts puts a line break between them. For example, 5 analysed, 2 without
    // a path and 1 missing gives two lines after the header.
    QString text = tr("结果%n 分析文件:", nullptr, analysed) + LineBreak + LineBreak;
    if (withoutPath > 0)
        text += tr("%n 由于没有真实文件路径，文件无法进行", nullptr, withoutPath);
    if (withoutPath > 0 && missing > 0)
        text += LineBreak;
    if (missing > 0)
        text += tr("%n 由于不存在而无法运行的文件做红色标记", nullptr, missing);
    return text;
}

void SumvaneForm::morRestartallmd5Click()
{
    int total = 0;
    int withoutPath = 0;
    int missing = 0;
    // Every record counts towards the total, but only records without a digest are queued.
    catalogue().forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            ++total;
            if (record->md5.isEmpty())
                queueForDigest(record.get(), withoutPath, missing);
        }
    });
    if (total == 0) {
        m_prompts.error(tr("无文件进行"));
        return;
    }
    // An empty queue means every record already had a digest or none could be queued. Noted disks
    // are shown now, because no drain will name them.
    if (digestQueue().isEmpty()) {
        // No digest runs whose end would name the disks of the files missed: they are named now.
        showDisksToConnect(std::exchange(m_disksOfMissedDigests, {}));
        m_prompts.information(tr("MD5 代码一直在所有文件中计算 (%n) 于效验值中.", nullptr, total));
        return;
    }
    // The report appears only when some files could not be queued; the queue starts either way.
    if (withoutPath > 0 || missing > 0)
        m_prompts.information(analysisReport(total, withoutPath, missing));
    digestQueue().start();
}

void SumvaneForm::morRecalculatemd5Click()
{
    if (!currentFolder()) {
        m_prompts.information(tr("请选择文件夹并重试"));
        return;
    }
    // Selected records are digested again even when they already have a digest.
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(tr("请选择文件并重试"));
        return;
    }
    int withoutPath = 0;
    int missing = 0;
    for (FileDat *record : selected)
        queueForDigest(record, withoutPath, missing);
    m_filesList->clearSelection();
    if (withoutPath > 0 || missing > 0)
        m_prompts.information(analysisReport(int(selected.size()), withoutPath, missing));
    digestQueue().start();
}

void SumvaneForm::morSkipfilecalculatedClick()
{
    // Skipping applies only while the queue is working; otherwise the user is told that no digest
    // is running.
    if (!digestQueue().isWorking()) {
        m_prompts.information(noDigestRunningText());
        return;
    }
    digestQueue().skipCurrent();
}

void SumvaneForm::morStopmd5calculationClick()
{
    // Stopping needs a working queue as well; the same notice is shown when none runs.
    if (!digestQueue().isWorking()) {
        m_prompts.information(noDigestRunningText());
        return;
    }
    digestQueue().stop();
}
