// Anchors the resource library; the resources themselves are compiled by Qt.
