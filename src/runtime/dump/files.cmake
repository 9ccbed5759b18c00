set(COMPONENT_SOURCES DataAccess.h SqlLiteral.h SqlLiteral.cpp SqlDumpWriter.h SqlDumpWriter.cpp)
