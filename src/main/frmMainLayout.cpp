// The main window's arrangement: Form_Resize applies the layout computed in
// twips by ComputeMainLayout; SetAppView applies the view settings.
#include "frmMain.h"

#include "GradientFill.h"
#include "ItemsGrid.h"
#include "MainLayout.h"
#include "Options.h"
#include "PreviewPanel.h"
#include "ProductIdentity.h"
#include "Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

namespace {
// The bottom panel's last row (twips): the buttons' least width and the gaps
// between the buttons, between the decorations, and before each group.
constexpr int kBottomButtonWidth = 1200;
constexpr int kBottomButtonGap = 80;
constexpr int kDecorationGap = 40;
constexpr int kDecorationsGap = 200;

int px(int twips) {
    return TwipsToPixelsX(twips);
}

int py(int twips) {
    return TwipsToPixelsY(twips);
}

int tx(int pixels) {
    return PixelsToTwipsX(pixels);
}

int ty(int pixels) {
    return PixelsToTwipsY(pixels);
}

// Applies a rectangle in twips; a size below zero is not applied.
void place(QWidget* w, const LayoutRect& r) {
    if (!w)
        return;
    const int width = r.widthValid ? px(r.width) : w->width();
    const int height = r.heightValid ? py(r.height) : w->height();
    w->setGeometry(px(r.left), py(r.top), width, height);
}
}  // namespace

