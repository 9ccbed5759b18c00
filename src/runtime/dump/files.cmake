set(COMPONENT_SOURCES SqlLiteral.h SqlLiteral.cpp SqlDumpWriter.h SqlDumpWriter.cpp TableReader.h TableReader.cpp)
