set(COMPONENT_SOURCES Spreadsheet.h Spreadsheet.cpp)