void frmMain::Form_Resize() {
    if (!m_grid || !m_client)
        return;
    MainLayoutInput in;
    // The client area: what the menu bar and the status bar leave, whatever
    // the window manager adds around the window.
    in.W = tx(m_client->width());
    in.H = ty(m_client->height());
    in.toolbarHostHeight = ty(m_cToolbarHost1->height());
    in.bottomPanelHeight = ty(m_picButtom->height());
    in.listTitleHeight = ty(m_picTitleProject->isHidden() ? 0 : m_picTitleProject->height());
    in.editButtonWidth = tx(m_cmdEditScen->width());
    in.selectPathButtonWidth = tx(m_cmdSelectPath->width());
    if (m_picEmptyMsg) {
        in.emptyHintWidth = tx(m_picEmptyMsg->width());
        in.emptyHintHeight = ty(m_picEmptyMsg->height());
    }
    in.displayTitle = g_Options.View.chkDisplayTitle;
    in.displayPlayer = g_Options.View.chkDisplayPlayer;
    in.showListTitle = ProductIdentity.ShowListTitle;
    in.treeVisible = m_treeVisible;
    in.treeLeft = m_treeLeft;
    in.treeWidth = m_treeWidth;
    in.gridHasRows = m_grid->Rows() > 0;

    // The smallest client area at which everything fits.
    const auto [minW, minH] = MainMinimumSize(in, minimumInput());
    const QSize minimum(px(minW), py(minH));
    if (m_client->minimumSize() != minimum)
        m_client->setMinimumSize(minimum);

    const MainLayoutResult r = ComputeMainLayout(in);

    m_cToolbarHost1->setGeometry(0, 0, m_client->width(), m_cToolbarHost1->height());
    m_tlbrTop->setGeometry(0, 0, m_client->width(), m_cToolbarHost1->height());

    m_treeVisible = r.treeVisible;
    m_treeWidth = r.treeWidth;
    m_cTreeView1->setVisible(r.treeVisible);
    m_froTreeControl->setVisible(r.treeVisible);
    m_picResizer->setVisible(r.treeVisible);
    if (ProductIdentity.ShowListTitle == 0)
        m_picTitleProject->hide();

    m_picTitle->setVisible(r.titlesVisible);
    if (ProductIdentity.ShowListTitle == 1)
        m_picTitleProject->setVisible(r.titlesVisible);
    place(m_picTitle, r.title);
    place(m_picTitleProject, r.listTitle);

    place(m_cTreeView1, r.tree);
    place(m_picResizer, r.resizer);
    m_froTreeControl->setGeometry(px(r.treeFrame.left), py(r.treeFrame.top), px(r.treeFrame.width),
                                  m_tlbrProjects->sizeHint().height());
    place(m_grid, r.grid);
    place(m_PicControl, r.rightPanel);
    m_PicControl->ShowPlayerPart(r.playerVisible);
    m_PicControl->setInfoGridHeight(r.infoGrid.height);
    place(m_picButtom, r.bottomPanel);

    // The bottom panel: labels above the combos, links at the combos' right
    // ends, the items-list toolbar and the buttons on the last row.
    const int comboHeight = m_txtToPath->sizeHint().height();
    const int left = px(kBottomComboLeft);
    const BottomRows rows = bottomRows();
    const int row1 = rows.destLabel, row2 = rows.destCombo, row3 = rows.scenLabel,
              row4 = rows.scenCombo, row5 = rows.buttons;
    if (auto* label = m_picButtom->findChild<QLabel*>(QStringLiteral("lblDestination")))
        label->move(left, row1 + 2);
    if (auto* label = m_picButtom->findChild<QLabel*>(QStringLiteral("lblScenario")))
        label->move(left, row3 + 2);
    if (r.destCombo.widthValid)
        m_txtToPath->setGeometry(left, row2, px(r.destCombo.width), comboHeight);
    if (r.scenCombo.widthValid)
        m_cboScens->setGeometry(left, row4, px(r.scenCombo.width), comboHeight);
    m_cmdSelectPath->setGeometry(px(r.selectPathLeft), row2, m_cmdSelectPath->width(), comboHeight);
    m_cmdEditScen->setGeometry(px(r.editScenLeft), row4, m_cmdEditScen->width(), comboHeight);
    auto alignLink = [&](QLabel* link, QLabel* picture, int right, int y) {
        link->adjustSize();
        link->move(right - link->width(), y);
        picture->adjustSize();
        picture->move(link->x() - px(60) - picture->width(), y);
    };
    alignLink(m_lblOpenDestinationFolder, m_picOpenDestinationFolder,
              m_txtToPath->geometry().right() + 1, row1 + 2);
    alignLink(m_lblScenInfo, m_picScenInfo, m_cboScens->geometry().right() + 1, row3 + 2);

    m_tlbrList->resize(m_tlbrList->sizeHint());
    m_tlbrList->move(left, row5);
    const int buttonsRight = m_cmdEditScen->geometry().right() + 1;
    int x = buttonsRight;
    for (QPushButton* b : {m_cmdWizard, m_cmdAbort, m_cmdConvert}) {
        const int w = qMax(b->sizeHint().width(), px(kBottomButtonWidth));
        x -= w;
        b->setGeometry(x, row5, w, m_tlbrList->height());
        x -= px(kBottomButtonGap);
    }
    x -= px(kDecorationsGap) - px(kBottomButtonGap);
    for (int i = 3; i >= 1; --i) {
        if (auto* deco =
                m_picButtom->findChild<QPushButton*>(QStringLiteral("cmdToolsIcon%1").arg(i))) {
            x -= deco->width();
            deco->move(x, row5 + (m_tlbrList->height() - deco->height()) / 2);
            x -= px(kDecorationGap);
        }
    }

    if (m_picEmptyMsg) {
        m_picEmptyMsg->move(px(r.emptyHintLeft), py(r.emptyHintTop));
        if (r.emptyHintVisibilityChanges)
            m_picEmptyMsg->setVisible(r.emptyHintVisible);
        m_picEmptyMsg->raise();
    }
    m_cControlHost->resize(px(r.controlHostWidth), m_cControlHost->height());
}

