/*
 * Runs the find-files window. buildCriteria, buildTable and buildCommandButtons lay out the
 * fields, the sorted results table and the command row; terms reads the fields into SearchTerms
 * and setTerms writes them back. search parses the terms, gathers the records to look at and hands
 * them to a JobRunner on another thread. takeFound appends each batch the run reports, and
 * searchFinished collects the last batch and ends the run. m_job, m_search, m_previous and m_gone
 * describe one run at a time, and dropSearch clears them together. As a catalogue observer, the
 * window drops records the catalogue disposes of and refreshes the disk choices when the shelf or
 * the mounts change.
 */
#include "ui/searchwindow.h"

#include "catalogue/errors.h"
#include "search/recordsearch.h"
#include "search/searchcriteria.h"
#include "ui/commandbutton.h"
#include "ui/cataloguetarget.h"
#include "ui/diskcaptions.h"
#include "ui/look.h"
#include "ui/toolwindowframe.h"
#include "ui/prompts.h"
#include "ui/searchresultsmodel.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

constexpr QSize ClientSize(820, 540);

// The state box's entries, in order, as the search's terms name them.
const QString StateNames[] = {QString(), u"done"_s, u"pending"_s, u"missing"_s};
// The verification box's entries, likewise.
const QString VerificationNames[] = {QString(), u"never"_s, u"missing"_s, u"corrupted"_s};

// Gives the position of name in names, or Count when it is absent: an unknown state gives 4 for
// StateNames, one past the box's last entry.
template <size_t Count>
int indexOf(const QString (&names)[Count], const QString &name)
{
    return int(std::find(std::begin(names), std::end(names), name) - std::begin(names));
}

// The edit belongs to parent, and its object name lets it be found by name.
QLineEdit *newEdit(const char *name, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1StringView(name));
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    return edit;
}

} // namespace

