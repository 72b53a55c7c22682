/*
 * Shows the result of compareCatalogues for two sides: two folders of the open catalogue, or the
 * open catalogue against another one that the window owns. compare() stores the result and the
 * captions. refresh() turns the result into tab counts, a summary line and the rows of the current
 * tab, which CompareRowsModel presents. As an observer of the open catalogue, the window erases
 * records that are about to be removed from the stored result, then refreshes. m_bIsOpenCatalogue
 * tells the two cases apart, both for this pruning and for showing a record.
 */
#include "ui/comparewindow.h"

#include "catalogue/support.h"
#include "ui/commandbutton.h"
#include "ui/look.h"
#include "ui/toolwindowframe.h"
#include "workspace/workspace.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize ClientSize(820, 420);
const QString SizeKey = u"windows/compareSize"_s;

enum Column { SideColumn, PlaceColumn, SizeColumn, Md5Column, OtherMd5Column, ColumnCount };

} // namespace

// The rows of one list: a record with its side, and for a place that differs, B's record.
class CompareRowsModel : public QAbstractTableModel
{
public:
    // side also indexes m_topPaths, so each row finds its own side's folder.
    struct Row
    {
        FileDat *record;
        int side; // 0: A, 1: B
        FileDat *other = nullptr;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Row> rows, const std::array<QString, 2> &topPaths)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_topPaths = topPaths;
        endResetModel();
    }
    const Row *row(const QModelIndex &index) const
    {
        // Gives nullptr for an invalid or out-of-range index, which is what the table's current
        // index is when nothing is current.
        return index.isValid() && size_t(index.row()) < m_rows.size() ? &m_rows[size_t(index.row())] : nullptr;
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *shown = row(index);
        if (!shown || role != Qt::DisplayRole)
            return {};
        const FileDat &record = *shown->record;
        switch (index.column()) {
        case SideColumn: return shown->side == 0 ? u"A"_s : u"B"_s;
        // Each row is placed against the top path of its own side, so A and B rows in one list use
        // different folders.
        case PlaceColumn: return comparedPlace(record, m_topPaths[size_t(shown->side)]);
        case SizeColumn: return formatSize(record.size);
        case Md5Column: return record.md5.toString();
        // Filled only for rows of the differing list; refresh also hides this column on the other
        // tabs.
        case OtherMd5Column: return shown->other ? shown->other->md5.toString() : QString();
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case SideColumn: return CompareWindow::tr("一方");
        case PlaceColumn: return CompareWindow::tr("位置");
        case SizeColumn: return CompareWindow::tr("大小");
        case Md5Column: return u"MD5"_s;
        case OtherMd5Column: return CompareWindow::tr("B 的 MD5");
        }
        return {};
    }

private:
    std::vector<Row> m_rows;
    std::array<QString, 2> m_topPaths;
};

