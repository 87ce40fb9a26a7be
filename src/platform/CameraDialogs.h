#pragma once

#include "V4l2Cameras.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;

// A small dialog of labelled drop-down lists with OK and Cancel: the camera's
// source, compression and sound format dialogs.
class CameraChoiceDialog : public QDialog {
    Q_OBJECT
public:
    CameraChoiceDialog(const QString& objectName, const QString& title, QWidget* parent);
    // Adds a list named `objectName` under `label` with `items`, `current`
    // chosen.
    QComboBox* addChoice(const QString& objectName, const QString& label, const QStringList& items,
                         int current);
    // A line of explanation under the lists.
    void addNote(const QString& text);

private:
    QFormLayout* m_form;
};

// The picture format dialog: the camera's pixel formats, the frame sizes of
// the chosen one and the frame rates of the chosen size.
class CameraFormatDialog : public QDialog {
    Q_OBJECT
public:
    CameraFormatDialog(const QList<CameraMode>& modes, int modeIndex, double rate, QWidget* parent);
    // The chosen mode (an index into the modes given) and rate.
    int modeIndex() const;
    double rate() const;

    QComboBox* cboPictureFormat() const { return m_formats; }
    QComboBox* cboFrameSize() const { return m_sizes; }
    QComboBox* cboFrameRate() const { return m_rates; }

private:
    void fillSizes(const QSize& keep);
    void fillRates(double keep);

    QList<CameraMode> m_modes;
    QComboBox* m_formats;
    QComboBox* m_sizes;
    QComboBox* m_rates;
};
