#pragma once

#include <utility>

// The main window's arrangement, computed in twips from the size of its
// client area (the part between the menu bar and the status bar), the view
// options and the sizes of the hosted controls. Pure arithmetic: the window
// applies the result (converted to pixels). A size that comes out below zero
// is flagged so that the control keeps its previous size; the window's
// minimum size (MainMinimumSize) keeps that from happening.

// Where the combos of the bottom panel start, inside the panel.
constexpr int kBottomComboLeft = 120;
// The margins around the panels: left of the grid, between the grid and the
// right panel, right of the right panel, between the grid and the bottom
// panel, below the bottom panel.
constexpr int kLeftMargin = 20;
constexpr int kRightPanelGap = 40;
constexpr int kRightMargin = 120;
constexpr int kBottomPanelGap = 20;
constexpr int kBottomMargin = 60;
// Between a button and the combo beside it, and right of the buttons.
constexpr int kButtonGap = 40;
constexpr int kBottomPanelRightMargin = 60;

struct MainLayoutInput {
    int W = 0;  // the client area's width
    int H = 0;  // the client area's height
    int toolbarHostHeight = 600;
    int bottomPanelHeight = 0;
    int playerHeight = 2415;
    int playToolbarHostTop = 2760;
    int playToolbarHostHeight = 500;
    int rightPanelWidth = 3480;
    int listTitleHeight = 375;  // the lists tree's title strip
    int editButtonWidth = 0;    // beside the scenario combo
    int selectPathButtonWidth = 0;
    int emptyHintWidth = 0;
    int emptyHintHeight = 0;

    bool displayTitle = false;   // chkDisplayTitle
    bool displayPlayer = false;  // chkDisplayPlayer
    int showListTitle = 0;       // ShowListTitle edition switch
    bool treeVisible = false;
    int treeLeft = 0;
    int treeWidth = 0;
    int resizerWidth = 100;
    bool gridHasRows = false;
};

struct LayoutRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool widthValid = true, heightValid = true;
};

struct MainLayoutResult {
    bool treeVisible = false;  // tree, its frame and the splitter bar
    int treeWidth = 0;
    int resizerWidth = 0;
    bool titlesVisible = false;
    int titleHeight = 0;
    bool playerVisible = false;
    LayoutRect title;        // picTitle
    LayoutRect listTitle;    // picTitleProject
    LayoutRect tree;         // cTreeView1
    LayoutRect treeFrame;    // froTreeControl (top only; height as it is)
    LayoutRect resizer;      // picResizer
    LayoutRect grid;         // cGrid1
    LayoutRect rightPanel;   // PicControl
    LayoutRect infoGrid;     // cGridInfo inside PicControl
    LayoutRect bottomPanel;  // picButtom
    // Inside the bottom panel: the destination combo with "..." and the
    // scenario combo with "Edit"; each link ends where its combo ends.
    LayoutRect destCombo, scenCombo;
    int selectPathLeft = 0, editScenLeft = 0;
    bool emptyHintVisible = false;
    bool emptyHintVisibilityChanges = true;  // false: leave it as it is
    int emptyHintLeft = 0, emptyHintTop = 0;
    int controlHostWidth = 0;
};

MainLayoutResult ComputeMainLayout(const MainLayoutInput& in);

// What the smallest client area must hold (twips): the widths of the top
// toolbar with all its buttons, of the bottom panel's last row (the list
// toolbar, the decorations and the buttons, with their gaps) and of the
// widest label-and-link pair above a combo; the smallest combo; the heights
// of the hosts and the smallest grid.
struct MainMinimumInput {
    int toolbarWidth = 0;
    int buttonsRowWidth = 0;
    int comboRowWidth = 0;
    int minComboWidth = 2250;
    int widestComboButton = 0;
    int minGridWidth = 3000;
    int minGridHeight = 1500;
};

// The client area's smallest size at which no two controls overlap and none
// is cut: {width, height} in twips.
std::pair<int, int> MainMinimumSize(const MainLayoutInput& in, const MainMinimumInput& min);

// The tree's new width after the splitter bar is dropped at x (twips, inside
// the control it was dropped on).
int TreeWidthAfterSplitterDrop(bool droppedOnTree, int x, int treeLeft, int treeWidth);
