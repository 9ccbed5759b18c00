set(COMPONENT_SOURCES Sqlite.h Sqlite.cpp)
