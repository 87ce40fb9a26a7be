#include "ItemsGrid.h"

#include "ProgressDelegate.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cmath>

namespace {
struct ColumnSpec {
    const char* key;
    const char* header;
    int width;
    bool shown;
};

// Hidden columns use the grid's default width.
constexpr int kDefaultWidth = 100;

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

QStringList TakeDroppedPaths(QDropEvent* event) {
    const QStringList paths = LocalPathsOfDrop(event->mimeData());
    if (paths.isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
    return paths;
}

ItemsGrid::ItemsGrid(QWidget* parent)
    : QTableView(parent),
      m_model(new ItemsGridModel(this)),
      m_delegate(new ProgressDelegate(this)) {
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
    setRowHeight(28);
    setIconSize(QSize(16, 16));
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        emit cellDoubleClicked(index.row() + 1, index.column() + 1);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit selectedRowChanged(current.row() + 1); });
}

void ItemsGrid::setRowHeight(int pixels) {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(pixels);
}

void ItemsGrid::AddColumn(const QString& key, const QString& header, int alignment, int width,
                          bool shown) {
    m_model->AddColumn({key, header, alignment, width, shown});
    const int section = m_model->Cols() - 1;
    horizontalHeader()->resizeSection(section, width);
    setColumnHidden(section, !shown);
}

void ItemsGrid::AddItemColumns() {
    for (const ColumnSpec& c : kItemColumnSpecs)
        AddColumn(QLatin1String(c.key), QLatin1String(c.header), FMT_LEFT, c.width, c.shown);
}

void ItemsGrid::Clear() {
    m_model->Clear();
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
    selectionModel()->setCurrentIndex(m_model->index(row - 1, col - 1),
                                      QItemSelectionModel::NoUpdate);
}

QList<int> ItemsGrid::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows << i.row() + 1;
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ItemsGrid::setRedraw(bool on) {
    m_redraw = on;
    viewport()->setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

void ItemsGrid::RedrawCell(int row, int col) {
    if (row >= 1 && row <= Rows())
        update(m_model->index(row - 1, col - 1));
}

void ItemsGrid::DrowProgress(int lRow, const QString& sText, bool bPercent) {
    if (lRow < 1 || lRow > Rows())
        return;
    // New progress replaces what a list held for an item that was missing.
    m_model->item(lRow).sourceMissing = false;
    if (bPercent) {
        bool ok = false;
        const double percent =
            QString(sText).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok) {
            m_model->item(lRow).cell(COL_PERCENT) = QString::number(percent / 100.0, 'g', 15);
            // "##": a whole number without leading zeros; 0 prints nothing.
            const double whole = std::round(percent);
            m_model->item(lRow).cell(COL_PROGRESS) =
                (whole == 0 ? QString() : QString::number(whole, 'f', 0)) + QLatin1Char('%');
            m_model->CellChanged(lRow, COL_PERCENT);
        }
    } else {
        m_model->item(lRow).cell(COL_PERCENT) = QStringLiteral("0");
        m_model->item(lRow).cell(COL_PROGRESS) = sText;
        m_model->CellChanged(lRow, COL_PERCENT);
    }
    m_model->CellChanged(lRow, COL_PROGRESS);
    RedrawCell(lRow, COL_PROGRESS);
}

void ItemsGrid::ReplaceRow(int lMove) {
    const int from = SelectedRow();
    const int to = from + lMove;
    if (from < 1 || to < 1 || to > Rows() || lMove == 0)
        return;
    const bool wasOn = m_redraw;
    setRedraw(false);
    // Columns 1 to 25 change places: the texts of 2 to 25 and both icons; the
    // mark column has no text.
    ItemRecord& a = m_model->item(from);
    ItemRecord& b = m_model->item(to);
    for (int c = COL_TYPE; c <= kItemColumns; ++c) std::swap(a.cell(c), b.cell(c));
    std::swap(a.icon(COL_INC), b.icon(COL_INC));
    std::swap(a.icon(COL_TYPE), b.icon(COL_TYPE));
    m_model->RowChanged(from);
    m_model->RowChanged(to);
    setSelectedRow(to);
    setRedraw(wasOn);
}

bool ItemsGrid::AnyMarked() const {
    for (int r = 1; r <= Rows(); ++r) {
        if (m_model->item(r).icon(COL_INC) == ICON_MARKED)
            return true;
    }
    return false;
}

void ItemsGrid::SetAllMarks(bool marked) {
    for (int r = 1; r <= Rows(); ++r)
        m_model->item(r).icon(COL_INC) = marked ? ICON_MARKED : ICON_UNMARKED;
    m_model->ColumnChanged(COL_INC);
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
    if (event->button() == Qt::RightButton)
        emit rightButtonReleased(event->globalPosition().toPoint());
}
