#pragma once

#include "ItemRecord.h"

#include <vector>

// The lists the save-killing test and its child both build: `count` items
// whose sources are all `source` (an existing file), with texts marked by
// `mark` so that the two lists differ everywhere.
inline std::vector<ItemRecord> ChildListItems(int count, const QString& source,
                                              const QString& mark) {
    std::vector<ItemRecord> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ItemRecord& item = items[static_cast<size_t>(i)];
        item.mark = ICON_MARKED;
        item.type = ICON_VIDEO;
        for (int c = COL_FILE; c <= kItemColumns; ++c)
            item.setText(c, mark + QString::number(i) + QLatin1Char('_') + QString::number(c));
        item.source = source;
        item.fileInfo = QStringLiteral("Video: a, b, c\r\nAudio: d, e, f, MONO");
        item.percent = QStringLiteral("0");
    }
    return items;
}