MainMinimumInput frmMain::minimumInput() const {
    MainMinimumInput m;
    m.toolbarWidth = tx(m_tlbrTop->sizeHint().width());
    // The last row of the bottom panel, from its left: the list toolbar, a
    // gap, the decorations, a gap, the three buttons.
    int row = kBottomComboLeft + tx(m_tlbrList->sizeHint().width()) + kDecorationsGap;
    for (int i = 1; i <= 3; ++i)
        if (auto* deco =
                m_picButtom->findChild<QPushButton*>(QStringLiteral("cmdToolsIcon%1").arg(i)))
            row += tx(deco->width()) + kDecorationGap;
    row += kDecorationsGap - kDecorationGap;
    for (QPushButton* b : {m_cmdWizard, m_cmdAbort, m_cmdConvert})
        row += qMax(tx(b->sizeHint().width()), kBottomButtonWidth) + kBottomButtonGap;
    m.buttonsRowWidth = row - kBottomButtonGap;
    // Above each combo its label on the left and its link on the right.
    auto labelAndLink = [this](const char* label, QLabel* link, QLabel* picture) {
        const auto* l = m_picButtom->findChild<QLabel*>(QLatin1String(label));
        return tx((l ? l->sizeHint().width() : 0) + link->sizeHint().width() +
                  picture->sizeHint().width()) +
               60 + 200;
    };
    m.comboRowWidth =
        qMax(labelAndLink("lblDestination", m_lblOpenDestinationFolder, m_picOpenDestinationFolder),
             labelAndLink("lblScenario", m_lblScenInfo, m_picScenInfo));
    m.widestComboButton = tx(qMax(m_cmdSelectPath->width(), m_cmdEditScen->width()));
    return m;
}

frmMain::BottomRows frmMain::bottomRows() const {
    // The row above a combo holds its label, its link and the link's picture.
    const int label = qMax(m_lblOpenDestinationFolder->sizeHint().height(),
                           m_picOpenDestinationFolder->sizeHint().height());
    const int combo = m_txtToPath->sizeHint().height();
    BottomRows r;
    r.destLabel = py(60);
    r.destCombo = r.destLabel + label + 2;
    r.scenLabel = r.destCombo + combo + py(90);
    r.scenCombo = r.scenLabel + label + 2;
    r.buttons = r.scenCombo + combo + py(120);
    r.height = r.buttons +
               qMax(m_tlbrList->sizeHint().height(), m_cmdConvert->sizeHint().height()) + py(60);
    return r;
}

void frmMain::SplitterDropped(QWidget* target, int xTwips) {
    m_treeWidth =
        TreeWidthAfterSplitterDrop(target == m_cTreeView1, xTwips, m_treeLeft, m_treeWidth);
    Form_Resize();
}

void frmMain::SetAppView() {
    // 1. The product's background colour, and the combos in the title colours.
    if (!ProductIdentity.FormBackColor.isEmpty()) {
        const QColor back = ColourFromNumber(ProductIdentity.FormBackColor.toLongLong());
        for (QWidget* w : {static_cast<QWidget*>(m_client), m_picResizer, m_picButtom,
                           m_cToolbarHost1, m_froTreeControl, m_cControlHost}) {
            if (!w)
                continue;
            QPalette p = w->palette();
            p.setColor(QPalette::Window, back);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
    }
    const QColor colour = ColourFromNumber(g_Options.View.picColor);
    const QColor text = ColourFromNumber(g_Options.View.picTextColor);
    for (QComboBox* combo : {m_txtToPath, m_cboScens}) {
        QPalette p = combo->palette();
        // Black on black would hide the text: the combos keep the system's
        // colours until the user has chosen distinct ones.
        if (colour != text) {
            p.setColor(QPalette::Base, colour);
            p.setColor(QPalette::Button, colour);
            p.setColor(QPalette::Text, text);
            p.setColor(QPalette::ButtonText, text);
        }
        combo->setPalette(p);
    }
    // 2. Skin pictures: none are named in this edition.
    // 3. The window's size: the stored one when the window loads. Later
    // (the options' OK) the window keeps the size and state its user gave
    // it, maximised or not.
    if (m_startSizeApplied)
        return;
    m_startSizeApplied = true;
    const int width = g_Options.View.l_Width > 0 ? g_Options.View.l_Width : 14205;
    const int height = g_Options.View.l_Height > 0 ? g_Options.View.l_Height : 7935;
    resize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}
