set(COMPONENT_SOURCES Sqlite.h Sqlite.cpp Engine.h SqliteEngine.cpp PgEngine.cpp EngineErrors.h EngineErrors.cpp)
