/*
 * Shows the pairs of folders that a background duplicate-folder search reports, and leads from
 * each folder back to the catalogue. search() builds a content tree on the calling thread, filling
 * m_catalogueFolders or m_realPathFolders with what each folder number stands for, and hands the
 * tree to a DuplicateFoldersJob run by a JobRunner; a timer polls its progress. searchFinished()
 * turns the numbered matches into MatchRow entries for DuplicateFoldersModel, skipping pairs whose
 * catalogue folder was nulled meanwhile. Catalogue observer callbacks prune rows and pending
 * folder pointers before folders go, and a catalogue reset drops the search and the rows.
 */
#include "ui/duplicatefolderspane.h"

#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "copies/duplicatefoldersjob.h"
#include "ui/commandbutton.h"
#include "ui/diskcaptions.h"
#include "ui/look.h"
#include "ui/prompts.h"
#include "workspace/workspace.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One folder of a match: a catalogue folder, or a disk folder with the caption of its disk.
struct MatchFolder
{
    // Set only for catalogue matches; a null folder makes text() and showFolder() use realPath and
    // diskCaption instead.
    Folder *folder = nullptr;
    RealPathFolder realPath;
    // Empty for catalogue matches and whenever DiskCaptions gives no text; text() then shows the
    // bare path.
    QString diskCaption;

    QString text() const
    {
        if (folder)
            return Catalogue::folderPath(folder);
        const QString path = readablePath(realPath.path);
        // With a caption the path is followed by two spaces and the caption in brackets, so the
        // disk stays visible next to similar paths.
        return diskCaption.isEmpty() ? path : path + u"  ["_s + diskCaption + u']';
    }
};

struct MatchRow
{
    // Kind, folder numbers, bytes and file counts as the search reported them; sides[0] and
    // sides[1] are resolved from match.first and match.second.
    FolderMatch match;
    MatchFolder sides[2];
};

} // namespace

