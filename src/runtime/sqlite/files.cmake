set(COMPONENT_SOURCES Sqlite.h Sqlite.cpp EngineErrors.h EngineErrors.cpp)
