// Compiled into every library that must run without a display (the data,
// the runs and the engine), with that library's own compile settings: the
// build stops here when a header of Qt's Gui or Widgets modules becomes
// reachable from one of them.
#if __has_include(<QWidget>) || __has_include(<QApplication>)
#error "Qt Widgets is reachable from a library that must use Qt Core only"
#endif
#if __has_include(<QGuiApplication>) || __has_include(<QImage>)
#error "Qt Gui is reachable from a library that must use Qt Core only"
#endif
