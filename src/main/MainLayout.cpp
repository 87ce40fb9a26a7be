#include "MainLayout.h"

namespace {
constexpr int kTreeWidthShown = 2535;
constexpr int kTitleHeight = 375;
}  // namespace

MainLayoutResult ComputeMainLayout(const MainLayoutInput& in) {
    MainLayoutResult r;

    // 1. The lists tree: only with the list title switch on.
    r.treeVisible = in.treeVisible;
    r.treeWidth = in.treeWidth;
    r.resizerWidth = in.resizerWidth;
    if (in.showListTitle == 0 && in.treeVisible) {
        r.treeVisible = false;
        r.treeWidth = 0;
        r.resizerWidth = 0;
    } else if (in.showListTitle == 1 && !in.treeVisible) {
        r.treeVisible = true;
        r.treeWidth = kTreeWidthShown;
        r.resizerWidth = 100;
    } else if (!in.treeVisible) {
        r.treeWidth = 0;
        r.resizerWidth = 0;
    }
    const int treeW = r.treeWidth;
    const int barW = r.resizerWidth;

    // 2. Title strips.
    r.titlesVisible = in.displayTitle;
    r.titleHeight = in.displayTitle ? kTitleHeight : 0;
    const int titleH = r.titleHeight;

    // 4. Vertical layout.
    const int top = in.toolbarHostHeight + titleH + 160;
    const int gridH =
        in.H - (in.toolbarHostHeight + titleH + in.bottomPanelHeight + in.statusBarHeight + 740);
    r.title.top = in.toolbarHostHeight;
    r.title.height = titleH;
    r.listTitle.top = in.toolbarHostHeight;
    r.listTitle.height = in.listTitleHeight;
    r.grid.top = top;
    r.grid.height = gridH;
    r.grid.heightValid = gridH >= 0;
    r.bottomPanel.top = top + gridH + 20;
    r.bottomPanel.height = in.bottomPanelHeight;

    // 5. Horizontal layout.
    r.grid.left = in.treeLeft + treeW + barW + 20;
    r.tree.left = in.treeLeft;
    r.tree.top = top;
    r.tree.width = treeW;
    r.title.left = r.grid.left;
    r.bottomPanel.left = r.grid.left;
    const int gridW = in.W - (treeW + in.rightPanelWidth + barW + 400);
    r.grid.width = gridW;
    r.grid.widthValid = gridW >= 0;
    r.rightPanel.top = top;
    r.rightPanel.height = gridH - 20;
    r.rightPanel.heightValid = gridH - 20 >= 0;
    r.rightPanel.left = r.grid.left + gridW + 40;
    r.rightPanel.width = in.rightPanelWidth;
    r.bottomPanel.width = gridW + in.rightPanelWidth;
    r.bottomPanel.widthValid = r.bottomPanel.width >= 0;
    r.title.width = r.bottomPanel.width;
    r.title.widthValid = r.bottomPanel.widthValid;
    r.listTitle.left = in.treeLeft;
    r.listTitle.width = treeW;

    // 3. The right panel: the player part, and the information grid below it.
    r.playerVisible = in.displayPlayer;
    if (in.displayPlayer) {
        r.infoGrid.top = in.playToolbarHostTop + in.playToolbarHostHeight + 80;
        r.infoGrid.height =
            in.H - (in.playerHeight + in.playToolbarHostHeight + in.bottomPanelHeight +
                    in.statusBarHeight + in.toolbarHostHeight + 940 + titleH);
    } else {
        r.infoGrid.top = 0;
        r.infoGrid.height = in.H - (titleH + in.bottomPanelHeight + in.statusBarHeight +
                                    in.toolbarHostHeight + 900);
    }
    r.infoGrid.heightValid = r.infoGrid.height >= 0;
    r.infoGrid.width = in.rightPanelWidth;

    // 6. The bottom panel's combos, buttons and links.
    r.destCombo.left = kBottomComboLeft;
    r.destCombo.width = in.W - in.selectPathButtonWidth - 900 - treeW;
    r.destCombo.widthValid = r.destCombo.width >= 0;
    r.selectPathLeft = r.destCombo.left + r.destCombo.width + 40;
    r.scenCombo.left = kBottomComboLeft;
    r.scenCombo.width = in.W - in.editButtonWidth - 900 - treeW;
    r.scenCombo.widthValid = r.scenCombo.width >= 0;
    r.editScenLeft = r.scenCombo.left + r.scenCombo.width + 40;

    // 7. The tree column.
    r.resizer.left = in.treeLeft + treeW + 20;
    r.resizer.top = top;
    r.resizer.width = barW;
    r.resizer.height = gridH;
    r.tree.height = gridH + in.bottomPanelHeight - in.listTitleHeight - 60;
    r.tree.heightValid = r.tree.height >= 0;
    r.treeFrame.left = in.treeLeft;
    r.treeFrame.top = top + r.tree.height - 40;
    r.treeFrame.width = treeW;

    // 8. The empty-list hint, centred on the grid and 200 to the right.
    r.emptyHintLeft = r.grid.left + (gridW - in.emptyHintWidth) / 2 + 200;
    r.emptyHintTop = top + (gridH - in.emptyHintHeight) / 2;
    if (in.H < 6000) {
        r.emptyHintVisible = false;
    } else if (!in.gridHasRows) {
        r.emptyHintVisible = true;
    } else {
        r.emptyHintVisibilityChanges = false;
    }

    // 10. The tool-button bar's host.
    r.controlHostWidth = r.bottomPanel.width < 8000 ? 8000 : r.bottomPanel.width - 60;
    return r;
}

int TreeWidthAfterSplitterDrop(bool droppedOnTree, int x, int treeLeft, int treeWidth) {
    if (droppedOnTree)
        return x < 1000 ? 1000 : x + treeLeft - 120;
    return x + treeLeft + treeWidth - 60;
}