CompareWindow::CompareWindow(Workspace &workspace, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_workspace(workspace),
      m_frame(this, ClientSize, tr("比较")),
      m_model(new CompareRowsModel(this))
{
    setObjectName(u"CompareWindow"_s);


    QVBoxLayout *box = m_frame.content();
    QWidget *content = box->parentWidget();
    m_sidesLabel = new QLabel(content);
    m_sidesLabel->setObjectName(u"SidesLabel"_s);
    m_sidesLabel->setWordWrap(true);
    box->addWidget(m_sidesLabel);
    m_figuresLabel = new QLabel(content);
    m_figuresLabel->setObjectName(u"FiguresLabel"_s);
    m_figuresLabel->setWordWrap(true);
    box->addWidget(m_figuresLabel);
    m_tabs = new QTabBar(content);
    m_tabs->setObjectName(u"CompareTabs"_s);
    // One tab per List value, in its order; their texts are set in refresh().
    for (int i = 0; i < 4; ++i)
        m_tabs->addTab(QString());
    // Switching tabs rebuilds the rows for the new list.
    connect(m_tabs, &QTabBar::currentChanged, this, &CompareWindow::refresh);
    box->addWidget(m_tabs);
    m_table = new QTableView(content);
    m_table->setObjectName(u"CompareList"_s);
    m_table->setModel(m_model);
    Look::setUpResultsTable(m_table);
    m_table->horizontalHeader()->resizeSection(SideColumn, 40);
    m_table->horizontalHeader()->resizeSection(PlaceColumn, 330);
    m_table->horizontalHeader()->resizeSection(SizeColumn, 80);
    m_table->horizontalHeader()->resizeSection(Md5Column, 170);
    connect(m_table, &QTableView::doubleClicked, this, &CompareWindow::showRecordClick);
    box->addWidget(m_table, 1);
    box->addWidget(buildCommandButtons());


    m_frame.restoreSize(SizeKey);
    // Observing starts before the first refresh and stops in the destructor, so results are pruned
    // for as long as the window holds them.
    m_workspace.catalogue().addObserver(this);
    refresh();
}

CompareWindow::~CompareWindow()
{
    m_frame.rememberSize(SizeKey);
    m_workspace.catalogue().removeObserver(this);
}

QWidget *CompareWindow::buildCommandButtons()
{
    auto *row = new QWidget(this);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    addCommandButton(row, "ShowRecordBt", tr("在目录中显示"), this, &CompareWindow::showRecordClick);
    box->addStretch(1);
    return row;
}

void CompareWindow::compareFolders(const Folder *a, const Folder *b)
{
    const std::unique_ptr<Catalogue> previous = std::move(m_other); // goes once no result holds its records
    // Both sides now lie in the open catalogue, so removals there prune both sides' lists, and
    // every record can be shown.
    m_bIsOpenCatalogue = true;
    const Catalogue &open = m_workspace.catalogue();
    compare({&open, a}, {&open, b},
            {QDir::toNativeSeparators(Catalogue::folderPath(a)), QDir::toNativeSeparators(Catalogue::folderPath(b))});
}

void CompareWindow::compareWithCatalogue(std::unique_ptr<Catalogue> other, const QString &fileName)
{
    const std::unique_ptr<Catalogue> previous = std::move(m_other); // goes once no result holds its records
    m_other = std::move(other);
    // B's records belong to the owned catalogue. They are not pruned on removals from the open
    // one, and they cannot be shown in the main window.
    m_bIsOpenCatalogue = false;
    const QString openName = m_workspace.document().fileName();
    compare({&m_workspace.catalogue(), nullptr}, {m_other.get(), nullptr},
            {openName.isEmpty() ? tr("当前目录") : QDir::toNativeSeparators(openName), QDir::toNativeSeparators(fileName)});
}

void CompareWindow::compare(const ComparedSide &a, const ComparedSide &b, const std::array<QString, 2> &captions)
{
    m_result = compareCatalogues(a, b);
    // Empties the model of the previous comparison's rows; refresh below fills it again.
    m_model->setRows({}, {});
    m_topPaths = {comparedTopPath(a.top), comparedTopPath(b.top)};
    m_sidesLabel->setText(tr("A: %1\nB: %2").arg(captions[0], captions[1]));
    refresh();
}

void CompareWindow::showList(List list)
{
    m_tabs->setCurrentIndex(int(list));
}

void CompareWindow::refresh()
{
    m_tabs->setTabText(int(List::OnlyInA), tr("仅在 A 中 (%1)").arg(m_result.onlyInA.size()));
    m_tabs->setTabText(int(List::OnlyInB), tr("仅在 B 中 (%1)").arg(m_result.onlyInB.size()));
    m_tabs->setTabText(int(List::Differing), tr("同一位置内容不同 (%1)").arg(m_result.differing.size()));
    // The unknown tab counts records without a digest on both sides together.
    m_tabs->setTabText(int(List::Unknown), tr("没有效验值 (%1)").arg(m_result.unknownInA.size() + m_result.unknownInB.size()));
    m_figuresLabel->setText(m_result.isEqualInContent()
                                ? tr("两边的内容相同。")
                                : tr("两边都有的内容: %1 种, %2 个文件。").arg(m_result.contentsInBoth).arg(m_result.recordsInBoth));

    std::vector<CompareRowsModel::Row> rows;
    const auto add = [&](const std::vector<FileDat *> &records, int side) {
        for (FileDat *record : records)
            rows.push_back({record, side});
    };
    // Only the current tab's list becomes rows; the other tabs show only counts taken from
    // m_result.
    switch (List(m_tabs->currentIndex())) {
    case List::OnlyInA: add(m_result.onlyInA, 0); break;
    case List::OnlyInB: add(m_result.onlyInB, 1); break;
    case List::Differing:
        // A differing place becomes one row for A's record, which carries B's record for its
        // digest column.
        for (const DifferingPair &pair : m_result.differing)
            rows.push_back({pair.a, 0, pair.b});
        break;
    case List::Unknown:
        add(m_result.unknownInA, 0);
        add(m_result.unknownInB, 1);
        break;
    }
    m_model->setRows(std::move(rows), m_topPaths);
    m_table->setColumnHidden(OtherMd5Column, List(m_tabs->currentIndex()) != List::Differing);
}

void CompareWindow::showRecordClick()
{
    const CompareRowsModel::Row *row = m_model->row(m_table->currentIndex());
    if (!row || (row->side == 1 && !m_bIsOpenCatalogue))
        return; // a record of the other catalogue has no place in the main window
    m_workspace.request(Workspace::RecordCommand::Show, {row->record});
}

template <typename Gone>
void CompareWindow::dropResults(Gone gone)
{
    const auto dropFrom = [&](std::vector<FileDat *> &records) { std::erase_if(records, gone); };
    dropFrom(m_result.onlyInA);
    dropFrom(m_result.unknownInA);
    // B's lists are pruned only when B is the open catalogue; an owned other catalogue is not
    // touched by the open one's removals.
    if (m_bIsOpenCatalogue) {
        dropFrom(m_result.onlyInB);
        dropFrom(m_result.unknownInB);
    }
    // A differing pair goes when either of its records goes.
    std::erase_if(m_result.differing, [&](const DifferingPair &pair) { return gone(pair.a) || gone(pair.b); });
    refresh();
}

void CompareWindow::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    const std::unordered_set<const FileDat *> gone(records.begin(), records.end());
    dropResults([&](const FileDat *record) { return gone.count(record) != 0; });
}

void CompareWindow::catalogueAboutToBeReset()
{
    // On a reset, A's lists and all differing pairs empty, and so do B's lists when B is the open
    // catalogue. With another catalogue, B's only-in and unknown lists stay.
    dropResults([](const FileDat *) { return true; });
}
