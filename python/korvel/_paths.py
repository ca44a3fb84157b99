"""Where an installed tree keeps the library, relative to this package's folder.

A source checkout and `pip install ./python` leave this empty: the library is then named by
KORVEL_LIBRARY, found beside the package, or left to the system's loader. `cmake --install`
writes its own copy, naming the prefix's library folder."""

LIBRARY_DIRS = []
