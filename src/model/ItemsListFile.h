#pragma once

#include "ItemRecord.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// Items-list files (".flst"): one tagged block per item, in grid order,
//   <ITEM><Inc>1</Inc><Type>2</Type><Item Name>clip.avi</Item Name>...</ITEM>
// written one after the other and followed by one CR LF (an empty list is a
// lone CR LF). The 25 fields and their tags are those of ItemsListTags().
//
// Values are written as the cells hold them. A value that would not read back
// as written (it holds "<ITEM>", its own closing tag or a tag of a later
// field, or a lone CR or LF) is written in the escaped form
//   <Tag></Tag>%-encoded value</Tag>
// where "%", "<", CR and LF become "%25", "%3C", "%0D" and "%0A". The plain
// form of such a value is exactly what an older file could never have held
// without already being misread, so every list written before keeps its
// meaning, and a reader that knows only the plain form sees an empty value.

// One field of an item block: its tag and the grid column it holds.
struct ItemsListField {
    const char* tag;
    int column;
};
constexpr int kItemsListFields = 25;
const ItemsListField* ItemsListTags();

// The bytes of a list file for the items (UTF-8, final CR LF included).
QByteArray ItemsListBytes(const std::vector<ItemRecord>& items);

// Writes the list atomically: a crash or a kill leaves the old or the new
// file, never a part of it. The text is encoded and written in pieces, so a
// large list needs no copy of itself in memory. Answers whether the file was
// written; when it was not, `error` (may be null) says why.
bool WriteItemsList(const std::vector<ItemRecord>& items, const QString& path,
                    QString* error = nullptr);

// Called while reading: `done` of `total` blocks examined so far.
using ItemsListProgress = std::function<void(int done, int total)>;

struct ItemsListContent {
    std::vector<ItemRecord> items;  // the items, in file order
    int blocks = 0;                 // blocks examined (the progress maximum)
    int missing = 0;                // items whose source file is not there
    QString error;                  // why the file could not be read, or empty
};

// Reads a list file: the text is split at every "<ITEM>", parts of 4
// characters or fewer are passed over, and every other part gives an item
// whose fields are the texts between the first opening and the first closing
// tag of each name (empty when a tag is missing or the closing one comes
// first). The items come back as the grid shows a loaded list: mark icon 1
// for Inc "1" (else 0), the Type number as type icon, Progress centred on one
// line with an end ellipsis, and COL_PERCENT "0". A part without a Source
// value is no item. An item whose Source names no existing file is kept and shows kSourceNotFound
// as its Progress (the list's own text is kept aside and saved back). A list that is not UTF-8
// text as a whole (one of an 8-bit code page) has each value read as UTF-8 where it is that and
// in the code page where not; a Source whose bytes are not UTF-8 text is the very file of those
// bytes, reached through a link (PathLinks.h), and is written back as those bytes (its file
// renamed to the UTF-8 name since is that file). A missing file reads as an
// empty list; a file that is not a regular file, is larger than any list or
// cannot be read, or that holds text but no item at all (it is no list),
// reads as an empty list with `error` saying why. The file is
// read, not mapped, so another program shortening it meanwhile does no harm.
// `progress` (may be empty) is called now and then, never more often than
// every 50 ms after the first call, and once at the end.
ItemsListContent ReadItemsList(const QString& path, const ItemsListProgress& progress = {});

// The same on a file's bytes (UTF-8, or an 8-bit code page as ReadItemsList says).
ItemsListContent ParseItemsList(QByteArrayView data, const ItemsListProgress& progress = {});

// Whether the list file holds at least one item block ("<ITEM>").
bool ItemsListHasItems(const QString& path);
