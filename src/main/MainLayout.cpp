#include "MainLayout.h"

#include <algorithm>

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

    // 4. Vertical layout: the grid between the title strip and the bottom
    // panel, which ends a margin above the client area's bottom.
    const int top = in.toolbarHostHeight + titleH + 160;
    const int gridH = in.H - (top + kBottomPanelGap + in.bottomPanelHeight + kBottomMargin);
    r.title.top = in.toolbarHostHeight;
    r.title.height = titleH;
    r.listTitle.top = in.toolbarHostHeight;
    r.listTitle.height = in.listTitleHeight;
    r.grid.top = top;
    r.grid.height = gridH;
    r.grid.heightValid = gridH >= 0;
    r.bottomPanel.top = top + gridH + kBottomPanelGap;
    r.bottomPanel.height = in.bottomPanelHeight;

    // 5. Horizontal layout: the grid, then the right panel of fixed width,
    // ending a margin before the client area's right edge.
    r.grid.left = in.treeLeft + treeW + barW + kLeftMargin;
    r.tree.left = in.treeLeft;
    r.tree.top = top;
    r.tree.width = treeW;
    r.title.left = r.grid.left;
    r.bottomPanel.left = r.grid.left;
    const int gridW = in.W - (r.grid.left + kRightPanelGap + in.rightPanelWidth + kRightMargin);
    r.grid.width = gridW;
    r.grid.widthValid = gridW >= 0;
    r.rightPanel.top = top;
    r.rightPanel.height = gridH - 20;
    r.rightPanel.heightValid = gridH - 20 >= 0;
    r.rightPanel.left = r.grid.left + gridW + kRightPanelGap;
    r.rightPanel.width = in.rightPanelWidth;
    r.bottomPanel.width = gridW + kRightPanelGap + in.rightPanelWidth;
    r.bottomPanel.widthValid = r.bottomPanel.width >= 0;
    r.title.width = r.bottomPanel.width;
    r.title.widthValid = r.bottomPanel.widthValid;
    r.listTitle.left = in.treeLeft;
    r.listTitle.width = treeW;

    // 3. The right panel: the player part, and the information grid filling
    // the rest of the panel below it.
    r.playerVisible = in.displayPlayer;
    r.infoGrid.top = in.displayPlayer ? in.playToolbarHostTop + in.playToolbarHostHeight + 80 : 0;
    r.infoGrid.height = r.rightPanel.height - r.infoGrid.top;
    r.infoGrid.heightValid = r.infoGrid.height >= 0;
    r.infoGrid.width = in.rightPanelWidth;

    // 6. The bottom panel's combos, each with its button at the panel's right.
    auto comboWidth = [&](int buttonWidth) {
        return r.bottomPanel.width -
               (kBottomComboLeft + kButtonGap + buttonWidth + kBottomPanelRightMargin);
    };
    r.destCombo.left = kBottomComboLeft;
    r.destCombo.width = comboWidth(in.selectPathButtonWidth);
    r.destCombo.widthValid = r.destCombo.width >= 0;
    r.selectPathLeft = r.destCombo.left + r.destCombo.width + kButtonGap;
    r.scenCombo.left = kBottomComboLeft;
    r.scenCombo.width = comboWidth(in.editButtonWidth);
    r.scenCombo.widthValid = r.scenCombo.width >= 0;
    r.editScenLeft = r.scenCombo.left + r.scenCombo.width + kButtonGap;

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

std::pair<int, int> MainMinimumSize(const MainLayoutInput& in, const MainMinimumInput& min) {
    const int treeW = in.showListTitle == 1 ? in.treeWidth + in.resizerWidth : 0;
    const int outside = in.treeLeft + treeW + kLeftMargin;
    // The bottom panel holds its rows; the grid and the right panel sit side
    // by side above it.
    const int combo = std::max(min.minComboWidth, min.comboRowWidth);
    const int panel = std::max(
        {min.buttonsRowWidth + kBottomPanelRightMargin,
         kBottomComboLeft + combo + kButtonGap + min.widestComboButton + kBottomPanelRightMargin,
         min.minGridWidth + kRightPanelGap + in.rightPanelWidth});
    const int width = std::max(min.toolbarWidth, outside + panel + kRightMargin);

    const int titleH = in.displayTitle ? kTitleHeight : 0;
    int grid = min.minGridHeight;
    if (in.displayPlayer)
        grid = std::max(grid, in.playToolbarHostTop + in.playToolbarHostHeight + 80 + 900 + 20);
    const int height = in.toolbarHostHeight + titleH + 160 + grid + kBottomPanelGap +
                       in.bottomPanelHeight + kBottomMargin;
    return {width, height};
}
