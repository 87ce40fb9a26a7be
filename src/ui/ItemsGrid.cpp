/*
 * Implements a table view over a GridModel with 1-based row and column numbers, plus helpers that
 * accept file drags and collect the local paths of a drop. Each constructor gets or builds the
 * model and then calls setUp. setUp wires the view to the model, sets row selection, drop-only
 * behaviour and a progress delegate, and turns the view's 0-based indexes into 1-based signals.
 * Row and cell methods convert to the model's 0-based indexes, and removal and clearing pass the
 * model's bool result on.
 */
#include "ItemsGrid.h"

#include "ItemsListModel.h"
#include "ProgressDelegate.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {
// One item-record column: its model key, header text, starting width in pixels and whether it is
// visible.
struct ColumnSpec {
    const char* key;
    const char* header;
    int width;
    bool shown;
};

// Hidden columns use the grid's default width.
constexpr int kDefaultWidth = 100;

// Entry order sets column order, so the Nth entry becomes grid column N; the first (Inc) starts
// hidden.
const ColumnSpec kItemColumnSpecs[kItemColumns] = {
    {"Inc", "Inc", 26, false},
    {"Type", "Type", 40, true},
    {"File", "File Name", 120, true},
    {"Time", "Time", 60, true},
    {"Size", "Size", 60, true},
    {"Range", "Range", 120, true},
    {"Progress", "Progress", 120, true},
    {"COL_SOURCE", "COL_SOURCE", kDefaultWidth, false},
    {"COL_RANGE_ALL", "COL_RANGE_ALL", kDefaultWidth, false},
    {"COL_RANGE_START_TIME", "COL_RANGE_START_TIME", kDefaultWidth, false},
    {"COL_RANGE_LENGTH_TIME", "COL_RANGE_LENGTH_TIME", kDefaultWidth, false},
    {"COL_RANGE_MB", "COL_RANGE_MB", kDefaultWidth, false},
    {"COL_FILE_INFO", "COL_FILE_INFO", kDefaultWidth, false},
    {"COL_TAG_TITLE", "COL_TAG_TITLE", kDefaultWidth, false},
    {"COL_TAG_AUTH", "COL_TAG_AUTH", kDefaultWidth, false},
    {"COL_TAG_COMMENT", "COL_TAG_COMMENT", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_CODEC", "COL_FILEPROP_VIDEO_CODEC", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_RESOLUTION", "COL_FILEPROP_VIDEO_RESOLUTION", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_FPS", "COL_FILEPROP_VIDEO_FPS", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_BITRATE", "COL_FILEPROP_VIDEO_BITRATE", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_AUDIO_CODEC", "COL_FILEPROP_VIDEO_AUDIO_CODEC", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_AUDIO_SAMPLE", "COL_FILEPROP_VIDEO_AUDIO_SAMPLE", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_AUDIO_BITRATE", "COL_FILEPROP_VIDEO_AUDIO_BITRATE", kDefaultWidth, false},
    {"COL_FILEPROP_VIDEO_AUDIO_CHANNELS", "COL_FILEPROP_VIDEO_AUDIO_CHANNELS", kDefaultWidth,
     false},
    {"COL_PERCENT", "COL_PERCENT", kDefaultWidth, false},
};
}  // namespace

