#pragma once

// What the benchmarks share: a window holding an items grid and the items
// lists as the main window holds them, message boxes that answer at once, and
// a little timing.

#include "ListsTestHost.h"
#include "Messages.h"
#include "Services.h"
#include "VideoEngine.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Answers every question with OK / Yes and counts them.
class AnsweringMessages : public Messages {
public:
    int asked = 0;
    void Information(const QString&, const QString&, QObject*) override { ++asked; }
    Answer YesNo(const QString&, const QString&, QObject*) override { return ++asked, Yes; }
    Answer YesNoCancel(const QString&, const QString&, QObject*) override { return ++asked, Yes; }
    Answer OkCancel(const QString&, const QString&, QObject*) override { return ++asked, Ok; }
};

// The tests' lists host serves the benchmarks as it is.
using BenchHost = ListsTestHost;

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