SearchWindow::SearchWindow(Workspace &workspace, Prompts &prompts, const QString &dateCaption, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_workspace(workspace),
      m_prompts(prompts),
      m_frame(this, ClientSize, tr("查找文件")),
      m_model(new SearchResultsModel(dateCaption, this)),
      m_sorted(new QSortFilterProxyModel(this))
{
    setObjectName(u"SearchWindow"_s);
    m_sorted->setSourceModel(m_model);
    // The proxy sorts by SortRole, so the size and date columns compare as numbers while the text
    // columns compare without regard to case.
    m_sorted->setSortRole(SearchResultsModel::SortRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);


    QVBoxLayout *box = m_frame.content();
    QWidget *content = box->parentWidget();
    box->addWidget(buildCriteria());
    // The table alone takes stretch factor 1, so extra height goes to the results and not to the
    // criteria or the buttons.
    box->addWidget(buildTable(), 1);
    m_countLabel = new QLabel(content);
    m_countLabel->setObjectName(u"CountLabel"_s);
    box->addWidget(m_countLabel);
    box->addWidget(buildCommandButtons());


    // From here on the catalogue reports removals, resets and shelf changes to this window, and a
    // change of mounts renames the disks; showDisks then fills the disk box the first time.
    m_workspace.catalogue().addObserver(this);
    connect(&m_workspace, &Workspace::mountsChanged, this, &SearchWindow::showDisks);
    showDisks();
    m_nameEdit->setFocus();
}

SearchWindow::~SearchWindow()
{
    // The search is let go first, its thread ended, while the catalogue can still reach this
    // window; only then does the window stop observing.
    dropSearch();
    m_workspace.catalogue().removeObserver(this);
}

QWidget *SearchWindow::buildCriteria()
{
    auto *area = new QWidget(this);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const auto label = [&](const QString &text, int row, int column) {
        grid->addWidget(new QLabel(text, area), row, column);
    };

    m_nameEdit = newEdit("NameEdit", tr("文件名的一部分"), area);
    m_nameSyntaxBox = new QComboBox(area);
    m_nameSyntaxBox->setObjectName(u"NameSyntaxBox"_s);
    // The entries follow the NameSyntax order, because terms casts the current index straight to
    // NameSyntax.
    m_nameSyntaxBox->addItems({tr("包含文字"), tr("通配符 (* ?)"), tr("正则表达式")});
    label(tr("文件名:"), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1, 1, 3);
    grid->addWidget(m_nameSyntaxBox, 0, 4);

    m_minSizeEdit = newEdit("MinSizeEdit", tr("最小, 如 700M"), area);
    m_maxSizeEdit = newEdit("MaxSizeEdit", tr("最大, 如 2G"), area);
    label(tr("大小:"), 1, 0);
    grid->addWidget(m_minSizeEdit, 1, 1);
    label(tr("至"), 1, 2);
    grid->addWidget(m_maxSizeEdit, 1, 3);

    m_afterEdit = newEdit("AfterEdit", tr("从, 如 2024-05-01"), area);
    m_beforeEdit = newEdit("BeforeEdit", tr("到, 如 2024-05-31"), area);
    label(tr("日期:"), 2, 0);
    grid->addWidget(m_afterEdit, 2, 1);
    label(tr("至"), 2, 2);
    grid->addWidget(m_beforeEdit, 2, 3);

    m_commentEdit = newEdit("CommentEdit", tr("备注中的文字"), area);
    m_diskBox = new QComboBox(area);
    m_diskBox->setObjectName(u"DiskBox"_s);
    // The box widens to its longest disk caption, so no disk name is cut off.
    m_diskBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label(tr("备注:"), 3, 0);
    grid->addWidget(m_commentEdit, 3, 1, 1, 3);
    grid->addWidget(m_diskBox, 3, 4);

    m_md5Edit = newEdit("Md5Edit", tr("32 位十六进制代码"), area);
    m_stateBox = new QComboBox(area);
    m_stateBox->setObjectName(u"StateBox"_s);
    // The entries match StateNames one for one, and entry 0, the empty name, stands for any state.
    m_stateBox->addItems({tr("任何状态"), tr("已计算"), tr("等待计算"), tr("文件缺失")});
    label(tr("MD5 码:"), 4, 0);
    grid->addWidget(m_md5Edit, 4, 1, 1, 3);
    grid->addWidget(m_stateBox, 4, 4);

    m_verifiedAfterEdit = newEdit("VerifiedAfterEdit", tr("从, 如 2025-01-01"), area);
    m_verifiedBeforeEdit = newEdit("VerifiedBeforeEdit", tr("到, 如 2025-06-30"), area);
    m_verificationBox = new QComboBox(area);
    m_verificationBox->setObjectName(u"VerificationBox"_s);
    // The entries match VerificationNames one for one; entry 0 puts no condition on verification.
    m_verificationBox->addItems({tr("任何校验结果"), tr("从未校验"), tr("校验时缺失"), tr("校验时损坏")});
    label(tr("上次校验:"), 5, 0);
    grid->addWidget(m_verifiedAfterEdit, 5, 1);
    label(tr("至"), 5, 2);
    grid->addWidget(m_verifiedBeforeEdit, 5, 3);
    grid->addWidget(m_verificationBox, 5, 4);

    m_currentFolderBox = new QCheckBox(tr("只在当前文件夹及其子文件夹中查找"), area);
    m_currentFolderBox->setObjectName(u"CurrentFolderBox"_s);
    auto *findBt = new QPushButton(tr("查找"), area);
    findBt->setObjectName(u"FindBt"_s);
    findBt->setIcon(Pictures::commandIcon(Picture::SearchMd5));
    // As the default button, Find takes Enter pressed anywhere in the window; Stop has autoDefault
    // off, so having the focus never makes it the default instead.
    findBt->setDefault(true);
    connect(findBt, &QPushButton::clicked, this, &SearchWindow::search);
    m_stopBt = new QPushButton(tr("停止"), area);
    m_stopBt->setObjectName(u"StopBt"_s);
    m_stopBt->setAutoDefault(false);
    m_stopBt->setEnabled(false);
    connect(m_stopBt, &QPushButton::clicked, this, &SearchWindow::stopSearch);
    grid->addWidget(m_currentFolderBox, 6, 1, 1, 2);
    grid->addWidget(m_stopBt, 6, 3, Qt::AlignRight);
    grid->addWidget(findBt, 6, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Return in any text field starts a search directly, as the Find button does.
    for (QLineEdit *edit : {m_nameEdit, m_minSizeEdit, m_maxSizeEdit, m_afterEdit, m_beforeEdit, m_commentEdit, m_md5Edit,
                            m_verifiedAfterEdit, m_verifiedBeforeEdit})
        connect(edit, &QLineEdit::returnPressed, this, &SearchWindow::search);
    return area;
}

QTableView *SearchWindow::buildTable()
{
    m_table = new QTableView(this);
    m_table->setObjectName(u"ResultsList"_s);
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder); // the order they were found in, until a header is clicked
    Look::setUpResultsTable(m_table);
    QHeaderView *header = m_table->horizontalHeader();
    // The real-file column is left at the header's default width.
    header->resizeSection(SearchResultsModel::NameColumn, 170);
    header->resizeSection(SearchResultsModel::FolderColumn, 160);
    header->resizeSection(SearchResultsModel::SizeColumn, 80);
    header->resizeSection(SearchResultsModel::DateColumn, 120);
    header->resizeSection(SearchResultsModel::Md5Column, 230);
    header->resizeSection(SearchResultsModel::DiskColumn, 120);
    // The double-clicked index itself is not used, because showRecordClick reads the selection.
    connect(m_table, &QTableView::doubleClicked, this, &SearchWindow::showRecordClick);
    return m_table;
}

QWidget *SearchWindow::buildCommandButtons()
{
    auto *row = new QWidget(this);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    addCommandButton(row, "ShowRecordBt", tr("在目录中显示"), this, &SearchWindow::showRecordClick);
    addCommandButton(row, "OpenBt", tr("打开文件"), this, &SearchWindow::openClick);
    addCommandButton(row, "OpenFolderBt", tr("打开文件夹"), this, &SearchWindow::openFolderClick);
    addCommandButton(row, "CopyMd5Bt", tr("复制 MD5 码"), this, &SearchWindow::copyMd5Click);
    addCommandButton(row, "CheckExistenceBt", tr("检查文件是否存在"), this, &SearchWindow::checkExistenceClick);
    box->addStretch(1);
    addCommandButton(row, "ExportBt", tr("导出 CSV..."), this, &SearchWindow::exportClick);
    return row;
}

SearchTerms SearchWindow::terms() const
{
    SearchTerms terms;
    // Each text is trimmed, so leading or trailing spaces never reach the parser.
    terms.name = m_nameEdit->text().trimmed();
    terms.nameSyntax = NameSyntax(m_nameSyntaxBox->currentIndex());
    terms.minSize = m_minSizeEdit->text().trimmed();
    terms.maxSize = m_maxSizeEdit->text().trimmed();
    terms.after = m_afterEdit->text().trimmed();
    terms.before = m_beforeEdit->text().trimmed();
    terms.comment = m_commentEdit->text().trimmed();
    terms.md5 = m_md5Edit->text().trimmed();
    // qBound turns -1, the index of a box with no current entry, into 0, which means any state. An
    // index past the table is held at the last entry.
    terms.state = StateNames[qBound(0, m_stateBox->currentIndex(), int(std::size(StateNames)) - 1)];
    // Only the disk entries carry data. The all-disks entry has none, so terms.disk then stays
    // unset.
    if (const QVariant disk = m_diskBox->currentData(); disk.isValid())
        terms.disk = Disk::Number(disk.toUInt());
    terms.verifiedAfter = m_verifiedAfterEdit->text().trimmed();
    terms.verifiedBefore = m_verifiedBeforeEdit->text().trimmed();
    terms.verification =
        VerificationNames[qBound(0, m_verificationBox->currentIndex(), int(std::size(VerificationNames)) - 1)];
    return terms;
}

void SearchWindow::setTerms(const SearchTerms &terms)
{
    m_nameEdit->setText(terms.name);
    m_nameSyntaxBox->setCurrentIndex(int(terms.nameSyntax));
    m_minSizeEdit->setText(terms.minSize);
    m_maxSizeEdit->setText(terms.maxSize);
    m_afterEdit->setText(terms.after);
    m_beforeEdit->setText(terms.before);
    m_commentEdit->setText(terms.comment);
    m_md5Edit->setText(terms.md5);
    // An unknown state name gives Count, an index past the box's last entry.
    m_stateBox->setCurrentIndex(indexOf(StateNames, terms.state));
    // findData gives -1 for a disk the shelf no longer holds, and max turns that into entry 0, all
    // disks.
    m_diskBox->setCurrentIndex(terms.disk ? std::max(0, m_diskBox->findData(uint(*terms.disk))) : 0);
    m_verifiedAfterEdit->setText(terms.verifiedAfter);
    m_verifiedBeforeEdit->setText(terms.verifiedBefore);
    m_verificationBox->setCurrentIndex(indexOf(VerificationNames, terms.verification));
}

void SearchWindow::showDisk(Disk::Number disk)
{
    // Default terms with only the disk set replace every field, so no earlier criterion narrows
    // the search.
    SearchTerms terms;
    terms.disk = disk;
    setTerms(terms);
    m_currentFolderBox->setChecked(false);
    search();
}

void SearchWindow::showDisks()
{
    const DiskShelf &shelf = m_workspace.catalogue().shelf();
    const DiskCaptions captions(shelf, m_workspace.diskLocator());
    // The choice is read before clear empties the box. It is found again by its disk number, so it
    // survives a reordered shelf, and it falls back to all disks when that disk is gone.
    const QVariant chosen = m_diskBox->currentData();
    m_diskBox->clear();
    m_diskBox->addItem(tr("所有磁盘"));
    for (const Disk &disk : shelf.disks())
        m_diskBox->addItem(captions.text(disk.number), uint(disk.number));
    m_diskBox->setCurrentIndex(chosen.isValid() ? std::max(0, m_diskBox->findData(chosen)) : 0);
    // The model gets the same captions, so the disk column and the disk box name the disks alike.
    m_model->setDiskCaptions(captions);
}

void SearchWindow::search()
{
    const Folder *top = nullptr;
    // With the box checked and no current folder, the search does not start and the old results
    // stay.
    if (m_currentFolderBox->isChecked()) {
        top = m_workspace.currentFolder();
        if (!top) {
            m_prompts.information(tr("请选择文件夹并重试"));
            return;
        }
    }
    std::optional<RecordSearch> searching;
    try {
        // A parse error returns before anything is dropped, so a running search and the shown
        // results stay as they were.
        searching.emplace(parseSearchTerms(terms()));
    } catch (const SearchTermsError &error) {
        m_prompts.error(tr("无法查找: %1").arg(error.message()));
        return;
    }
    // A search that this one replaces gave no answer: the last answer stays the one to go back to.
    std::vector<FileDat *> previous = m_job ? std::move(m_previous) : m_model->records();
    // dropSearch empties m_previous, which is why previous is taken just before this call.
    dropSearch();
    // The copies are made here, on the catalogue's thread, in a fraction of a second even for a
    // million records; the matching, which a pattern can make slow, runs on the job's thread.
    auto work = std::make_unique<SearchJob>(std::move(*searching), searchedRecords(m_workspace.catalogue(), top));
    // The raw pointer stays valid after the unique_ptr moves into the runner, because moving the
    // unique_ptr does not move the work it points to.
    m_search = work.get();
    m_job = std::make_unique<JobRunner>(std::move(work));
    // The gate and both connections are in place before start, so no report can arrive ahead of
    // them.
    m_job->setGate(m_gate);
    connect(m_job.get(), &JobRunner::resultsReady, this, &SearchWindow::takeFound);
    connect(m_job.get(), &JobRunner::finished, this, &SearchWindow::searchFinished);
    // m_previous is set only after dropSearch has emptied it.
    m_previous = std::move(previous);
    // The old rows go only once the new search is certain to start.
    m_model->clear();
    showSearching(true);
    m_job->start();
}

void SearchWindow::stopSearch()
{
    if (m_job)
        m_job->stop();
}

void SearchWindow::takeFound()
{
    std::vector<FileDat *> found = m_search->takeResults();
    // A record the catalogue disposed of after the job gathered its records can still be reported;
    // m_gone filters those out before they reach the model.
    std::erase_if(found, [&](const FileDat *record) { return m_gone.count(record) != 0; });
    m_model->append(found);
    showCount();
    // Selecting the first row when nothing is current gives the command buttons and Enter a record
    // to act on.
    if (!m_table->currentIndex().isValid() && m_model->rowCount() > 0)
        m_table->selectRow(0);
}

void SearchWindow::searchFinished(bool completed)
{
    // The last batch is collected while m_search is still set, which takeFound needs.
    takeFound();
    // undecided is read before m_search is cleared two lines below.
    const std::optional<SearchJob::Undecided> undecided = m_search->undecided();
    const std::vector<FileDat *> previous = std::exchange(m_previous, {});
    m_ended = std::move(m_job); // it is telling this: let go of at the next search
    m_search = nullptr;
    // The removed records matter only while a run can still report them.
    m_gone.clear();
    showSearching(false);
    if (undecided) { // no answer: the results stay those of the last search, as with bad terms
        m_model->clear();
        m_model->append(previous);
        showCount();
        m_prompts.error(tr("无法查找: 名称模式过于复杂, 在记录“%1”的名称上无法得出结果").arg(undecided->place));
        return;
    }
    // A stopped search keeps what it found and says so, replacing the plain count that
    // showSearching(false) has just written.
    if (!completed)
        m_countLabel->setText(tr("已停止: 找到 %n 个文件", nullptr, m_model->rowCount()));
}

void SearchWindow::dropSearch()
{
    m_job.reset(); // waits for its thread, which lets go within one record
    m_search = nullptr;
    // The runner kept after the last run ends here, once it can no longer be the one sending a
    // signal.
    m_ended.reset();
    m_previous.clear();
    m_gone.clear();
    showSearching(false);
}

void SearchWindow::showSearching(bool searching)
{
    m_stopBt->setEnabled(searching);
    if (searching)
        m_countLabel->setText(tr("正在查找..."));
    else
        showCount();
}

void SearchWindow::showCount()
{
    m_countLabel->setText(tr("找到 %n 个文件", nullptr, m_model->rowCount()));
}

std::vector<FileDat *> SearchWindow::selectedRecords() const
{
    std::vector<FileDat *> records;
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // With no selected rows the current row counts, so a focused row without a selection still
    // works.
    if (rows.isEmpty() && m_table->currentIndex().isValid())
        rows << m_table->currentIndex();
    // selectedRows comes in selection order. Sorting by proxy row gives the table's order, so rows
    // picked as 5, 1, 3 come out as 1, 3, 5.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : rows)
        records.push_back(m_model->recordAt(m_sorted->mapToSource(row).row()));
    return records;
}

void SearchWindow::showRecordClick()
{
    const std::vector<FileDat *> records = selectedRecords();
    // Only this command warns about an empty selection; the other commands pass the workspace
    // whatever selectedRecords gives, an empty list included.
    if (records.empty()) {
        m_prompts.information(tr("请选择文件并重试"));
        return;
    }
    m_workspace.request(Workspace::RecordCommand::Show, records);
}

void SearchWindow::openClick()
{
    m_workspace.request(Workspace::RecordCommand::OpenFile, selectedRecords());
}

void SearchWindow::openFolderClick()
{
    m_workspace.request(Workspace::RecordCommand::OpenFolder, selectedRecords());
}

void SearchWindow::copyMd5Click()
{
    m_workspace.request(Workspace::RecordCommand::CopyMd5, selectedRecords());
}

void SearchWindow::checkExistenceClick()
{
    m_workspace.request(Workspace::RecordCommand::CheckExistence, selectedRecords());
}

void SearchWindow::exportClick()
{
    // An empty result list never opens the save dialog.
    if (m_model->rowCount() == 0) {
        m_prompts.information(tr("没有可导出的结果"));
        return;
    }
    // The rows as the table shows them, in its order.
    const auto rows = [this] {
        std::vector<FileDat *> records;
        for (int row = 0; row < m_sorted->rowCount(); ++row)
            records.push_back(m_model->recordAt(m_sorted->mapToSource(m_sorted->index(row, 0)).row()));
        return records;
    };
    saveRecordsAsCsv(m_workspace, m_prompts, {tr("导出查找结果"), tr("UTF-8 CSV 文件 (*.csv)"), {}, tr("查找结果") + u".csv"_s, u"csv"_s},
                     rows);
}

void SearchWindow::keyPressEvent(QKeyEvent *event)
{
    // A first Escape stops a running search and a second one closes the window.
    if (event->key() == Qt::Key_Escape && m_job)
        stopSearch();
    else if (event->key() == Qt::Key_Escape)
        close();
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_table->hasFocus())
        showRecordClick();
    else
        QWidget::keyPressEvent(event);
}

void SearchWindow::closeEvent(QCloseEvent *event)
{
    stopSearch(); // nobody would see what it finds
    QWidget::closeEvent(event);
}

void SearchWindow::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    // A set makes each row's lookup in remove and in the filters below constant time.
    const std::unordered_set<const FileDat *> gone(records.begin(), records.end());
    m_model->remove(gone);
    // The records are also taken out of m_previous, so a pattern that gives up never brings back a
    // disposed record.
    std::erase_if(m_previous, [&](const FileDat *record) { return gone.count(record) != 0; });
    // The records are remembered only while a job runs, because its gathered list was made before
    // this removal and can still report them; searchFinished and dropSearch clear the set.
    if (m_job)
        m_gone.insert(gone.begin(), gone.end());
    showCount();
}

void SearchWindow::catalogueAboutToBeReset()
{
    dropSearch();
    // The rows go after the search is dropped, because every record pointer they hold is about to
    // go with the catalogue.
    m_model->clear();
    showCount();
}

void SearchWindow::catalogueReset()
{
    showDisks();
}

void SearchWindow::shelfChanged()
{
    showDisks();
}