// Non-local URLs are skipped, so a drop of only remote links gives an empty list, as does a null
// mime.
QStringList LocalPathsOfDrop(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

void AcceptFileDrag(QDropEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

// The event is accepted only when at least one local path remains, so the drag source learns the
// drop was refused otherwise.
QStringList TakeDroppedPaths(QDropEvent* event) {
    const QStringList paths = LocalPathsOfDrop(event->mimeData());
    if (paths.isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
    return paths;
}

ItemsGrid::ItemsGrid(QWidget* parent) : QTableView(parent), m_delegate(new ProgressDelegate(this)) {
    m_items = new ItemsListModel(this);
    m_model = new ItemsGridModel(*m_items, this);
    setUp();
}

ItemsGrid::ItemsGrid(ItemsListModel& items, QWidget* parent)
    : QTableView(parent), m_delegate(new ProgressDelegate(this)) {
    m_items = &items;
    m_model = new ItemsGridModel(items, this);
    setUp();
}

// A grid built this way has no items list, so m_items stays null and AnyMarked returns false.
ItemsGrid::ItemsGrid(GridModel* model, QWidget* parent)
    : QTableView(parent), m_model(model), m_delegate(new ProgressDelegate(this)) {
    m_model->setParent(this);
    setUp();
}

void ItemsGrid::setUp() {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // Rows are 28 pixels and fixed, since the vertical header is neither shown nor resizable.
    setRowHeight(28);
    setIconSize(QSize(16, 16));
    // Qt's 0-based index is shifted by one, so a double-click on the first cell emits row 1,
    // column 1.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        emit cellDoubleClicked(index.row() + 1, index.column() + 1);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit selectedRowChanged(current.row() + 1); });
}

// Lowering the header's minimum section size to 1 first keeps a small height from being clamped up
// to the style's minimum.
void ItemsGrid::setRowHeight(int pixels) {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(pixels);
}

void ItemsGrid::AddColumn(const QString& key, const QString& header, int alignment, int width,
                          bool shown) {
    m_model->AddColumn({key, header, alignment, width, shown});
    // The new column is taken to be the model's last, so its section is Cols()-1, e.g. 24 after
    // the 25th column of AddItemColumns.
    const int section = m_model->Cols() - 1;
    horizontalHeader()->resizeSection(section, width);
    setColumnHidden(section, !shown);
}

void ItemsGrid::AddItemColumns() {
    for (const ColumnSpec& c : kItemColumnSpecs)
        AddColumn(QLatin1String(c.key), QLatin1String(c.header), FMT_LEFT, c.width, c.shown);
}

bool ItemsGrid::RemoveRows(const QList<int>& rows, QString* why) {
    return m_model->RemoveRows(rows, why);
}

bool ItemsGrid::Clear(QString* why) {
    return m_model->Clear(why);
}

bool ItemsGrid::CellSelected(int row, int col) const {
    return selectionModel()->isSelected(m_model->index(row - 1, col - 1));
}

int ItemsGrid::SelectedRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int ItemsGrid::SelectedCol() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

// Keeps the current column when there is one; otherwise COL_TYPE if the grid has that many
// columns, else column 1. ClearAndSelect with Rows leaves only the whole new row selected.
void ItemsGrid::setSelectedRow(int row) {
    if (row < 1 || row > Rows())
        return;
    int col = SelectedCol();
    if (col < 1)
        col = COL_TYPE <= Cols() ? COL_TYPE : 1;
    selectionModel()->setCurrentIndex(
        m_model->index(row - 1, col - 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ItemsGrid::setSelectedCol(int col) {
    const int row = SelectedRow();
    if (row < 1 || col < 1 || col > Cols())
        return;
    // NoUpdate moves the current cell without changing which rows are selected.
    selectionModel()->setCurrentIndex(m_model->index(row - 1, col - 1),
                                      QItemSelectionModel::NoUpdate);
}

QList<int> ItemsGrid::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows << i.row() + 1;
    // selectedRows() gives no guaranteed order, so the numbers are sorted to come out ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ItemsGrid::setRedraw(bool on) {
    m_redraw = on;
    viewport()->setUpdatesEnabled(on);
    // Re-enabling repaints the whole viewport, so changes made while drawing was off show up.
    if (on)
        viewport()->update();
}

void ItemsGrid::ReplaceRow(int lMove) {
    const int from = SelectedRow();
    const int to = from + lMove;
    // With row 3 selected, lMove -1 gives a target of 2; a move of 0, no selection, or a target
    // outside 1..Rows() does nothing.
    if (from < 1 || to < 1 || to > Rows() || lMove == 0)
        return;
    const bool wasOn = m_redraw;
    setRedraw(false);
    // The two items change places, marks and types included.
    m_model->SwapRows(from, to);
    setSelectedRow(to);
    // The earlier drawing state is restored rather than forced on, so a call made inside a
    // caller's own setRedraw(false) keeps drawing off.
    setRedraw(wasOn);
}

bool ItemsGrid::AnyMarked() const {
    return m_items && m_items->anyMarked();
}

void ItemsGrid::SetAllMarks(bool marked) {
    if (m_items)
        m_items->setAllMarks(marked);
}

void ItemsGrid::dragEnterEvent(QDragEnterEvent* event) {
    AcceptFileDrag(event);
}

void ItemsGrid::dragMoveEvent(QDragMoveEvent* event) {
    AcceptFileDrag(event);
}

void ItemsGrid::dropEvent(QDropEvent* event) {
    const QStringList paths = TakeDroppedPaths(event);
    if (paths.isEmpty())
        return;
    emit filesDropped(paths);
}

void ItemsGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // The base handler runs first for every button; only a right-button release then emits, with
    // the pointer's screen position.
    if (event->button() == Qt::RightButton)
        emit rightButtonReleased(event->globalPosition().toPoint());
}
