#pragma once

#include "EffectLine.h"

#include <QDialog>
#include <QMap>

class ItemsGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
struct Services;

// The effect dialog ("Effects"): one page per effect kind, switched by the
// hidden kinds tree. OK writes the page's effect line with the kind's icon
// into the creator's effects list: in place of the selected row when g_bEdit
// is set, else as a new last row that becomes selected. The dialog is made
// afresh for every opening, so it always starts from the defaults.
class gavs_frmFilters : public QDialog {
    Q_OBJECT
public:
    // `cGrid2` is the creator's effects list; `audioDubEx` its g_bAudioDubEx.
    gavs_frmFilters(Services& services, ItemsGrid* cGrid2, bool& audioDubEx,
                    QWidget* owner = nullptr);

    // Set by the caller after loading and before showing.
    bool g_bEdit = false;

    // Selects the kinds tree node of that key: hides every page, sets the
    // title to the key and shows the kind's page (no page for another text).
    void NodeClick(const QString& key);
    // Shows the page of the line's kind with its fields filled from the line.
    void SetFunction(const QString& line);

    // What the dialog holds now.
    EffectFields Fields() const;
    // The kind whose page is shown; empty when none.
    QString CurrentNode() const { return m_node; }

    void cmdOK_Click();
    void cmdPath_Click();
    // A click on a colour box.
    void ChooseColourFor(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages(QWidget* host);
    void showFields(const EffectFields& fields);

    Services& m_services;
    ItemsGrid* m_grid;
    bool& m_audioDubEx;
    QString m_node;
    QLabel* m_lblTitle = nullptr;
    QTreeWidget* m_cTreeView1 = nullptr;
    QMap<QString, QWidget*> m_pages;  // by kind key
    QList<QLineEdit*> m_colourBoxes;
};
