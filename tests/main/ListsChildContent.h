#pragma once

#include "ItemsGridModel.h"

#include <vector>

// The lists the save-killing test and its child both build: `count` items
// whose sources are all `source` (an existing file), with texts marked by
// `mark` so that the two lists differ everywhere.
inline void FillChildList(ItemsGridModel& grid, int count, const QString& source,
                          const QString& mark) {
    std::vector<ItemRecord> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ItemRecord& item = items[static_cast<size_t>(i)];
        item.icon(COL_INC) = ICON_MARKED;
        item.icon(COL_TYPE) = ICON_VIDEO;
        for (int c = COL_FILE; c <= kItemColumns; ++c)
            item.cell(c) = mark + QString::number(i) + QLatin1Char('_') + QString::number(c);
        item.cell(COL_SOURCE) = source;
        item.cell(COL_FILE_INFO) = QStringLiteral("Video: a, b, c\r\nAudio: d, e, f, MONO");
        item.cell(COL_PERCENT) = QStringLiteral("0");
    }
    grid.AppendItems(std::move(items));
}