// The matches as the search gave them, largest first: kind, and each folder with its bytes and
// files.
class DuplicateFoldersModel : public QAbstractTableModel
{
public:
    // ColumnCount must stay last because it is the column count; data() right-aligns every column
    // except Kind and the two folder columns.
    enum Column { KindColumn, FirstColumn, FirstSizeColumn, FirstFilesColumn, SecondColumn, SecondSizeColumn, SecondFilesColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // A model reset, so views drop their selection and current index along with the old rows.
    void setRows(std::vector<MatchRow> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Returns null for -1 (no current index) or any row past the end; showFolder() relies on that
    // to detect "nothing selected".
    const MatchRow *rowAt(int row) const { return row >= 0 && row < rowCount() ? &m_rows[size_t(row)] : nullptr; }
    // Drops the rows that show a catalogue folder the predicate names.
    template <typename Gone>
    void removeRows(Gone gone)
    {
        // Walks from the end so erasing a row does not shift rows still to be checked.
        for (int row = rowCount() - 1; row >= 0; --row) {
            const MatchRow &match = m_rows[size_t(row)];
            // Disk-folder sides have a null folder, which the predicate from
            // foldersAboutToBeRemoved never counts as gone.
            if (!gone(match.sides[0].folder) && !gone(match.sides[1].folder))
                continue;
            // Each row is removed with its own begin/end pair, so views keep the other rows and
            // their selection instead of resetting.
            beginRemoveRows({}, row, row);
            m_rows.erase(m_rows.begin() + row);
            endRemoveRows();
        }
    }

    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const MatchRow *row = rowAt(index.row());
        if (!row)
            return {};
        if (role == Qt::TextAlignmentRole && index.column() != KindColumn && index.column() != FirstColumn
            && index.column() != SecondColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // Only the Kind column has a tooltip, explaining the kind in words.
        if (role == Qt::ToolTipRole && index.column() == KindColumn)
            return kindHint(row->match);
        if (role != Qt::DisplayRole)
            return {};
        const FolderMatch &match = row->match;
        switch (index.column()) {
        case KindColumn: return kindText(match);
        case FirstColumn: return row->sides[0].text();
        case FirstSizeColumn: return formatSize(match.firstBytes);
        case FirstFilesColumn: return QString::number(match.firstFiles);
        case SecondColumn: return row->sides[1].text();
        case SecondSizeColumn: return formatSize(match.secondBytes);
        case SecondFilesColumn: return QString::number(match.secondFiles);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case KindColumn: return DuplicateFoldersPane::tr("类型");
        case FirstColumn: return DuplicateFoldersPane::tr("文件夹 1");
        case FirstSizeColumn:
        case SecondSizeColumn: return DuplicateFoldersPane::tr("大小");
        case FirstFilesColumn:
        case SecondFilesColumn: return DuplicateFoldersPane::tr("文件数");
        case SecondColumn: return DuplicateFoldersPane::tr("文件夹 2");
        }
        return {};
    }

private:
    static QString kindText(const FolderMatch &match)
    {
        switch (match.kind) {
        case FolderMatch::Kind::Identical: return DuplicateFoldersPane::tr("相同");
        case FolderMatch::Kind::Contained: return DuplicateFoldersPane::tr("包含");
        case FolderMatch::Kind::Overlapping: break;
        }
        // Overlapping falls through in both switches; the percentage comes from
        // FolderMatch::sharePercent().
        return DuplicateFoldersPane::tr("部分重叠 %1%").arg(match.sharePercent());
    }
    static QString kindHint(const FolderMatch &match)
    {
        switch (match.kind) {
        case FolderMatch::Kind::Identical: return DuplicateFoldersPane::tr("两个文件夹的文件内容完全相同");
        case FolderMatch::Kind::Contained: return DuplicateFoldersPane::tr("文件夹 1 的文件全部在文件夹 2 中");
        case FolderMatch::Kind::Overlapping: break;
        }
        return DuplicateFoldersPane::tr("两个文件夹共有 %1, 占较大文件夹的 %2%")
            .arg(formatSize(match.sharedBytes))
            .arg(match.sharePercent());
    }

    std::vector<MatchRow> m_rows;
};

// Builds the options row, table, progress bar, count label and command buttons top to bottom; the
// table gets stretch 1 so it takes the spare height.
DuplicateFoldersPane::DuplicateFoldersPane(Workspace &workspace, Prompts &prompts, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_prompts(prompts), m_model(new DuplicateFoldersModel(this))
{
    setObjectName(u"DuplicateFoldersPane"_s);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 6, 8, 8);
    box->setSpacing(5);
    box->addWidget(buildOptions());

    m_table = new QTableView(this);
    m_table->setObjectName(u"MatchesList"_s);
    m_table->setModel(m_model);
    Look::setUpResultsTable(m_table);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView *header = m_table->horizontalHeader();
    // Widths in pixels; the second file-count column keeps the header's default width.
    header->resizeSection(DuplicateFoldersModel::KindColumn, 100);
    header->resizeSection(DuplicateFoldersModel::FirstColumn, 220);
    header->resizeSection(DuplicateFoldersModel::FirstSizeColumn, 80);
    header->resizeSection(DuplicateFoldersModel::FirstFilesColumn, 60);
    header->resizeSection(DuplicateFoldersModel::SecondColumn, 220);
    header->resizeSection(DuplicateFoldersModel::SecondSizeColumn, 80);
    // Double-click opens the folder on the side of the clicked column.
    connect(m_table, &QTableView::doubleClicked, this, &DuplicateFoldersPane::rowDoubleClicked);
    box->addWidget(m_table, 1);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(u"ProgressBar"_s);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(12);
    box->addWidget(m_progressBar);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(u"CountLabel"_s);
    box->addWidget(m_countLabel);
    box->addWidget(buildCommandButtons());

    // Runs only while showSearching(true) keeps it started.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &DuplicateFoldersPane::showProgress);
    // Needed for foldersAboutToBeRemoved and catalogueAboutToBeReset to reach the pane; the
    // destructor removes it.
    m_workspace.catalogue().addObserver(this);
    // Starts idle: Stop disabled, Search enabled, bar hidden.
    showSearching(false);
    m_countLabel->clear();
}

DuplicateFoldersPane::~DuplicateFoldersPane()
{
    // Lets go of any running or ended search before the pane stops observing the catalogue.
    dropSearch();
    m_workspace.catalogue().removeObserver(this);
}

QWidget *DuplicateFoldersPane::buildOptions()
{
    auto *row = new QWidget(this);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    m_foldersBox = new QComboBox(row);
    m_foldersBox->setObjectName(u"FoldersBox"_s);
    // Each item's data is the Folders value, which search() reads back with currentData().toInt().
    m_foldersBox->addItem(tr("目录中的文件夹"), int(Folders::Catalogue));
    m_foldersBox->addItem(tr("磁盘上的文件夹 (文件的实际路径)"), int(Folders::RealPaths));
    box->addWidget(new QLabel(tr("比较:"), row));
    box->addWidget(m_foldersBox);
    m_ignoreEmptyBox = new QCheckBox(tr("忽略空文件和空文件夹"), row);
    m_ignoreEmptyBox->setObjectName(u"IgnoreEmptyBox"_s);
    // Starts from DuplicateFolderOptions' default, as does the spin box below.
    m_ignoreEmptyBox->setChecked(DuplicateFolderOptions().ignoreEmpty);
    box->addWidget(m_ignoreEmptyBox);
    m_minShareBox = new QSpinBox(row);
    m_minShareBox->setObjectName(u"MinShareBox"_s);
    // The minimum share, 1 to 100 percent, that an overlapping pair needs to be reported.
    m_minShareBox->setRange(1, 100);
    m_minShareBox->setSuffix(u" %"_s);
    m_minShareBox->setValue(DuplicateFolderOptions().minSharePercent);
    box->addWidget(new QLabel(tr("部分重叠至少:"), row));
    box->addWidget(m_minShareBox);
    box->addStretch(1);
    m_stopBt = new QPushButton(tr("停止"), row);
    m_stopBt->setObjectName(u"StopBt"_s);
    m_stopBt->setAutoDefault(false);
    connect(m_stopBt, &QPushButton::clicked, this, &DuplicateFoldersPane::stopSearch);
    box->addWidget(m_stopBt);
    m_searchBt = new QPushButton(tr("查找"), row);
    m_searchBt->setObjectName(u"SearchBt"_s);
    m_searchBt->setAutoDefault(false);
    connect(m_searchBt, &QPushButton::clicked, this, &DuplicateFoldersPane::search);
    box->addWidget(m_searchBt);
    return row;
}

QWidget *DuplicateFoldersPane::buildCommandButtons()
{
    auto *row = new QWidget(this);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    // Both act on the table's current row through showFolder, side 0 and side 1.
    addCommandButton(row, "ShowFirstBt", tr("在目录中显示文件夹 1"), this, &DuplicateFoldersPane::showFirstClick);
    addCommandButton(row, "ShowSecondBt", tr("在目录中显示文件夹 2"), this, &DuplicateFoldersPane::showSecondClick);
    box->addStretch(1);
    return row;
}

void DuplicateFoldersPane::search()
{
    if (m_workspace.isBusy()) { // the catalogue is in the middle of a change
        m_prompts.information(tr("主窗口正在进行其他操作, 请等它完成后再试。"));
        return;
    }
    // Dropping first empties both folder tables, so they hold only what the new tree fills.
    dropSearch();
    DuplicateFolderOptions options;
    options.ignoreEmpty = m_ignoreEmptyBox->isChecked();
    options.minSharePercent = m_minShareBox->value();
    // Kept until searchFinished, which needs it to know which table the match numbers index.
    m_searched = Folders(m_foldersBox->currentData().toInt());
    // The tree is taken here, on the catalogue's thread, in one pass over the records; the
    // search, which sorts and pairs, runs on the job's thread.
    ContentTree tree = m_searched == Folders::Catalogue
        ? catalogueContentTree(m_workspace.catalogue(), m_catalogueFolders)
        : realPathContentTree(m_workspace.catalogue(), m_realPathFolders);
    // m_search is a raw pointer to the job the runner owns; searchFinished reads found() through
    // it.
    auto work = std::make_unique<DuplicateFoldersJob>(std::move(tree), options);
    m_search = work.get();
    m_job = std::make_unique<JobRunner>(std::move(work));
    // A gate given through setSearchGate reaches every runner started after it.
    m_job->setGate(m_gate);
    // finished carries completed == false when the search was stopped.
    connect(m_job.get(), &JobRunner::finished, this, &DuplicateFoldersPane::searchFinished);
    // Switched to searching before start so the progress timer runs from the beginning.
    showSearching(true);
    m_job->start();
}

void DuplicateFoldersPane::stopSearch()
{
    // Does nothing when idle; rows change only in searchFinished, so a stopped search leaves the
    // previous list.
    if (m_job)
        m_job->stop();
}

void DuplicateFoldersPane::showProgress()
{
    if (!m_job)
        return;
    const JobProgress progress = m_job->progress();
    // Counts are 64-bit, clamped to INT_MAX because QProgressBar takes int; while filesTotal is 0
    // the range stays 0..0 and the bar stays busy.
    m_progressBar->setMaximum(int(std::min<qint64>(progress.filesTotal, INT_MAX)));
    m_progressBar->setValue(int(std::min<qint64>(progress.filesDone, INT_MAX)));
}

void DuplicateFoldersPane::searchFinished(bool completed)
{
    const bool stopped = !completed;
    m_ended = std::move(m_job); // it is telling this: let go of at the next search
    DuplicateFoldersJob *search = std::exchange(m_search, nullptr);
    showSearching(false);
    // A stopped search keeps the old table and only reports that it stopped.
    if (stopped) {
        m_countLabel->setText(tr("已停止"));
        return;
    }
    // Disk captions are built only for real-path searches; catalogue rows need none.
    const DiskCaptions captions = m_searched == Folders::RealPaths
        ? DiskCaptions(m_workspace.catalogue().shelf(), m_workspace.diskLocator())
        : DiskCaptions();
    std::vector<MatchRow> rows;
    for (const FolderMatch &match : search->found().matches) {
        MatchRow row{match, {}};
        bool gone = false;
        const qint32 folders[2] = {match.first, match.second};
        for (int side = 0; side < 2; ++side) {
            MatchFolder &folder = row.sides[side];
            if (m_searched == Folders::Catalogue) {
                // A null entry means foldersAboutToBeRemoved disposed of that folder while the
                // search ran; the pair is then skipped.
                folder.folder = m_catalogueFolders[size_t(folders[side])];
                gone = gone || !folder.folder;
            } else {
                folder.realPath = m_realPathFolders[size_t(folders[side])];
                folder.diskCaption = captions.text(folder.realPath.disk);
            }
        }
        if (!gone)
            rows.push_back(std::move(row));
    }
    // The number tables only served to resolve this search; the rows now hold the folders
    // themselves.
    m_catalogueFolders.clear();
    m_realPathFolders.clear();
    m_model->setRows(std::move(rows));
    showCount();
    // Selecting the first row lets the show buttons work without a click.
    if (m_model->rowCount() > 0)
        m_table->selectRow(0);
}

void DuplicateFoldersPane::dropSearch()
{
    m_job.reset(); // waits for its thread, which lets go within a few thousand records
    m_search = nullptr;
    // Frees the runner kept by searchFinished.
    m_ended.reset();
    m_catalogueFolders.clear();
    m_realPathFolders.clear();
    showSearching(false);
}

void DuplicateFoldersPane::showSearching(bool searching)
{
    m_stopBt->setEnabled(searching);
    m_searchBt->setEnabled(!searching);
    m_progressBar->setVisible(searching);
    // Range 0..0 shows a busy bar; showProgress sets the real range on its first tick.
    m_progressBar->setRange(0, 0); // busy until the first progress
    if (searching)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
    // Leaves the label alone when idle, so a count or "stopped" set afterwards is not overwritten.
    if (searching)
        m_countLabel->setText(tr("正在查找..."));
}

void DuplicateFoldersPane::showCount()
{
    // %n with the row count lets translations pick the plural form.
    m_countLabel->setText(m_model->rowCount() == 0 ? tr("没有发现重复的文件夹")
                                                   : tr("找到 %n 对文件夹", nullptr, m_model->rowCount()));
}

void DuplicateFoldersPane::showFirstClick()
{
    showFolder(0);
}

void DuplicateFoldersPane::showSecondClick()
{
    showFolder(1);
}

void DuplicateFoldersPane::rowDoubleClicked(const QModelIndex &index)
{
    // Kind and the first folder's columns show folder 1; SecondColumn and those after it show
    // folder 2.
    const bool second = index.column() >= DuplicateFoldersModel::SecondColumn;
    showFolder(second ? 1 : 0);
}

void DuplicateFoldersPane::showFolder(int side)
{
    // Uses the current index; rowAt gives null when there is none.
    const MatchRow *row = m_model->rowAt(m_table->currentIndex().row());
    if (!row) {
        m_prompts.information(tr("请选择一对文件夹并重试"));
        return;
    }
    const MatchFolder &folder = row->sides[side];
    if (folder.folder) {
        m_workspace.requestShowFolder(folder.folder);
        return;
    }
    // A disk folder is shown by its first record, as the catalogue holds it now.
    const RealPathFolder &place = folder.realPath;
    // Matches a record on the same disk whose real path lies under the folder or equals its path
    // minus the last character; for "C:/Data/" a record at "C:/Data/a.txt" or "C:/Data" matches.
    FileDat *first = m_workspace.catalogue().findFirstRecord([&](const FileDat &record) {
        return record.disk == place.disk
            && (record.realPath.startsWith(place.path) || record.realPath == QStringView(place.path).chopped(1));
    });
    // The catalogue no longer holds any file from that disk folder.
    if (!first) {
        m_prompts.information(tr("目录中已没有这个文件夹的文件"));
        return;
    }
    m_workspace.request(Workspace::RecordCommand::Show, {first});
}

void DuplicateFoldersPane::keyPressEvent(QKeyEvent *event)
{
    // Escape only stops a running search; otherwise it goes to the base class so parent widgets
    // still get it.
    if (event->key() == Qt::Key_Escape && m_job)
        stopSearch();
    else
        QWidget::keyPressEvent(event);
}

void DuplicateFoldersPane::hideEvent(QHideEvent *event)
{
    // Nobody would see what it finds once its window goes; a tab left for another keeps it.
    if (!window()->isVisible())
        stopSearch();
    QWidget::hideEvent(event);
}

void DuplicateFoldersPane::foldersAboutToBeRemoved(Folder *parent, int first, int last)
{
    // first..last index parent's children, still present because this runs before their removal.
    const Folder::Children &children = m_workspace.catalogue().childrenOf(parent);
    // Gone means one of the removed children or a folder below one; null, for disk sides or
    // entries already cleared, never is.
    const auto gone = [&](const Folder *folder) {
        if (!folder)
            return false;
        for (int row = first; row <= last; ++row) {
            const Folder *removed = children[size_t(row)].get();
            if (folder == removed || Catalogue::isBelow(folder, removed))
                return true;
        }
        return false;
    };
    m_model->removeRows(gone);
    // Nulled, not erased, so the search's folder numbers keep indexing the same slots.
    for (Folder *&folder : m_catalogueFolders) { // a running search's folders
        if (gone(folder))
            folder = nullptr;
    }
    // Clears the count only when the table is empty and no search runs, so "searching" text stays.
    if (m_model->rowCount() == 0 && !m_job)
        m_countLabel->clear();
}

void DuplicateFoldersPane::catalogueAboutToBeReset()
{
    // The search, its folder table and the rows point into the catalogue, so all are dropped
    // before the reset.
    dropSearch();
    m_model->setRows({});
    m_countLabel->clear();
}
